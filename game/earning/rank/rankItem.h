#pragma once
// One place of the daily rank: medal or number, name, fans gained today and the place's prize.
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "server/ServerRecords.h"

namespace Engine {
class Image;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class rankItem : public Engine::Component {
public:
    static constexpr const char* PATH = "Rank/rankItem";
    static constexpr const char* ATLAS = "Rank/Rank";

    // Puts the row under `root` and shows the place.
    void InitData(Engine::Node* root, const Server::RankItemInfo& info);
    // Places 1 to 3 as their medal ("phb_1" …), later places as their number; a place of 0 or
    // below keeps the layout's medal.
    void SetTitleIcon(std::int32_t lv);

    void Deserialize(const Engine::Json& properties) override;

private:
    Engine::WeakRef<Engine::Image> rank_img;
    Engine::WeakRef<Engine::RichText> labelRank_txtpro;
    Engine::WeakRef<Engine::RichText> labelName_txtpro;
    Engine::WeakRef<Engine::RichText> labelFans_txtpro;
    Engine::WeakRef<Engine::RichText> labelReward_txtpro;
};

} // namespace Star
