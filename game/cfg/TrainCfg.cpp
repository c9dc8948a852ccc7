#include "game/cfg/TrainCfg.h"

#include <stdexcept>

#include "platform/json/Json.h"

namespace Game::Cfg {

void TrainCfgEntry::ReadFields(const OFramework::Cfg::Json& data, TrainCfgEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_id", row._id, at);
    ReadMember(data, "_level", row._level, at);
    ReadMember(data, "_datastart", row._datastart, at);
    ReadMember(data, "_dataend", row._dataend, at);
}

void TrainCfgEntry::AddCfgInfo(std::shared_ptr<const TrainCfgInfoEntry> info) {
    if (!info) return;
    int fans = info->Fans();
    if (!_cfgInfos.emplace(fans, std::move(info)).second)
        throw std::invalid_argument("Training ladder " + std::to_string(_id) + " has two steps at " + std::to_string(fans) +
                                    " fans");
}

// The steps are found by walking the step table, so a bad range in the table costs no more
// than the table's size.
void TrainCfg::FillCfgInfos(const TrainCfgInfo& infos) {
    for (auto& ladder : _entryList) {
        if (!ladder) continue;
        for (auto& step : infos.EntryList())
            if (step && step->DataId() >= ladder->Datastart() && step->DataId() <= ladder->Dataend())
                ladder->AddCfgInfo(step);
    }
}

} // namespace Game::Cfg
