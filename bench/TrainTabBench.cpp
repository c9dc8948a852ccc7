// The training tab at its busiest: all 30 levels unlocked on the shipped tables. One-key training
// of every level from its first step to its last with ample money, and one frame of the tab.
// Run from the repository's top folder (the shipped assets, tables and art are read from
// ./assets): build/release/bench/star_bench --benchmark_filter='OneKey|TrainingTab'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/TrainServer.h"
#include "game/roster/training/UITrain.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/sdl/Shell.h"
#include "platform/ui/UiDriver.h"

namespace {

namespace fs = std::filesystem;
using Star::Data::LocalStorage;

// The game on a fresh device with the training tab open over 30 levels; the income stopped, so
// only training changes the money.
class TrainGame {
public:
    TrainGame() : data_(fs::temp_directory_path() / ("star-train-bench-" + std::to_string(::getpid()))) {
        Engine::Application::SetPersistentDataPath(data_.string());
        Engine::AssetDatabase::Current().SetRoot(fs::current_path() / "assets");
        OFramework::Ossel::Initialize();
        auto& info = Info();
        for (int level = 1; level <= 30; ++level) {
            const auto* row = Star::RecruitUtils::Instance()->GetCfgItem(level, Star::Data::ePetSex::eMale);
            if (!row) throw std::runtime_error("the star table has no level " + std::to_string(level));
            auto pet = Star::RecruitUtils::CreatePet(*row);
            pet->SetPetPos(0);
            info.AddPet(pet);
            start_.push_back(*pet);
        }
        Star::TrainServer::Instance()->Init();
        Engine::Application::NotifyPause(true);
        auto open = OFramework::Ossel::OpenPageAsync<Star::UITrain>(Star::UITrain::PATH);
        rt.RunUntil([&] { return open.IsCompleted(); }, 2);
        page = open.Result();
        rt.RunFrames(2);
    }
    ~TrainGame() {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    Star::Data::PlayerInfoData& Info() { return LocalStorage::Instance()->PlayerInfoData(); }
    // Every level back at its first step.
    void Reset() {
        for (const auto& pet : start_) {
            auto& level = *Info().UnlockPetsDic().Find(pet.Level());
            level->SetFansNum(pet.FansNum());
            level->SetProfitNum(pet.ProfitNum());
            level->SetProfitSpeed(pet.ProfitSpeed());
        }
    }

private:
    fs::path data_;
    std::optional<Engine::FakeTimeRuntime> rt_{std::in_place};
    Engine::LogCapture quiet_{true};
    std::vector<Star::Data::Pet> start_;

public:
    Engine::FakeTimeRuntime& rt = *rt_;
    Engine::UiDriver ui{rt};
    Star::UITrain* page = nullptr;
};

// One tap of the one-key button to the end of the run: every level trained step by step from its
// first step to its last, on a copy of the money that is charged once.
void BM_OneKeyTrainingThirtyLevels(benchmark::State& state) {
    TrainGame game;
    if (!game.page) {
        state.SkipWithError("no training tab");
        return;
    }
    int moneyChanges = 0;
    auto watch = game.Info().Money().Changes().Subscribe([&](const Engine::BigInteger&) { ++moneyChanges; });
    const Engine::BigInteger ample = Engine::BigInteger::Parse("1" + std::string(40, '0'));
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Reset();
        game.Info().Money() = ample;
        moneyChanges = 0;
        game.rt.Fake().Advance(1); // past the button's half-second throttle
        state.ResumeTiming();
        game.ui.Tap("**/UITrain/**/BtnOneKey");
        game.rt.RunUntil([&] { return !game.page->IsTrainRunning(); }, 10);
        state.PauseTiming();
        steps = 0;
        for (const auto& [level, pet] : game.Info().UnlockPetsDic()) steps += pet->FansNum();
        state.ResumeTiming();
    }
    int first = 0;
    game.Reset();
    for (const auto& [level, pet] : game.Info().UnlockPetsDic()) first += pet->FansNum();
    state.counters["steps"] = steps - first;
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(steps - first),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["money_writes"] = moneyChanges; // in the last run
}
BENCHMARK(BM_OneKeyTrainingThirtyLevels)->Unit(benchmark::kMillisecond);

// One frame of the tab with 30 levels: the shown rows' countdowns, bars and red packets, layout,
// and, with draw = 1, the offscreen shell drawing it at 720 x 1280.
void BM_TrainingTabFrame(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    TrainGame game;
    std::optional<Engine::Shell> shell;
    if (draw) {
        Engine::ShellOptions options;
        options.offscreen = true;
        options.width = 720;
        options.height = 1280;
        options.audio = false;
        shell.emplace(options);
    }
    game.rt.RunFrames(30);
    for (auto _ : state) {
        game.rt.RunFrames(1);
        if (shell) shell->Render();
    }
}
BENCHMARK(BM_TrainingTabFrame)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
