#include "game/roster/UIToastPopup.h"

#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "platform/anim/NodeTweens.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"

namespace Star::Common {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIToastPopup>("Star.Common.UIToastPopup");

constexpr float kPopSeconds = 0.1f;
constexpr float kFadeStart = 1.7f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kFloatHeight = 100;
} // namespace

void UIToastPopup::Show(const std::string& message) {
    ShowAsync(message).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
}

Engine::Task<void> UIToastPopup::ShowAsync(std::string message) {
    auto open = OFramework::Ossel::OpenPageAsync<UIToastPopup>(PATH, message);
    UIToastPopup* toast = co_await open;
    if (toast) toast->Animate();
}

void UIToastPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    MessageLbl = LayoutComponent<Engine::RichText>("MessageLbl");
}

void UIToastPopup::OnPageCreate(const OFramework::Arguments& args) {
    if (args.Count() >= 1 && MessageLbl) MessageLbl->SetText(args.Get<std::string>(0));
}

void UIToastPopup::Animate() {
    Engine::Node& node = GetNode();
    auto* group = node.GetOrAddComponent<Engine::CanvasGroup>();
    node.SetLocalScale({0, 0, 0});
    Engine::Sequence::Create(GetCancellationTokenOnDestroy())
        .Append(Engine::DOScale(node, 1, kPopSeconds).SetEase(Engine::Ease::OutBack))
        .Insert(kFadeStart, Engine::DOLocalMoveY(node, kFloatHeight, kFadeSeconds))
        .Insert(kFadeStart, Engine::DOFade(*group, 0, kFadeSeconds))
        .InsertCallback(kFadeStart + kFadeSeconds, [this] { Close(); });
}

} // namespace Star::Common
