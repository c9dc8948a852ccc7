#include "game/roster/board/BoardFx.h"

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "platform/anim/NodeTweens.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "sdk/bridge/EventBridge.h"

namespace Star::BoardFx {

void PlaySound(const char* path) {
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlaySound(path);
}

void LogEvent(const char* key) {
    OFramework::Ossel::LogEvent(key, Data::LocalStorage::UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

void PopIn(Engine::Node& panel, Engine::Node* dimming) {
    const Engine::Vector3 rest = panel.LocalScale();
    panel.SetLocalScale(rest * 0.6f);
    Engine::DOScale(panel, rest, kPopInSeconds).SetEase(Engine::Ease::OutBack);
    if (!dimming) return;
    auto* group = dimming->GetOrAddComponent<Engine::CanvasGroup>();
    group->alpha = 0;
    Engine::DOFade(*group, 1, kPopInSeconds);
}

} // namespace Star::BoardFx
