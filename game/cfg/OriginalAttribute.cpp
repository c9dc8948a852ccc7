/*
 * Fills one star row from a JSON object, reading each column under the name of the private field
 * that holds it.
 */
#include "game/cfg/OriginalAttribute.h"

#include "platform/json/Json.h"

namespace Game::Cfg {

void OriginalAttributeEntry::ReadFields(const OFramework::Cfg::Json& data, OriginalAttributeEntry& row, const Engine::JsonFields::Path* at) {
    using Engine::JsonFields::ReadMember;
    ReadMember(data, "_id", row._id, at);
    ReadMember(data, "_petName", row._petName, at);
    ReadMember(data, "_level", row._level, at);
    ReadMember(data, "_levelmax", row._levelmax, at);
    ReadMember(data, "_titleName", row._titleName, at);
    // Taken as a plain number; nothing here checks that it is a value of ePetSex.
    ReadMember(data, "_sex", row._sex, at);
    // A list, compared with the tags in EconomyCfgEntry's flags.
    ReadMember(data, "_flags", row._flags, at);
    ReadMember(data, "_wholeResName", row._wholeResName, at);
    ReadMember(data, "_halfResName", row._halfResName, at);
    ReadMember(data, "_wholeAtlasName", row._wholeAtlasName, at);
    ReadMember(data, "_halfAtlasName", row._halfAtlasName, at);
    ReadMember(data, "_profitSpeed", row._profitSpeed, at);
    ReadMember(data, "_profitNum", row._profitNum, at);
    ReadMember(data, "_fansNum", row._fansNum, at);
}

} // namespace Game::Cfg
