#include "framework/res/ResSettings.h"

#include "framework/core/ODebug.h"
#include "platform/json/Json.h"

namespace OFramework::Res {

STAR_JSON_FIELDS_NON_INTRUSIVE(ResSettings, aaRootAssetPath, netResCachePath, netPictureMaxSide, netPictureMaxBytes,
                               isShowWarnning, commonAssetsGroup)

bool ResSettings::ReadFields(const Engine::Json& data, std::string& error) {
    if (!Engine::FromJson(data, *this, &error)) return false;
    // A limit of nothing would refuse every picture: such a value is a mistake, not a wish.
    const ResSettings defaults;
    if (netPictureMaxSide <= 0 || netPictureMaxBytes <= 0) {
        ODebug::LogWarning("ResSettings: the picture limits must be positive; using {0} pixels and {1} bytes",
                           defaults.netPictureMaxSide, defaults.netPictureMaxBytes);
        netPictureMaxSide = defaults.netPictureMaxSide;
        netPictureMaxBytes = defaults.netPictureMaxBytes;
    }
    return true;
}

} // namespace OFramework::Res
