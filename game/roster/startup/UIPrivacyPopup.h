#pragma once
// The consent popup over the loading page: agreeing records consent (which starts the login),
// disagreeing keeps the player here with a toast; the two links open the policy pages.
#include "framework/pages/PageBase.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
}

namespace Star {

class UIPrivacyPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Loading/UIPrivacyPopup";
    static constexpr const char* kDisagreeToast = "您需要同意授权，才能继续使用本APP";

    Engine::WeakRef<Engine::Button> agreeButton;
    Engine::WeakRef<Engine::Button> disagreeButton;
    Engine::WeakRef<Engine::Button> termButton;
    Engine::WeakRef<Engine::Button> privacyButton;

    void OnAgreeClick();
    void OnDisAgreeClick();
    void OnTermClick();
    void OnPrivacyClick();

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
};

} // namespace Star
