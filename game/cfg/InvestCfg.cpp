/*
 * Fills one investment row from a JSON object; `_cost` lands in a string, so a price too long for
 * a built-in integer keeps its digits.
 */
#include "game/cfg/InvestCfg.h"

#include "platform/json/Json.h"

namespace Game::Cfg {

void InvestCfgEntry::ReadFields(const OFramework::Cfg::Json& data, InvestCfgEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_id", row._id, at);
    ReadMember(data, "_buffLevel", row._buffLevel, at);
    ReadMember(data, "_buffMul", row._buffMul, at);
    ReadMember(data, "_cost", row._cost, at);
}

} // namespace Game::Cfg
