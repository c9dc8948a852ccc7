#pragma once
// A player's phone for the earning tabs, on the game rig: the game's own layouts, art and tables
// (any table can be replaced by a small one of the test's), the player records in a temporary
// data folder, the server clock set, the desktop simulator of the native SDK behind the
// advertisements and an analytics recorder. Launch() starts the game at a wall time; a second
// Launch() is a restart on the same files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageBase.h"
#include "framework/pages/PageManager.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "platform/json/Json.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiDriver.h"
#include "tests/game/GameRig.h"
#include "tests/game/data/PlayerFixture.h"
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
    explicit EarningRig(std::string simulatorSettings = R"({"videoSeconds":1})") : simulatorSettings_(std::move(simulatorSettings)) {}
    ~EarningRig() { Shutdown(); }

    // Replaces one of the game's tables ("OriginalAttribute", "EconomyCfg", "InvestCfg") from the
    // next launch on.
    void SetTable(const std::string& name, const Engine::Json& table) { tables_[name] = table; }

    // Starts the game at `utcMs` (UTC+8, as a phone in China) on the rig's data folder: the
    // game's settings, the server clock at the device's time (which runs the start of the day),
    // the native SDK object with its advertisement bridge, and the advertisements loaded.
    void Launch(std::int64_t utcMs = kMarch10Morning) {
        Shutdown();
        GameRigOptions options;
        options.simulator = simulatorSettings_;
        options.wallMs = utcMs;
        options.dataFolder = dir.Path();
        for (const auto& [name, table] : tables_) options.tables[name] = [table](Engine::Json& json) { json = table; };
        game_.emplace(std::move(options));
        runtime = &*game_->rt;
        driver = &game_->ui;
        sim = game_->sim;
        events = game_->events;
        toastsTaken_ = 0;
    }
    void Shutdown() {
        KeepToasts();
        game_.reset();
        runtime = nullptr;
        driver = nullptr;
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

    // Frames of 1/60 s, each ending with the simulator's messages handed over.
    void Run(double seconds) { game_->Run(seconds); }
    // Taps the element and lets a second pass, so every button's throttle is open again.
    bool Tap(Engine::Node* node) {
        EXPECT_NE(node, nullptr);
        if (!node) return false;
        const bool hit = driver->Tap(*node);
        Run(1.05);
        return hit;
    }
    bool Tap(const std::string& path) { return Tap(driver->Find(path)); }

    // The texts of the toasts shown since the last ClearToasts, in order, across launches.
    const std::vector<std::string>& Toasts() {
        KeepToasts();
        return toasts_;
    }
    void ClearToasts() {
        KeepToasts();
        toasts_.clear();
    }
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

    TempDir dir; // the phone's data folder, kept across launches
    Engine::LogCapture log{true};
    Engine::FakeTimeRuntime* runtime = nullptr;
    Engine::UiDriver* driver = nullptr;
    Engine::NativeSdkSimulator* sim = nullptr;
    std::shared_ptr<EventRecorder> events;

private:
    // Moves the toasts the running game has shown since the last call to the rig's list.
    void KeepToasts() {
        if (!game_) return;
        const auto& shown = game_->Toasts();
        toasts_.insert(toasts_.end(), shown.begin() + static_cast<std::ptrdiff_t>(toastsTaken_), shown.end());
        toastsTaken_ = shown.size();
    }

    std::string simulatorSettings_;
    std::map<std::string, Engine::Json> tables_;
    std::optional<GameRig> game_;
    std::vector<std::string> toasts_;
    std::size_t toastsTaken_ = 0;
};

} // namespace StarTest
