/*
 * Maps the four settings fields to JSON, so that ReadFields can fill the object from its asset's
 * data.
 */
#include "framework/cfg/CfgSettings.h"

#include "platform/json/Json.h"

namespace OFramework::Cfg {

STAR_JSON_FIELDS_NON_INTRUSIVE(CfgSettings, cfgAssetDir, cfgCodeNamespace, cfgAssetsLoadPath, localFontsLoadPath)

bool CfgSettings::ReadFields(const Engine::Json& data, std::string& error) { return Engine::FromJson(data, *this, &error); }

} // namespace OFramework::Cfg
