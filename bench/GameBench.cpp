// The whole game on a fake clock against the reference back end on loopback, as star-bot plays
// it: a cold start to an interactive main page, and one frame of the main screen on each tab
// (update, layout and raycast, headless) and drawn offscreen at 720 x 1280, after twenty minutes
// of the bot's play have opened all four tabs. Run from the repository's top folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "app/bot/BackEnd.h"
#include "app/bot/Policy.h"
#include "app/bot/Session.h"
#include "platform/native/NativeSimulatorSettings.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/sdl/Shell.h"

namespace {

namespace fs = std::filesystem;
using namespace Star::Bot;

constexpr std::int64_t kStartMs = 1772409600000; // 2026-03-02T08:00:00+08:00

// One player's folder and the back end serving it. The back end keeps its own files in a
// subfolder, and sessions opened here share both, so a later session meets what an earlier one
// left. The random number in the folder's name keeps runs apart.
struct Device {
    Device() : folder(fs::temp_directory_path() / ("star-game-bench-" + std::to_string(std::random_device{}()))) {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        // The server's program is found from this executable, two folders up:
        // build/release/bench/star_bench leads to build/release/backend/star-backend. Its
        // configuration comes from the working folder instead.
        backend = std::make_unique<BackEnd>(BackEndSetup{self.parent_path().parent_path() / "backend/star-backend",
                                                         fs::current_path() / "backend/dev-config.json", folder / "backend", {}});
        Engine::Files::CreateDirectories(folder.string());
        Engine::Files::WriteAtomic((folder / Engine::kNativeSimulatorSettingsFile).string(), R"({"videoSeconds": 2})");
        backend->Start(kStartMs / 1000);
    }
    ~Device() {
        // The back end goes first because its files lie inside the folder removed next.
        backend.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    std::unique_ptr<Session> Open(std::int64_t atMs) {
        // The callback holds `this` and passes the session's seconds on to the back end's clock,
        // so a session must not outlive its Device. Callers declare the device first, which
        // destroys it last.
        return std::make_unique<Session>(SessionSetup{atMs, 0, 8 * 3600, folder, fs::current_path() / "assets", backend->BaseUrl()},
                                         [this](std::int64_t seconds) { backend->SetClock(seconds); });
    }
    fs::path folder;
    std::unique_ptr<BackEnd> backend;
};

void BM_ColdStartToMainPage(benchmark::State& state) {
    Engine::Debug::SetConsoleEnabled(false);
    Device device;
    std::int64_t at = kStartMs;
    for (auto _ : state) {
        auto session = device.Open(at);
        if (!session->Start()) state.SkipWithError("no main page");
        state.PauseTiming();
        state.counters["loading_s"] = session->PlaySeconds();
        session->Close();
        // Each start comes an hour of game time after the previous one, in milliseconds, so the
        // fifth begins four hours after kStartMs.
        at += 3600'000;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToMainPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlayedGameFrame(benchmark::State& state) {
    Engine::Debug::SetConsoleEnabled(false);
    const bool drawn = state.range(1) != 0;
    Device device;
    auto session = device.Open(kStartMs);
    if (!session->Start()) state.SkipWithError("no main page");
    Tally tally;
    Policy policy({}, session->Driver(), tally);
    // The bot acts once, then 30 frames run. Those frames must move PlaySeconds forward, or the
    // loop would not end. Every tab and drawn combination plays its own twenty minutes before its
    // timing begins.
    while (session->PlaySeconds() < 20 * 60) {
        policy.Act(session->PlaySeconds());
        for (int i = 0; i < 30; ++i) session->Frame();
    }
    static constexpr const char* kToggles[] = {"recruitToggle", "trainToggle", "investToggle", "economyToggle"};
    session->Driver().Tap(std::string("**/tabbar_tr/") + kToggles[state.range(0)]);
    // The shell is made only after the bot's play, so those twenty minutes are not drawn. It stays
    // null when "drawn" is 0, and the loop then times the frame alone.
    std::unique_ptr<Engine::Shell> shell;
    if (drawn) {
        Engine::ShellOptions options;
        options.offscreen = true;
        options.width = 720, options.height = 1280;
        options.audio = false;
        shell = std::make_unique<Engine::Shell>(options);
    }
    // Runs the session on after the tap, so the tab's opening falls outside the timed frames.
    session->Run(2);
    for (auto _ : state) {
        session->Frame();
        if (shell) shell->Render();
    }
}
BENCHMARK(BM_PlayedGameFrame)->ArgNames({"tab", "drawn"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
