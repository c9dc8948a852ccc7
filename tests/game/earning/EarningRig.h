#pragma once
// A player's phone for the earning tabs: the game's own layouts, art and tables (any table can
// be replaced by a small one of the test's), the player records in a temporary data folder,
// the server clock set, the desktop simulator of the native SDK behind the advertisements and
// an analytics recorder. Launch() starts the game at a wall time; a second Launch() is a
// restart on the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageBase.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/AdsManager.h"
#include "game/roster/UIToastPopup.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiDriver.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/game/data/PlayerFixture.h"
#include "tests/platform/native/SimulatorDriver.h"
#include "tests/support/TempDir.h"

namespace StarTest {

// A star row of a small star table: id, level and tags (payout 1 every second).
struct StarRow {
    int id;
    int level;
    std::vector<std::string> flags;
    int profitNum = 1;
    int profitSpeed = 1;
};

inline Engine::Json StarTable(const std::vector<StarRow>& rows) {
    Engine::Json list = Engine::Json::array();
    for (const auto& r : rows)
        list.push_back({{"_id", r.id}, {"_petName", "艺人" + std::to_string(r.id)}, {"_level", r.level}, {"_levelmax", 30},
                        {"_titleName", "头衔" + std::to_string(r.level)}, {"_sex", r.id % 10}, {"_flags", r.flags},
                        {"_wholeResName", "pet_whole_10"}, {"_halfResName", "pet_half_10"}, {"_wholeAtlasName", "Pets/Whole"},
                        {"_halfAtlasName", "Pets/Half"}, {"_profitSpeed", r.profitSpeed}, {"_profitNum", r.profitNum}, {"_fansNum", 0}});
    return {{"ExcelFileName", "test"}, {"ExcelSheetName", "OriginalAttribute"}, {"KeyFieldName", "id"}, {"_entryList", list}};
}

// A film table: id -> tags.
inline Engine::Json FilmTable(const std::vector<std::pair<int, std::vector<std::string>>>& films) {
    Engine::Json list = Engine::Json::array();
    for (const auto& [id, flags] : films)
        list.push_back({{"_id", id}, {"_filmName", "电影" + std::to_string(id)}, {"_script", "剧情" + std::to_string(id)}, {"_flags", flags}});
    return {{"ExcelFileName", "test"}, {"ExcelSheetName", "EconomyCfg"}, {"KeyFieldName", "id"}, {"_entryList", list}};
}

class EarningRig {
public:
    // Videos of one second, so a test that watches one does not wait five.
    explicit EarningRig(std::string simulatorSettings = R"({"videoSeconds":1})") : simulatorSettings_(std::move(simulatorSettings)) {
        namespace fs = std::filesystem;
        const fs::path source = SourceDir() / "assets";
        fs::create_directories(AssetRoot() / "resources/Ossel/Cfgs");
        fs::create_directories(AssetRoot() / "keyed");
        for (const char* folder : {"Settings", "Fonts"})
            fs::create_directory_symlink(source / "resources/Ossel" / folder, AssetRoot() / "resources/Ossel" / folder);
        for (const auto& entry : fs::directory_iterator(source / "resources/Ossel/Cfgs"))
            fs::create_symlink(entry.path(), AssetRoot() / "resources/Ossel/Cfgs" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(source / "keyed")) {
            const auto link = AssetRoot() / "keyed" / entry.path().filename();
            if (entry.is_directory()) fs::create_directory_symlink(entry.path(), link);
            else fs::create_symlink(entry.path(), link);
        }
    }
    ~EarningRig() { Shutdown(); }

    // Replaces one of the game's tables ("OriginalAttribute", "EconomyCfg", "InvestCfg") from the
    // next launch on.
    void SetTable(const std::string& name, const Engine::Json& table) {
        const auto file = AssetRoot() / "resources/Ossel/Cfgs" / (name + ".json");
        std::filesystem::remove(file);
        std::ofstream(file) << Engine::ToJsonText(table, true);
    }

    // Starts the game at `utcMs` (UTC+8, as a phone in China): the framework with the managers
    // of the game's settings, the server clock at the device's time (which runs the start of
    // the day), the native SDK object with its advertisement bridge, and the advertisements
    // loaded.
    void Launch(std::int64_t utcMs = kMarch10Morning) {
        Shutdown();
        runtime.emplace(utcMs, 8 * 3600);
        driver.emplace(*runtime);
        Engine::Application::SetPersistentDataPath(DataPath().string());
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
        std::filesystem::create_directories(DataPath());
        if (!Engine::Files::WriteAtomic(DataPath() / "native-sdk.json", simulatorSettings_))
            throw std::runtime_error("cannot write the simulator's settings");
        Engine::AssetDatabase::Current().SetRoot(AssetRoot());
        OFramework::Ossel::Initialize();
        sim = Engine::NativePlatform::Current().Simulator();
        if (!sim) throw std::runtime_error("the platform made no simulator");
        sdk = std::make_unique<Vesko::VeskoSDK>();
        OFramework::Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
        events = std::make_shared<EventRecorder>();
        OFramework::Ossel::SdkMgr()->SetEventBridge(events);
        SetServerClock();
        Star::Ads::AdsManager::Instance()->LoadAds();
        Run(2.1); // a second before loading, a second of loading
    }
    void Shutdown() {
        sdk.reset();
        driver.reset();
        runtime.reset();
        sim = nullptr;
    }

