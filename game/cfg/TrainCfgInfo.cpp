/*
 * Fills one training step from a JSON object; TrainCfg later picks steps by `_dataId` and files
 * them under `_fans`, which must be unique within a ladder.
 */
#include "game/cfg/TrainCfgInfo.h"

#include "platform/json/Json.h"

namespace Game::Cfg {

void TrainCfgInfoEntry::ReadFields(const OFramework::Cfg::Json& data, TrainCfgInfoEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_dataId", row._dataId, at);
    ReadMember(data, "_fans", row._fans, at);
    ReadMember(data, "_fansmax", row._fansmax, at);
    ReadMember(data, "_cost", row._cost, at);
    ReadMember(data, "_reward", row._reward, at);
    ReadMember(data, "_rewardtime", row._rewardtime, at);
}

} // namespace Game::Cfg
