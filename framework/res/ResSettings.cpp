#include "framework/res/ResSettings.h"

#include "platform/json/Json.h"

namespace OFramework::Res {

STAR_JSON_FIELDS_NON_INTRUSIVE(ResSettings, aaRootAssetPath, netResCachePath, isShowWarnning, commonAssetsGroup)

bool ResSettings::ReadFields(const Engine::Json& data, std::string& error) { return Engine::FromJson(data, *this, &error); }

} // namespace OFramework::Res
