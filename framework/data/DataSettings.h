#pragma once
#include <string>

#include "framework/core/SettingsBase.h"

namespace OFramework::Data {

// Where and how records are saved. The key is authored in the shipped asset, never in code.
class DataSettings : public SettingsBase {
public:
    static constexpr std::string_view kClassName = "DataSettings";

    // Folder under the private data folder that holds the record files.
    std::string dataRootPath = "GameSaveData";
    bool isAesCrypted = true;
    // AES key: its UTF-8 bytes are the key bytes (16 characters: AES-128).
    std::string aesCryptKey;

    std::string ClassName() const override { return std::string(kClassName); }
    std::string SettingsName() const override { return "存档设置"; }
    int PriotyInWindow() const override { return 1; }
    bool ReadFields(const nlohmann::ordered_json& data, std::string& error) override;
};

} // namespace OFramework::Data