    Star::Data::LocalStorage& Storage() { return Star::Data::LocalStorage::Require(); }
    Star::Data::PlayerInfoData& Info() { return Storage().PlayerInfoData(); }
    Star::Data::EconomyData& Economy() { return Storage().EconomyData(); }
    Star::Data::InvestData& Invest() { return Storage().InvestData(); }
    // The account's first login was today (or long ago): the first-day counters run (or not).
    void SetFirstDay(bool firstDay) {
        const auto now = Engine::DateTime::UtcNow().ToUnixMilliseconds() / 1000;
        Star::Data::LocalStorage::PlayerData().FirstLoginTime() = static_cast<std::int32_t>(firstDay ? now : now - 3 * 86400);
    }

    // Signs the star of each row id onto the board; the first of its level unlocks the level.
    void Sign(const std::vector<int>& ids) {
        auto table = OFramework::Ossel::GetCfg<Game::Cfg::OriginalAttribute>();
        for (int id : ids) {
            auto row = table->GetEntryByKey(id);
            if (!row) throw std::runtime_error("no star row " + std::to_string(id));
            auto pet = Star::RecruitUtils::CreatePet(*row);
            pet->SetPetPos(static_cast<std::int32_t>(Info().PetsDic().Count()));
            Info().AddPet(pet);
        }
    }

    // Opens a page and runs until it is there.
    template <class P, class... V>
    P* Open(const std::string& path, V&&... values) {
        auto open = OFramework::Ossel::OpenPageAsync<P>(path, std::forward<V>(values)...);
        EXPECT_TRUE(runtime->RunUntil([&] { return open.IsCompleted(); }, 5)) << path;
        P* page = open.IsCompleted() ? open.Result() : nullptr;
        if (!page) PrintProblems();
        Run(0.1);
        return page;
    }
    std::vector<OFramework::Page::PageBase*> OpenPages(const std::string& name) const {
        return OFramework::Ossel::PageMgr()->OpenPages(name);
    }

    // Frames of 1/60 s, each followed by the simulator's messages; the toasts that appear are
    // kept.
    void Run(double seconds) {
        const double target = runtime->Fake().RealtimeSinceStartup() + seconds - 1e-9;
        do {
            RunFlushing(*runtime, *sim, 0);
            KeepToasts();
        } while (runtime->Fake().RealtimeSinceStartup() < target);
    }
    // Taps the element and lets a second pass, so every button's throttle is open again.
    bool Tap(Engine::Node* node) {
        EXPECT_NE(node, nullptr);
        if (!node) return false;
        const bool hit = driver->Tap(*node);
        Run(1.05);
        return hit;
    }
    bool Tap(const std::string& path) { return Tap(driver->Find(path)); }

    // The texts of the toasts shown since the last ClearToasts, in order.
    const std::vector<std::string>& Toasts() const { return toasts_; }
    void ClearToasts() { toasts_.clear(); }
    // The analytics events of the first-day counters, in order.
    std::vector<std::string> FirstDayEvents() const {
        std::vector<std::string> keys;
        for (const auto& key : events->Keys())
            if (key.find("_fd_") != std::string::npos) keys.push_back(key);
        return keys;
    }

    // The warnings and errors logged so far, for a failing test's output.
    void PrintProblems() const {
        for (const auto& entry : log.Entries())
            if (entry.type != Engine::LogType::Log) std::cerr << entry.message << '\n';
    }

    std::filesystem::path AssetRoot() const { return dir.Path() / "assets"; }
    std::filesystem::path DataPath() const { return dir.Path() / "data"; }

    TempDir dir;
    Engine::LogCapture log{true};
    std::optional<Engine::FakeTimeRuntime> runtime;
    std::optional<Engine::UiDriver> driver;
    Engine::NativeSdkSimulator* sim = nullptr;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
    std::shared_ptr<EventRecorder> events;

private:
    void SetServerClock() {
        auto clock = std::make_shared<Star::Server::SyncTime>();
        clock->SyncServerTime(Star::Server::ServerTimeResponse{static_cast<std::int32_t>(Engine::DateTime::UtcNow().ToUnixMilliseconds() / 1000)});
        Star::Server::detail::ServerState::Current().serverTime = clock;
        runtime->Tick();
    }

    void KeepToasts() {
        for (auto* page : OpenPages(Star::Common::UIToastPopup::PATH)) {
            Engine::WeakRef<OFramework::Page::PageBase> ref(page);
            if (std::find(seen_.begin(), seen_.end(), ref) != seen_.end()) continue;
            seen_.push_back(ref);
            toasts_.push_back(driver->Text(*page->GetNode().Find("MessageLbl")));
        }
    }

    std::string simulatorSettings_;
    std::vector<Engine::WeakRef<OFramework::Page::PageBase>> seen_;
    std::vector<std::string> toasts_;
};

} // namespace StarTest
