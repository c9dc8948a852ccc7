/*
 * Shows short messages that pop up, rise as they fade and close themselves, with newer ones
 * pushing older ones up. Show starts ShowAsync, which opens the page, where OnPageCreate sets the
 * text, and then calls Animate for the motion. Two tweens move a toast independently, lift_ for
 * stacking and float_ for the final rise, and Place adds them into one position.
 */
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
// Between toasts stacked above one another.
constexpr float kStackGap = 12;
} // namespace

void UIToastPopup::Show(const std::string& message) {
    ShowAsync(message).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
}

// Takes the message by value, because the coroutine can still need it after Show's caller has
// released the string.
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
    const float room = node.Size().y + kStackGap;
    // Toasts not yet animated are skipped: when their own Animate runs they lift this one in turn,
    // so a pair is moved apart once.
    for (OFramework::Page::PageBase* page : OFramework::Page::PageManager::Require().OpenPages(PATH))
        if (auto* older = dynamic_cast<UIToastPopup*>(page); older && older != this && older->shown_) older->Lift(room);
    shown_ = true;

    auto* group = node.GetOrAddComponent<Engine::CanvasGroup>();
    node.SetLocalScale({0, 0, 0});
    auto floatUp = Engine::Tween::To<float>(
        GetCancellationTokenOnDestroy(), [this] { return float_; },
        [this](const float& y) {
            float_ = y;
            Place();
        },
        kFloatHeight, kFadeSeconds);
    // Insert takes times from the start of the sequence: the toast grows until 0.1 s, stands until
    // 1.7 s, then rises and fades together, and closes at 2 s.
    Engine::Sequence::Create(GetCancellationTokenOnDestroy())
        .Append(Engine::DOScale(node, 1, kPopSeconds).SetEase(Engine::Ease::OutBack))
        .Insert(kFadeStart, floatUp)
        .Insert(kFadeStart, Engine::DOFade(*group, 0, kFadeSeconds))
        .InsertCallback(kFadeStart + kFadeSeconds, [this] { Close(); });
}

void UIToastPopup::Lift(float height) {
    // The target adds up across calls, so an interrupted lift loses nothing: with two lifts of 62,
    // the second runs from wherever lift_ stands to 124. The old tween is killed because both
    // would write lift_.
    liftTarget_ += height;
    lifting_.Kill();
    lifting_ = Engine::Tween::To<float>(
                   GetCancellationTokenOnDestroy(), [this] { return lift_; },
                   [this](const float& y) {
                       lift_ = y;
                       Place();
                   },
                   liftTarget_, kPopSeconds)
                   .SetEase(Engine::Ease::OutQuad);
}

void UIToastPopup::Place() {
    Engine::Node& node = GetNode();
    const Engine::Vector3 at = node.LocalPosition();
    node.SetLocalPosition({at.x, lift_ + float_, at.z});
}

} // namespace Star::Common
