/*
 * Fills the settings from JSON; each listed name is both a field and its key, so renaming one
 * changes the asset format.
 */
#include "framework/core/OsselSettings.h"

#include "platform/json/Json.h"

namespace OFramework {

STAR_JSON_FIELDS_NON_INTRUSIVE(OsselSettings, resManager, otherManagers, hotFix, customerDefineSymbols)

bool OsselSettings::ReadFields(const Engine::Json& data, std::string& error) {
    return Engine::FromJson(data, *this, &error);
}

} // namespace OFramework
