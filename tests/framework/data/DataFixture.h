/*
 * Constructing the fixture points the engine's persistent data path and asset root at two
 * temporary folders and writes settings with encryption on. Records then resolve to files under
 * Saves, which the file helpers read and write directly, so a test can plant raw bytes before a
 * load or inspect them after a save.
 */
#pragma once
// A data folder and a settings asset of its own for each test, and a small record type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/data/DataBase.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempDir.h"

namespace StarTest {

struct Pet {
    int level = 1;
    std::string name;
    bool operator==(const Pet&) const = default;
    STAR_JSON_FIELDS(Pet, level, name)
};

class SampleData : public OFramework::Data::DataRecord<SampleData> {
public:
    static constexpr std::string_view kClassName = "SampleData";

    int coins = 10;
    std::string title = "new";
    std::vector<Pet> pets;
    int loads = 0; // not saved

    void OnLoad() override { ++loads; }

    STAR_JSON_FIELDS(SampleData, coins, title, pets)
};

// Sixteen characters, the key length AES-128 needs.
inline constexpr const char* kTestKey = "Tk3yForT3sts0nly";

class DataTest : public testing::Test {
protected:
    DataTest() {
        Engine::Application::SetPersistentDataPath(data.Path().string());
        Engine::AssetDatabase::Current().SetRoot(assets.Path());
        WriteDataSettings(true);
    }

    // Replaces the whole asset, so a test can call it again to override the constructor's
    // settings. The key goes into the JSON unescaped and must hold no quote or backslash.
    void WriteDataSettings(bool encrypted, const std::string& key = kTestKey) {
        auto folder = assets.Path() / "resources/Ossel/Settings";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "DataSettings.json")
            << R"({"dataRootPath": "Saves", "isAesCrypted": )" << (encrypted ? "true" : "false")
            << R"(, "aesCryptKey": ")" << key << R"("})";
    }

    std::string FileOf(const std::string& name) const { return (data.Path() / "Saves" / name).string(); }
    // A missing file reads as an empty string, just like an empty one.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(FileOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteFile(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(data.Path() / "Saves");
        std::ofstream(FileOf(name), std::ios::binary) << content;
    }

    // Both folders are declared before the runtime, so they are destroyed after it.
    TempDir data;
    TempDir assets;
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
};

} // namespace StarTest
