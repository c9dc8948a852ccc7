#pragma once
// The congratulation popup: the amount of a reward just granted, with the money or the cash
// icon, and a confirm button that closes it. It opens with a RewardItem.
#include "framework/pages/PageBase.h"
#include "game/earning/popups/RewardItem.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class UICongratsPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Popup/UICongratsPopup";

    void Deserialize(const Engine::Json& properties) override;
    const RewardItem& Reward() const { return reward_; }

protected:
    // The first value is the reward: its icon group shows, and its amount as money or as yuan.
    void OnPageCreate(const OFramework::Arguments& args) override;
    void OnPageStart() override;
    void OnPageClose() override;

private:
    Engine::WeakRef<Engine::Node> content_tr;
    Engine::WeakRef<Engine::Button> btnSure_tr;
    Engine::WeakRef<Engine::RichText> num_txtpro;
    Engine::WeakRef<Engine::Node> money_tr;
    Engine::WeakRef<Engine::Node> cash_tr;
    RewardItem reward_;
};

} // namespace Star
