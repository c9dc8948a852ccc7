/*
 * Asks for consent and reports the answer through the stored IsPrivacyAgree value instead of a
 * result or callback. Deserialize finds the four buttons and has to run before OnPageAwake, which
 * ties each to its handler. Agreeing closes the popup, while the other three handlers leave it
 * open and show a toast or a document in the browser.
 */
#include "game/roster/startup/UIPrivacyPopup.h"

#include "framework/pages/UIExtensionStreams.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerData.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/startup/PolicyPages.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIPrivacyPopup>("Star.UIPrivacyPopup");
using OFramework::Page::UIExtensionStreams;
} // namespace

void UIPrivacyPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    agreeButton = LayoutComponent<Engine::Button>("content_tr/agreeButton");
    disagreeButton = LayoutComponent<Engine::Button>("content_tr/disagreeButton");
    termButton = LayoutComponent<Engine::Button>("content_tr/termButton");
    privacyButton = LayoutComponent<Engine::Button>("content_tr/privacyButton");
}

void UIPrivacyPopup::OnPageAwake() {
    UIExtensionStreams::AddButtonClick(agreeButton.Get(), [this] { OnAgreeClick(); }, *this);
    UIExtensionStreams::AddButtonClick(disagreeButton.Get(), [this] { OnDisAgreeClick(); }, *this);
    UIExtensionStreams::AddButtonClick(termButton.Get(), [this] { OnTermClick(); }, *this);
    UIExtensionStreams::AddButtonClick(privacyButton.Get(), [this] { OnPrivacyClick(); }, *this);
}

// The write is what UILoading listens for: its subscription calls OnAgree(true), which starts the
// login unless one has been started already.
void UIPrivacyPopup::OnAgreeClick() {
    Close();
    Data::LocalStorage::PlayerData().IsPrivacyAgree() = true;
}

// Leaves the stored value alone, so the player can still agree afterwards.
void UIPrivacyPopup::OnDisAgreeClick() { Common::UIToastPopup::Show(kDisagreeToast); }

void UIPrivacyPopup::OnTermClick() { PolicyPages::OpenUserAgreement(); }

void UIPrivacyPopup::OnPrivacyClick() { PolicyPages::OpenPrivacyPolicy(); }

} // namespace Star
