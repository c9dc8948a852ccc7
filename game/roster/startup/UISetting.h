#pragma once
// The settings page the avatar opens: the user agreement and privacy policy links, and a close
// button.
#include "framework/pages/PageBase.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
}

namespace Star::Common {

class UISetting : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Common/UISetting";
    static constexpr double kClickSkipSeconds = 0.25;

    Engine::WeakRef<Engine::Button> termButton;
    Engine::WeakRef<Engine::Button> privacyButton;
    Engine::WeakRef<Engine::Button> closeButton;

    void OnTermClick();
    void OnPrivacyClick();

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
};

} // namespace Star::Common
