/*
 * Fills one film row from a JSON object, passing the caller's `at` to every read; `_id` becomes
 * the row's key and `_flags` a list.
 */
#include "game/cfg/EconomyCfg.h"

#include "platform/json/Json.h"

namespace Game::Cfg {

void EconomyCfgEntry::ReadFields(const OFramework::Cfg::Json& data, EconomyCfgEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_id", row._id, at);
    ReadMember(data, "_filmName", row._filmName, at);
    ReadMember(data, "_script", row._script, at);
    ReadMember(data, "_flags", row._flags, at);
}

} // namespace Game::Cfg
