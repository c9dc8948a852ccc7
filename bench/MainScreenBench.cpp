// One frame of the main screen as a player sees it most: the game scene with its header, tab bar
// and the four tab pages made, the recruit board in front with twelve posed stars, the income
// service paying; with draw = 1 the offscreen shell (SDL's software renderer) draws it at the
// window's default 405 x 720 and at the reference 720 x 1280. Run from the repository's top
// folder (the shipped assets): build/release/bench/star_bench --benchmark_filter=MainScreen
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/TutorialManager.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/sdl/Shell.h"
#include "platform/ui/UiDriver.h"
#include "server/ServerSettings.h"

namespace {

namespace fs = std::filesystem;

// The game scene on a fresh device whose player holds levels 1 to 12 on the twelve places, the
// tutorial over and no back end to reach.
class MainScreen {
public:
    MainScreen() : data_(fs::temp_directory_path() / ("star-main-bench-" + std::to_string(::getpid()))) {
        Engine::Application::SetPersistentDataPath(data_.string());
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::None);
        Star::Server::ServerSettings::SetCommandLineBaseUrl("http://127.0.0.1:9/prod");
        Engine::AssetDatabase::Current().SetRoot(fs::current_path() / "assets");
        rt.RunStartupHooks();
        Star::TutorialManager::Instance()->SetTutorialStep(Star::TutorialManager::eGuideStep::eNextGuide);
        auto& info = Star::Data::LocalStorage::Require().PlayerInfoData();
        for (int level = 1; level <= 12; ++level) {
            auto pet = Star::RecruitUtils::CreatePet(*Star::RecruitUtils::Require().GetCfgItem(level, Star::Data::ePetSex::eMale));
            pet->SetPetPos(level - 1);
            info.AddPet(pet);
        }
        auto load = Engine::KeyedAssets::LoadSceneAsync("Game/Game");
        rt.RunUntil([&] { return load.IsCompleted(); }, 10);
        Engine::UiDriver driver(rt);
        if (!rt.RunUntil([&] { return driver.TryFind("**/StarItem_11/LvImg/LvText") != nullptr; }, 10))
            throw std::runtime_error("the main screen did not open (run from the repository's top folder)");
        rt.RunFrames(60);
    }
    ~MainScreen() {
        Star::Server::ServerSettings::SetCommandLineBaseUrl("");
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    Engine::LogCapture quiet{true};
    Engine::FakeTimeRuntime rt;

private:
    fs::path data_;
};

void BM_MainScreenFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    std::optional<MainScreen> game;
    try {
        game.emplace();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    std::optional<Engine::Shell> shell;
    if (state.range(0) != 0) {
        Engine::ShellOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = width * 1280 / 720;
        options.audio = false;
        shell.emplace(options);
    }
    for (auto _ : state) {
        game->rt.RunFrames(1, 1.0 / 60);
        if (shell) shell->Render();
    }
}
BENCHMARK(BM_MainScreenFrame)->ArgNames({"draw", "width"})->Args({0, 405})->Args({1, 405})->Args({1, 720})->Unit(benchmark::kMicrosecond);

} // namespace
