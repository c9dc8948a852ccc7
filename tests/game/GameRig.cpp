/*
 * Builds a whole game without a window for tests: a runtime on a fake clock, an asset root, a data
 * folder, the native simulator, the SDK bridges and, if asked for, a local back end. The
 * constructor sets these up in dependency order and returns once start-up loading has had time to
 * finish. After that a test advances frames, taps the UI, and reads toasts, events and stored
 * data. Several settings are global to the process, so the destructor undoes the server address
 * and takes the parts down in a set order.
 */
#include "tests/game/GameRig.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "framework/core/Ossel.h"
#include "framework/data/RecordWriter.h"
#include "framework/data/SecurityUtils.h"
#include "framework/pages/PageManager.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/AdsManager.h"
#include "game/roster/UIToastPopup.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/http/HttpClient.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSimulatorSettings.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "server/ServerManager.h"
#include "server/ServerSettings.h"
#include "server/ServerState.h"

namespace StarTest {

using OFramework::Ossel;

namespace {

namespace fs = std::filesystem;

// An asset folder of links to the repository's, with the changed tables written out.
fs::path AssetsWithTables(const fs::path& folder, const std::map<std::string, std::function<void(Engine::Json&)>>& tables) {
    const fs::path source = SourceDir() / "assets";
    fs::create_directory_symlink(source / "keyed", folder / "keyed");
    // Cfgs is a real folder, unlike its siblings, which are linked whole. Its tables have to be
    // replaceable one by one.
    fs::create_directories(folder / "resources/Ossel/Cfgs");
    for (const auto& entry : fs::directory_iterator(source / "resources/Ossel"))
        if (entry.path().filename() != "Cfgs") fs::create_directory_symlink(entry.path(), folder / "resources/Ossel" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "resources/Ossel/Cfgs")) {
        const std::string name = entry.path().stem().string();
        const fs::path target = folder / "resources/Ossel/Cfgs" / entry.path().filename();
        // Tables are looked up by file name without the extension. Those with no edit are linked
        // and skipped.
        auto edit = tables.find(name);
        if (edit == tables.end()) {
            fs::create_symlink(entry.path(), target);
            continue;
        }
        std::ifstream in(entry.path());
        auto json = Engine::ParseJson(std::string{std::istreambuf_iterator<char>(in), {}});
        if (!json) throw std::runtime_error("the table " + name + " does not read");
        edit->second(*json);
        // No link may exist at the target at this point. Opening one for writing would follow it
        // and overwrite the repository's own table.
        std::ofstream(target) << Engine::ToJsonText(*json);
    }
    return folder;
}

} // namespace

// Runs from the constructor's initialiser list, because ui is bound there and needs a driver,
// which in turn needs a runtime. Both storage members must be declared before ui: members are
// initialised in declaration order, so a later one would be constructed afresh over what was put
// in it here.
Engine::UiDriver& GameRig::MakeDriver(GameRig& rig, const GameRigOptions& options) {
    rig.rt.emplace(options.wallMs, options.localOffsetSeconds);
    rig.uiStorage.emplace(*rig.rt);
    return *rig.uiStorage;
}

GameRig::GameRig(GameRigOptions options) : ui(MakeDriver(*this, options)) {
    if (options.backEnd) {
        backend.emplace(options.backEndFlags);
        // Set before the framework and the game start, so that their first request already goes to
        // the local back end.
        Star::Server::ServerSettings::SetCommandLineBaseUrl(backend->BaseUrl());
    }
    // By default each rig gets an empty folder of its own. Passing the folder of an earlier rig
    // lets a test continue from what that one saved.
    dataFolder_ = options.dataFolder.empty() ? data.Path() : options.dataFolder;
    Engine::Application::SetPersistentDataPath(dataFolder_.string());
    Engine::AssetDatabase::Current().SetRoot(options.tables.empty() ? SourceDir() / "assets"
                                                                    : AssetsWithTables(assets.Path(), options.tables));
    std::ofstream(dataFolder_ / Engine::kNativeSimulatorSettingsFile) << options.simulator;
    Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
    sim = Engine::NativePlatform::Current().Simulator();
    if (!sim) throw std::runtime_error("the platform made no simulator");

    OFramework::Ossel::Initialize();
    sdk = std::make_unique<Vesko::VeskoSDK>();
    Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
    events = std::make_shared<EventRecorder>();
    Ossel::SdkMgr()->SetEventBridge(events);

    // HTTP answers arrive in real time while the game's clock is fake, so requests get a chance to
    // settle after each frame.
    settle_ = Engine::Http::HttpClient::SettleAfterEachFrame(*rt, 30);
    // Runs in each frame right after rendering. It flushes the simulator and notes the text of new
    // toasts, so a test can still read a message whose toast has since closed. A toast stays open
    // for many frames; the set of seen pointers keeps it from being recorded more than once.
    flush_ = rt->Loop().AddCallback(
        Engine::PlayerLoopTiming::PostLateUpdate,
        [this] {
            sim->Flush();
            for (auto* page : Ossel::PageMgr()->OpenPages(Star::Common::UIToastPopup::PATH)) {
                auto* toast = dynamic_cast<Star::Common::UIToastPopup*>(page);
                if (toast && seenToasts_.insert(toast).second && toast->MessageLbl)
                    toasts_.push_back(toast->MessageLbl->Text());
            }
        },
        Engine::LoopOrder::Render + 1);

    Star::Ads::AdsManager::Instance(); // loads the placements a second later
    if (options.backEnd) {
        // The time sync has to complete before the login begins. A timeout in either, or a login
        // that ends without success, stops the test here with a clear message.
        auto sync = Star::Server::ServerManager::Initialize();
        if (!RunUntil([&] { return sync.IsCompleted(); })) throw std::runtime_error("no time from the back end");
        auto login = Star::Server::ServerManager::LoginAsync();
        if (!RunUntil([&] { return login.IsCompleted(); }) || !login.Result()) throw std::runtime_error("no login");
    } else {
        // Without a back end the server time is taken from the rig's own start time, so code that
        // asks for it works without a request. Milliseconds become whole seconds: 1500 gives 1.
        auto clock = std::make_shared<Star::Server::SyncTime>();
        clock->SyncServerTime(Star::Server::ServerTimeResponse{static_cast<std::int32_t>(options.wallMs / 1000)});
        Star::Server::detail::ServerState::Current().serverTime = clock;
    }
    Run(2.1); // a second before loading, a second of loading
}

