#pragma once
#include <string>
#include <vector>

#include "framework/core/SettingsBase.h"

namespace OFramework {

// The main settings asset: which managers the framework makes at start-up, in order.
class OsselSettings : public SettingsBase {
public:
    static constexpr std::string_view kClassName = "OsselSettings";

    // Full type name of the resource manager, made after all the others.
    std::string resManager = "Ossel.Res.ResManager";
    // Full type names of the other managers, in creation and initialisation order.
    std::vector<std::string> otherManagers;
    bool hotFix = false;                        // stored only
    std::vector<std::string> customerDefineSymbols; // stored only

    std::string ClassName() const override { return std::string(kClassName); }
    std::string SettingsName() const override { return "主要设置"; }
    int PriotyInWindow() const override { return -1; }
    bool IsFade() const override { return false; }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;
};

} // namespace OFramework
