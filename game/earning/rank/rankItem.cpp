/*
 * Fills one row of the daily rank from a server record. Deserialize looks the row's components up
 * by layout name, InitData hangs the row in the list and writes its texts, and SetTitleIcon
 * decides between medal and number. Deserialize has to come first: a reference that is still empty
 * is skipped silently and its text is never written.
 */
#include "game/earning/rank/rankItem.h"

#include <string>

#include "game/earning/RowTemplates.h"
#include "game/roster/StarTools.h"
#include "game/roster/ToolsExts.h"
#include "platform/runtime/Format.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<rankItem>("Star.rankItem");
} // namespace

void rankItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    rank_img = LayoutComponent<Engine::Image>("rank_img");
    labelRank_txtpro = LayoutComponent<Engine::RichText>("labelRank_txtpro");
    labelName_txtpro = LayoutComponent<Engine::RichText>("labelName_txtpro");
    labelFans_txtpro = LayoutComponent<Engine::RichText>("labelFans_txtpro");
    labelReward_txtpro = LayoutComponent<Engine::RichText>("labelReward_txtpro");
}

void rankItem::InitData(Engine::Node* root, const Server::RankItemInfo& info) {
    AttachRow(GetNode(), root);
    if (labelName_txtpro) labelName_txtpro->SetText(info.nick_name);
    if (labelFans_txtpro) labelFans_txtpro->SetText(Engine::Format("{0}万", info.add_fans));
    // The prize is counted in fen: 1250 shows as "12.50元红包", 500 as "5元红包".
    if (labelReward_txtpro) labelReward_txtpro->SetText(StarTools::ToCashShowStr(info.reward_cash) + "元红包");
    SetTitleIcon(info.ranking);
}

void rankItem::SetTitleIcon(std::int32_t lv) {
    if (rank_img) rank_img->GetNode().SetActive(lv < 4);
    if (labelRank_txtpro) {
        labelRank_txtpro->GetNode().SetActive(lv > 3);
        // Written for the medal places too, where the node was just made inactive, so place 2
        // shows its medal alone.
        labelRank_txtpro->SetText(std::to_string(lv));
    }
    if (lv >= 1 && lv <= 3) ToolsExts::LoadSprite(rank_img.Get(), ATLAS, "phb_" + std::to_string(lv));
}

} // namespace Star