// The SDK goes while the runtime still exists. The two frame hooks are disposed before the runtime
// whose loop they are tied to. The server address is cleared last, because it is static and would
// otherwise lead the next rig to a back end that has stopped.
GameRig::~GameRig() {
    sdk.reset();
    flush_.Dispose();
    settle_.Dispose();
    rt.reset();
    if (backend) Star::Server::ServerSettings::SetCommandLineBaseUrl("");
}

void GameRig::Run(double seconds) { rt->RunFor(seconds); }

// Stops at whichever limit comes first: the given seconds of fake time, or 15 seconds of real time
// in case frames run slowly. The condition is tested before the limits, so one that already holds
// returns true without running a frame, and one that the last frame fulfilled still counts.
bool GameRig::RunUntil(const std::function<bool()>& done, double fakeSeconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    const double end = rt->Fake().RealtimeSinceStartup() + fakeSeconds;
    while (!done()) {
        if (rt->Fake().RealtimeSinceStartup() >= end || std::chrono::steady_clock::now() >= limit) return false;
        rt->RunFrames(1);
    }
    return true;
}

bool GameRig::Tap(const std::string& path) {
    const bool hit = ui.Tap(path);
    // The frame runs whether or not the tap hit, so the game has reacted by the time the caller
    // looks.
    rt->RunFrames(1);
    return hit;
}

// Adds one male pet for each level from 1 to count, so 3 gives levels 1, 2 and 3, and 0 gives
// none. A level without a table row throws, and the pets added before it stay.
void GameRig::UnlockLevels(int count) {
    auto* recruit = Star::RecruitUtils::Instance();
    for (int level = 1; level <= count; ++level) {
        const auto* row = recruit->GetCfgItem(level, Star::Data::ePetSex::eMale);
        if (!row) throw std::runtime_error("no star of level " + std::to_string(level));
        auto pet = Star::RecruitUtils::CreatePet(*row);
        pet->SetPetPos(0);
        Info().AddPet(pet);
    }
}

Engine::Json GameRig::Stored(const std::string& dataPath) const {
    // Saves are written in the background. Without the flush the file could still hold an older
    // state, or not exist yet.
    OFramework::Data::SaveQueue::Current().Flush(); // the background writes handed over so far
    const auto settings = Engine::ParseJson(
        std::string{std::istreambuf_iterator<char>(std::ifstream(SourceDir() / "assets/resources/Ossel/Settings/DataSettings.json").rdbuf()), {}});
    if (!settings) return nullptr;
    std::ifstream in(dataFolder_ / settings->value("dataRootPath", "") / dataPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // A missing file fails to open and reads as empty text, so missing and empty files both give a
    // null value.
    if (text.empty()) return nullptr;
    // Stored files are encrypted with the key from the data settings. Decrypted text that is not
    // JSON gives null as well, so a caller cannot tell it from a missing file.
    return Engine::ParseJson(OFramework::Data::SecurityUtils::AesDecrypt(text, settings->value("aesCryptKey", ""))).value_or(nullptr);
}

std::size_t GameRig::OpenCount(const std::string& path) const { return Ossel::PageMgr()->OpenPages(path).size(); }

} // namespace StarTest
