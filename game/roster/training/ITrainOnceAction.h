#pragma once
// What the training tab offers its rows: training one level, and the red packet of a row.
#include <cstdint>
#include <memory>

#include "game/cfg/TrainCfgInfo.h"
#include "game/data/Pet.h"

namespace Star {

class ITrainOnceAction {
public:
    virtual ~ITrainOnceAction() = default;
    // One training step of the level with the step that applies to its fans; true when it was made.
    virtual bool Train(const std::shared_ptr<Data::Pet>& pet,
                       const std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry>& cfgInfoEntry, std::int32_t index) = 0;
    virtual void OnItemRedPacketClick(std::int32_t index, const std::shared_ptr<Data::Pet>& pet) = 0;
};

} // namespace Star
