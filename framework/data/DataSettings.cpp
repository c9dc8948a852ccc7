/*
 * Maps the data settings' three fields to JSON members, so the shipped asset can override their
 * defaults.
 */
#include "framework/data/DataSettings.h"

#include "platform/json/Json.h"

namespace OFramework::Data {

STAR_JSON_FIELDS_NON_INTRUSIVE(DataSettings, dataRootPath, isAesCrypted, aesCryptKey)

bool DataSettings::ReadFields(const Engine::Json& data, std::string& error) {
    return Engine::FromJson(data, *this, &error);
}

} // namespace OFramework::Data
