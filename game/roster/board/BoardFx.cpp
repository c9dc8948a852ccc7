#include "game/roster/board/BoardFx.h"

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "sdk/bridge/EventBridge.h"

namespace Star::BoardFx {

void PlaySound(const char* path) {
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlaySound(path);
}

void LogEvent(const char* key) {
    OFramework::Ossel::LogEvent(key, Data::LocalStorage::UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

} // namespace Star::BoardFx
