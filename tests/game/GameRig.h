#pragma once
// The game on one device, for tests of its pages: the repository's assets (layouts, tables,
// art), the framework started from its settings asset, the player's records in a temporary data
// folder, the desktop simulator as the native SDK with the native advertisement bridge and
// AdsManager, the analytics recorded, and, when asked, the reference back end on 127.0.0.1 with
// an account logged in. Every frame ends with the simulator's messages handed over, so they land
// on the same frames in every run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/data/LocalStorage.h"
#include "game/data/Pet.h"
#include "platform/json/Json.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Subscription.h"
#include "platform/ui/UiDriver.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/game/data/PlayerFixture.h"
#include "tests/server/ReferenceBackEnd.h"
#include "tests/support/FramePump.h"
#include "tests/support/TempDir.h"

namespace StarTest {

struct GameRigOptions {
    // Start the reference back end and log in (else the server clock is the device's).
    bool backEnd = false;
    // Flags for the back end over its development configuration.
    std::vector<std::string> backEndFlags = {};
    // The simulator's settings (docs/native-sdk.md): short videos by default.
    std::string simulator = R"({"videoSeconds": 2})";
    std::int64_t wallMs = kMarch10Morning;
    std::int32_t localOffsetSeconds = 8 * 3600;
    // Changes to the shipped configuration tables, by table name ("TrainCfgInfo"): the game then
    // reads an asset folder that is the repository's but for those tables.
    std::map<std::string, std::function<void(Engine::Json&)>> tables = {};
    // The device's data folder, so that a later rig plays on the same files; a fresh
    // temporary folder when empty.
    std::filesystem::path dataFolder = {};
};

class GameRig {
public:
    explicit GameRig(GameRigOptions options = {});
    ~GameRig();
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    // Frames of 1/60 s for `seconds` of fake time.
    void Run(double seconds);
    // Frames until `done`; false after `fakeSeconds` of fake time or 15 s of real time. Every
    // frame of the rig settles the network: an answer comes the frame after its request.
    bool RunUntil(const std::function<bool()>& done, double fakeSeconds = 30);
    // Taps the element at `path` (a pattern) and runs a frame; false when it was missing or covered.
    bool Tap(const std::string& path);
    bool Visible(const std::string& path) const { return ui.IsVisible(path); }
    std::string Text(const std::string& path) const { return ui.Text(path); }

    Star::Data::PlayerInfoData& Info() { return Star::Data::LocalStorage::Instance()->PlayerInfoData(); }
    // Unlocks levels 1..count with the table's male star of each level (fans, income and period
    // of its row), the last of them left on the board.
    void UnlockLevels(int count);
    std::shared_ptr<Star::Data::Pet> Level(int level) {
        auto* pet = Info().UnlockPetsDic().Find(level);
        return pet ? *pet : nullptr;
    }
    // The analytics events logged so far, by key.
    std::vector<std::string> Events() const { return events->Keys(); }
    // The toasts shown so far, oldest first.
    const std::vector<std::string>& Toasts() const { return toasts_; }
    // A record's file once the background writes handed over so far are done (decrypted JSON);
    // null when it is missing or does not read.
    Engine::Json Stored(const std::string& dataPath) const;
    // The data folder the game plays on.
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    // Open pages of that path.
    std::size_t OpenCount(const std::string& path) const;

    Engine::LogCapture log{true};
    TempDir data;
    TempDir assets; // used only for changed tables
    std::optional<ReferenceBackEnd> backend;
    std::optional<Engine::FakeTimeRuntime> rt;
    std::optional<Engine::UiDriver> uiStorage;
    Engine::UiDriver& ui;
    Engine::NativeSdkSimulator* sim = nullptr;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
    std::shared_ptr<EventRecorder> events;

private:
    static Engine::UiDriver& MakeDriver(GameRig& rig, const GameRigOptions& options);
    Engine::Subscription settle_;
    Engine::Subscription flush_;
    std::filesystem::path dataFolder_;
    std::vector<std::string> toasts_;
    std::set<const void*> seenToasts_;
};

} // namespace StarTest
