#pragma once
#include <string>
#include <vector>

#include "framework/core/SettingsBase.h"

namespace OFramework::Res {

// Where downloaded pictures are kept; the other members are authoring information.
class ResSettings : public SettingsBase {
public:
    static constexpr std::string_view kClassName = "ResSettings";

    std::string aaRootAssetPath = "AAResources";
    // Folder under the private data folder for downloaded pictures.
    std::string netResCachePath = "NetResources";
    // The largest downloaded picture the cache decodes: its width and height in pixels, and its
    // file in bytes. Larger ones are refused with a log line (a phone's memory is the limit).
    int netPictureMaxSide = 2048;
    int netPictureMaxBytes = 4 * 1024 * 1024;
    bool isShowWarnning = true;                           // stored only
    std::vector<std::string> commonAssetsGroup{"Common"}; // stored only

    // The authoring folder of the keyed assets.
    std::string AARootPath() const { return "Assets/" + aaRootAssetPath; }

    std::string ClassName() const override { return std::string(kClassName); }
    std::string SettingsName() const override { return "资源管理器设置"; }
    int PriotyInWindow() const override { return 3; }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;
};

} // namespace OFramework::Res
