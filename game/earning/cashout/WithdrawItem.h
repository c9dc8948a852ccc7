#pragma once
// One withdrawal option of the cash-out page: its amount on the picture of its group (new
// player's red packet or large withdrawal) and the frame that marks the chosen option.
#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "server/ServerRecords.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class WithdrawItem : public Engine::Component {
public:
    using WithdrawItemInfo = Server::WithdrawItemInfo;
    using ClickHandler = std::function<void(const WithdrawItemInfo&)>;

    static constexpr const char* PATH = "CollectCash/WithdrawItem";
    static constexpr const char* ATLAS = "CollectCash/collectCash";
    static constexpr const char* NEW_PLAYER_SPRITE = "hbtx_xrhbd";
    static constexpr const char* BIG_COLLECT_SPRITE = "hbtx_detxd";

    // Shows the option; a tap hands it to `onItemClick` (taps 0.25 s apart).
    void InitData(WithdrawItemInfo info, ClickHandler onItemClick);
    void SetIsSelected(bool selected);
    const WithdrawItemInfo& Info() const { return _info; }

    void Deserialize(const Engine::Json& properties) override;

private:
    WithdrawItemInfo _info;
    ClickHandler _onItemClick;
    Engine::WeakRef<Engine::RichText> amount_txtpro;
    Engine::WeakRef<Engine::Node> frame_tr;
    Engine::WeakRef<Engine::Node> flag_tr;
    Engine::WeakRef<Engine::Image> picture_;
    Engine::WeakRef<Engine::Button> button_;
};

} // namespace Star
