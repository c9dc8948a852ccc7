#pragma once
// The whole game on a fake clock, as `star` starts it: the shipped assets and settings, the
// framework's managers from the settings asset, the desktop simulator of the native SDK, and the
// first scene or the game scene. The four tab pages can be replaced by small fakes that record
// what the main page tells them, so the main page is tried without the tabs' own pages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageBase.h"
#include "game/roster/ISwitchable.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/http/HttpClient.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiDriver.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "server/ServerSettings.h"
#include "tests/game/data/PlayerFixture.h"
#include "tests/support/FramePump.h"
#include "tests/support/TempDir.h"

namespace StarTest {

// A tab page that only remembers what it was told.
class FakeTab : public OFramework::Page::PageBase, public Star::ISwitchable {
public:
    void OnPageSwitch(bool isOn) override {
        switches.push_back(isOn);
        GetNode().SetActive(isOn);
    }
    std::vector<bool> switches;
};
inline const bool fakeTabRegistered = Engine::ComponentRegistry::Register<FakeTab>("StarTest.FakeTab");

inline constexpr const char* kTabPages[] = {"Recruit/UIRecruit", "Train/UITrain", "Invest/UIInvest", "Economy/UIEconomy"};

class GameDevice {
public:
    // The shipped assets, each keyed folder linked one by one so that a test can put pages of
    // its own beside them.
    GameDevice() {
        namespace fs = std::filesystem;
        const fs::path source = SourceDir() / "assets";
        fs::create_directory_symlink(source / "resources", assets.Path() / "resources");
        fs::create_directories(assets.Path() / "keyed");
        for (const auto& entry : fs::directory_iterator(source / "keyed"))
            fs::create_symlink(entry.path(), assets.Path() / "keyed" / entry.path().filename());
        Engine::Application::SetPersistentDataPath(data.Path().string());
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
        Engine::AssetDatabase::Current().SetRoot(assets.Path());
    }
    ~GameDevice() { Star::Server::ServerSettings::SetCommandLineBaseUrl(""); }

    // The four tab pages become FakeTab pages.
    void UseFakeTabs() {
        namespace fs = std::filesystem;
        for (const std::string page : kTabPages) {
            const fs::path file = assets.Path() / "keyed" / (page + ".json");
            const fs::path folder = file.parent_path();
            if (fs::is_symlink(folder)) {
                const fs::path real = fs::read_symlink(folder);
                fs::remove(folder);
                fs::create_directories(folder);
                for (const auto& entry : fs::directory_iterator(real)) fs::create_symlink(entry.path(), folder / entry.path().filename());
            }
            fs::remove(file);
            const std::string name = file.stem().string();
            std::ofstream(file) << R"({"kind": "layout", "root": {"name": ")" << name
                                << R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},)"
                                << R"( "components": [{"type": "StarTest.FakeTab"}]}})";
        }
    }

    // Starts the engine's start-up hooks (the framework and its managers), then loads `scene`.
    void Start(const std::string& baseUrl, const std::string& scene = "Loading/Loading") {
        Boot(baseUrl);
        LoadScene(scene);
    }
    void Boot(const std::string& baseUrl) {
        Star::Server::ServerSettings::SetCommandLineBaseUrl(baseUrl);
        rt.RunStartupHooks();
        sim = Engine::NativePlatform::Current().Simulator();
    }
    void LoadScene(const std::string& scene) {
        auto load = Engine::KeyedAssets::LoadSceneAsync(scene);
        ASSERT_TRUE(Pump([&] { return load.IsCompleted(); }));
        ASSERT_TRUE(load.Result().IsValid()) << scene;
    }

    // Runs frames of 1/60 s, with the simulator's messages handed over after each, until `done`
    // or a real-time limit. Every frame of the device settles the network: an answer comes the
    // frame after its request.
    bool Pump(const std::function<bool()>& done, double realSeconds = 30) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= limit) return false;
            Frame();
        }
        return true;
    }
    void Frame() {
        rt.RunFrames(1, 1.0 / 60.0);
        if (sim) sim->Flush();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    std::string ActiveScene() const {
        return Engine::SceneManager::GetActiveScene().Name();
    }
    template <class T>
    T* Find(const std::string& path) {
        Engine::Node* node = driver.TryFind(path);
        return node ? node->GetComponent<T>() : nullptr;
    }

    TempDir data;
    TempDir assets;
    Engine::FakeTimeRuntime rt;
    Engine::Subscription settle = Engine::Http::HttpClient::SettleAfterEachFrame(rt, 30);
    Engine::LogCapture log{true};
    Engine::UiDriver driver{rt};
    Engine::NativeSdkSimulator* sim = nullptr;
};

} // namespace StarTest
