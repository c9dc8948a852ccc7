#pragma once
// A player's device for the tests: a data folder and assets of its own, and launches of the game
// on a fake clock. Each launch is a fresh engine that starts the framework the way the game
// does (the managers named in the settings asset, LocalStorage among them), at a chosen wall
// time and time zone, on the same files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/data/SecurityUtils.h"
#include "game/data/LocalStorage.h"
#include "server/ServerManager.h"
#include "server/ServerState.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/json/Json.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "tests/support/TempDir.h"

namespace StarTest {

// The analytics events the game logs, with their argument record.
class EventRecorder : public OFramework::SdkBridge::IEventBridge {
public:
    struct Event {
        std::string key;
        std::string fields;
        OFramework::SdkBridge::EventPlatform platform;
    };

    bool IsInitialized() override { return true; }
    void LogEvent(const std::string& key, const OFramework::SdkBridge::EventObject& obj,
                  OFramework::SdkBridge::EventPlatform platform) override {
        events.push_back({key, obj.FieldsJson(), platform});
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& e : events) keys.push_back(e.key);
        return keys;
    }

    std::vector<Event> events;
};

inline constexpr std::int64_t kMinute = 60'000;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;
// 2026-03-10 09:00:00 UTC.
inline constexpr std::int64_t kMarch10Morning = 1773133200000;
inline constexpr const char* kSaveKey = "Tk3yForT3sts0nly";

class PlayerTest : public testing::Test {
protected:
    PlayerTest() {
        WriteAsset("Ossel/Settings/DataSettings.json",
                   std::string(R"({"dataRootPath": "Saves", "isAesCrypted": true, "aesCryptKey": ")") + kSaveKey + "\"}");
        WriteAsset("Ossel/Settings/OsselSettings.json",
                   R"({"otherManagers": ["OFramework.SdkBridge.SdkBridgeManager", "Star.Data.LocalStorage"]})");
    }
    ~PlayerTest() override { rt.reset(); }

    // From the next launch on, the framework also starts the configuration manager and the star
    // look-up, on the game's own six tables.
    void UseGameTables() {
        for (const char* settings : {"CfgSettings.json", "ResSettings.json"})
            std::filesystem::copy_file(SourceDir() / "assets/resources/Ossel/Settings" / settings,
                                       assets.Path() / "resources/Ossel/Settings" / settings,
                                       std::filesystem::copy_options::overwrite_existing);
        WriteAsset("Ossel/Settings/OsselSettings.json",
                   R"({"resManager": "OFramework.Res.AAResManager", "otherManagers": ["OFramework.Cfg.CfgManager",)"
                   R"( "OFramework.SdkBridge.SdkBridgeManager", "Star.Data.LocalStorage", "Star.RecruitUtils"]})");
        std::filesystem::create_directory_symlink(SourceDir() / "assets/resources/Ossel/Cfgs",
                                                  assets.Path() / "resources/Ossel/Cfgs");
    }

    // Starts the game on this device at the wall time `utcMs`, `localOffsetSeconds` east of UTC,
    // and lets the time synchronisation set the server clock to the device's time (the back end
    // cannot be reached here), so the day's rules run.
    void Launch(std::int64_t utcMs = kMarch10Morning, std::int32_t localOffsetSeconds = 0) {
        LaunchBeforeServerTime(utcMs, localOffsetSeconds);
        SetServerClock();
    }
    // The same up to the time synchronisation: the server clock is not known yet.
    void LaunchBeforeServerTime(std::int64_t utcMs = kMarch10Morning, std::int32_t localOffsetSeconds = 0) {
        rt.reset();
        rt.emplace(utcMs, localOffsetSeconds);
        Engine::Application::SetPersistentDataPath(dataFolder_.string());
        Engine::AssetDatabase::Current().SetRoot(assets.Path());
        OFramework::Ossel::Initialize();
        events = std::make_shared<EventRecorder>();
        OFramework::Ossel::SdkMgr()->SetEventBridge(events);
    }
    // Plays the device whose data folder is `folder` from the next launch on.
    void Relocate(const std::filesystem::path& folder) { dataFolder_ = folder; }
    // The player sends the app to the background.
    void Leave() { Engine::Application::NotifyPause(true); }
    // The time synchronisation of the start-up flow. There is no back end here, so the server
    // clock falls back to the device's UTC time, as it does when the time request fails.
    void SyncServerClock() {
        auto sync = Star::Server::ServerManager::SyncTime();
        ASSERT_TRUE(rt->RunUntil([&] { return sync.IsCompleted(); }, 1));
    }
    // The server clock as a time synchronisation leaves it: at `serverUtcMs` (the back end's
    // answer), or at the device's time when none is given. The next frame runs.
    void SetServerClock(std::optional<std::int64_t> serverUtcMs = std::nullopt) {
        const std::int64_t ms = serverUtcMs ? *serverUtcMs : Engine::DateTime::UtcNow().ToUnixMilliseconds();
        auto clock = std::make_shared<Star::Server::SyncTime>();
        clock->SyncServerTime(Star::Server::ServerTimeResponse{static_cast<std::int32_t>(ms / 1000)});
        Star::Server::detail::ServerState::Current().serverTime = clock;
        rt->Tick();
    }
    Star::Data::LocalStorage& Storage() { return *Star::Data::LocalStorage::Instance(); }
    Star::Data::PlayerData& Player() { return Star::Data::LocalStorage::PlayerData(); }
    Star::Data::PlayerInfoData& Info() { return Storage().PlayerInfoData(); }

    // A record's file as JSON (decrypted); null when the file is missing, empty or unreadable.
    Engine::Json Stored(const std::string& dataPath) const {
        std::ifstream in(dataFolder_ / "Saves" / dataPath, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (text.empty()) return nullptr;
        return Engine::ParseJson(OFramework::Data::SecurityUtils::AesDecrypt(text, kSaveKey)).value_or(nullptr);
    }
    bool FileExists(const std::string& dataPath) const {
        return std::filesystem::exists(dataFolder_ / "Saves" / dataPath);
    }
    // Writes a record's file as the game would, from its JSON.
    void Store(const std::string& dataPath, const Engine::Json& json) const {
        std::filesystem::create_directories(dataFolder_ / "Saves");
        std::ofstream(dataFolder_ / "Saves" / dataPath, std::ios::binary)
            << OFramework::Data::SecurityUtils::AesEncrypt(Engine::ToJsonText(json), kSaveKey);
    }
    void WriteAsset(const std::string& path, const std::string& text) const {
        auto file = assets.Path() / "resources" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    TempDir data;
    TempDir assets;
    std::filesystem::path dataFolder_ = data.Path();
    Engine::LogCapture log{true};
    std::optional<Engine::FakeTimeRuntime> rt;
    std::shared_ptr<EventRecorder> events;
};

} // namespace StarTest
