/*
 * Finds the three buttons of the settings page by their layout paths and ties each to its action:
 * two open the policy pages and the third closes this one. Deserialize must fill the button
 * references before OnPageAwake reads them.
 */
#include "game/roster/startup/UISetting.h"

#include "framework/pages/UIExtensionStreams.h"
#include "game/roster/startup/PolicyPages.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"

namespace Star::Common {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UISetting>("Star.Common.UISetting");
using OFramework::Page::UIExtensionStreams;
} // namespace

void UISetting::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    termButton = LayoutComponent<Engine::Button>("panel_tr/termButton");
    privacyButton = LayoutComponent<Engine::Button>("panel_tr/privacyButton");
    closeButton = LayoutComponent<Engine::Button>("panel_tr/closeButton");
}

void UISetting::OnPageAwake() {
    // The handlers capture the bare page pointer, so none may run after the page is gone; the page
    // itself is handed over with each registration.
    UIExtensionStreams::AddButtonClick(termButton.Get(), [this] { OnTermClick(); }, *this, kClickSkipSeconds);
    UIExtensionStreams::AddButtonClick(privacyButton.Get(), [this] { OnPrivacyClick(); }, *this, kClickSkipSeconds);
    UIExtensionStreams::AddButtonClick(closeButton.Get(), [this] { CloseAsyncForget(); }, *this, kClickSkipSeconds);
}

void UISetting::OnTermClick() { PolicyPages::OpenUserAgreement(); }

void UISetting::OnPrivacyClick() { PolicyPages::OpenPrivacyPolicy(); }

} // namespace Star::Common
