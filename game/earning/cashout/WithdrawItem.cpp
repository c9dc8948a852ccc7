/*
 * Fills one withdrawal option from the record it is given and reports taps on it through a
 * callback. Deserialize looks up the layout parts, InitData stores the record and handler and then
 * draws from them, and SetIsSelected only toggles the frame.
 */
#include "game/earning/cashout/WithdrawItem.h"

#include "framework/pages/UIExtensionStreams.h"
#include "game/roster/ToolsExts.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<WithdrawItem>("Star.WithdrawItem");

constexpr std::int32_t kNewPlayerType = 1;
} // namespace

void WithdrawItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    amount_txtpro = LayoutComponent<Engine::RichText>("amount_txtpro");
    frame_tr = LayoutNode("frame_tr");
    flag_tr = LayoutNode("flag_tr");
    picture_ = LayoutComponent<Engine::Image>("");
    button_ = LayoutComponent<Engine::Button>("");
}

void WithdrawItem::InitData(WithdrawItemInfo info, ClickHandler onItemClick) {
    _info = std::move(info);
    _onItemClick = std::move(onItemClick);
    if (amount_txtpro) amount_txtpro->SetText(_info.amount_text + "元");
    // Type 1 gets the new player picture; every other type value falls through to the large
    // withdrawal one.
    ToolsExts::LoadSprite(picture_.Get(), ATLAS, _info.type == kNewPlayerType ? NEW_PLAYER_SPRITE : BIG_COLLECT_SPRITE);
    OFramework::Page::UIExtensionStreams::AddButtonClick(
        button_.Get(),
        [this] {
            if (_onItemClick) _onItemClick(_info);
        },
        *this);
}

// Touches this option's frame alone, so whoever moves the choice must also unselect the option
// chosen before.
void WithdrawItem::SetIsSelected(bool selected) {
    if (frame_tr) frame_tr->SetActive(selected);
}

} // namespace Star
