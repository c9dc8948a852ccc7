#pragma once
#include <string>

#include "framework/core/SettingsBase.h"

namespace OFramework::Cfg {

// Where the configuration tables and the per-language fonts are loaded from.
class CfgSettings : public SettingsBase {
public:
    static constexpr std::string_view kClassName = "CfgSettings";

    std::string cfgAssetDir = "Resources/Ossel/Cfgs"; // authoring only
    std::string cfgCodeNamespace = "Game.Cfg";        // authoring only
    // Resource folder of the tables.
    std::string cfgAssetsLoadPath = "Ossel/Cfgs";
    // Resource folder with one subfolder of fonts per language.
    std::string localFontsLoadPath = "Ossel/Fonts";

    std::string ClassName() const override { return std::string(kClassName); }
    std::string SettingsName() const override { return "游戏配置路径设置"; }
    int PriotyInWindow() const override { return 2; }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;
};

} // namespace OFramework::Cfg
