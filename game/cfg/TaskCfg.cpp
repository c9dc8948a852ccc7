/*
 * Fills one task row from a JSON object; `_type` is taken as a plain number, with no check here
 * that it is an eTaskType value.
 */
#include "game/cfg/TaskCfg.h"

#include "platform/json/Json.h"

namespace Game::Cfg {

void TaskCfgEntry::ReadFields(const OFramework::Cfg::Json& data, TaskCfgEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_id", row._id, at);
    ReadMember(data, "_task", row._task, at);
    ReadMember(data, "_reward", row._reward, at);
    ReadMember(data, "_type", row._type, at);
    ReadMember(data, "_count", row._count, at);
}

} // namespace Game::Cfg
