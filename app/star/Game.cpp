#include "app/star/Game.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/star/ScriptRunner.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/sdl/Shell.h"
#include "platform/ui/UiDriver.h"
#include "server/ServerSettings.h"

namespace Star::App {
namespace {

namespace fs = std::filesystem;

// A screenshot without a frame count waits until this many frames in a row look the same once
// the scene is in, or gives up waiting after kMaxIdleWaitFrames.
constexpr int kIdleFrames = 10;
constexpr int kMaxIdleWaitFrames = 600;

struct SceneLoad {
    bool done = false;
    bool ok = false;
};

Engine::Task<void> LoadScene(std::string key, SceneLoad* load) {
    Engine::SceneInstance instance = co_await Engine::KeyedAssets::LoadSceneAsync(std::move(key));
    load->ok = instance.IsValid();
    load->done = true;
}

std::unique_ptr<Engine::Runtime> MakeRuntime(const GameOptions& options) {
    if (!options.fakeClock) return std::make_unique<Engine::Runtime>();
    if (!options.startTime) return std::make_unique<Engine::FakeTimeRuntime>();
    return std::make_unique<Engine::FakeTimeRuntime>(options.startTime->utcMilliseconds, options.startTime->offsetSeconds);
}

// The longest a frame on the fake clock waits for the network.
constexpr double kSettleLimitSeconds = 60;

// One frame of the interactive loop: fake time runs as fast as it can, real time at 60 fps.
void Step(Engine::Runtime& runtime, Engine::Shell& shell) {
    if (auto* fake = dynamic_cast<Engine::FakeTimeRuntime*>(&runtime)) fake->Fake().Advance(1.0 / 60.0);
    else shell.PaceFrame();
    runtime.Tick();
}

// What a script run brings along: the parsed script, and the log since before the start-up.
struct ScriptRun {
    ParsedScript script;
    std::shared_ptr<const Engine::LogCapture> log;
};

int RunScript(ScriptRun& run, Engine::FakeTimeRuntime& runtime, Engine::Shell& shell) {
    ScriptRunner::Outcome outcome;
    {
        Engine::UiDriver driver(runtime);
        ScriptRunner runner(driver, [&shell](const std::string& path) { return shell.SaveScreenshot(path); }, run.log);
        outcome = runner.Run(run.script.lines, run.script.name);
    }
    run.log.reset(); // what is played on is not kept
    if (outcome.failed) {
        std::cerr << outcome.message << '\n';
        return 1;
    }
    // Offscreen there is nothing more to see; a window plays on until it is closed.
    if (!outcome.quit && !shell.IsOffscreen())
        while (!Engine::Application::IsQuitRequested()) Step(runtime, shell);
    return 0;
}

int RunScreenshot(const GameOptions& options, Engine::Runtime& runtime, Engine::Shell& shell) {
    if (options.frames > 0) {
        for (int i = 0; i < options.frames && !Engine::Application::IsQuitRequested(); ++i) Step(runtime, shell);
    } else {
        std::uint64_t last = 0;
        int same = 0;
        for (int i = 0; i < kMaxIdleWaitFrames && same < kIdleFrames && !Engine::Application::IsQuitRequested(); ++i) {
            Step(runtime, shell);
            std::uint64_t now = shell.FrameFingerprint();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        if (same < kIdleFrames) Engine::Debug::LogWarning("Screenshot: the scene did not settle; taking it as it is");
    }
    return shell.SaveScreenshot(options.screenshot) ? 0 : 1;
}

// Opens the shell, loads the scene and runs what the command line asks for; the exit code.
int Play(const GameOptions& options, ScriptRun* script, const std::string& sceneKey, Engine::Runtime& runtime) {
    Engine::ShellOptions shellOptions;
    shellOptions.offscreen = options.offscreen;
    if (options.offscreen) shellOptions.width = 720, shellOptions.height = 1280;
    if (options.width > 0) shellOptions.width = options.width, shellOptions.height = options.height;
    std::unique_ptr<Engine::Shell> shell;
    try {
        shell = std::make_unique<Engine::Shell>(shellOptions);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }

    Engine::Lifetime lifetime;
    SceneLoad load;
    LoadScene(sceneKey, &load).Forget(lifetime.Token());
    while (!load.done && !Engine::Application::IsQuitRequested()) Step(runtime, *shell);
    if (load.done && !load.ok) {
        // A scene file that is there but holds no scene says why (its parse error and where).
        auto& assets = Engine::AssetDatabase::Current();
        if (std::string why = assets.WhyNoLayout(sceneKey, true, true); why != "not found")
            std::cerr << "The scene \"" << sceneKey << "\" " << why << '\n';
        else
            std::cerr << "No scene \"" << sceneKey << "\" in " << assets.Root().string() << "/keyed\n";
        return 2;
    }

    if (script) return RunScript(*script, static_cast<Engine::FakeTimeRuntime&>(runtime), *shell);
    if (!options.screenshot.empty()) return RunScreenshot(options, runtime, *shell);
    while (!Engine::Application::IsQuitRequested()) Step(runtime, *shell);
    return 0;
}

} // namespace

int RunGame(const GameOptions& options) {
    // A script is read whole before anything starts, so one that cannot be read starts nothing.
    std::optional<ScriptRun> script;
    if (!options.script.empty()) {
        script = ScriptRun{LoadScript(options.script), std::make_shared<Engine::LogCapture>()};
        if (!script->script.error.empty()) {
            std::cerr << script->script.error << '\n';
            return 2;
        }
    }
    SceneLocation scene = LocateScene(options.scene);
    auto runtime = MakeRuntime(options);
    if (options.seed) Engine::Random::InitState(*options.seed);
    Engine::Subscription settle = SettleNetworkAfterEachFrame(*runtime);
    if (!options.dataDir.empty()) Engine::Application::SetPersistentDataPath(options.dataDir);
    Engine::Application::SetNativeSdkMode(options.nativeSdk);
    if (!options.baseUrl.empty()) Star::Server::ServerSettings::SetCommandLineBaseUrl(options.baseUrl);
    if (!options.caFile.empty()) Star::Server::ServerSettings::SetCommandLineCaFile(options.caFile);
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    Engine::AssetDatabase::Current().SetRoot(scene.root.empty() ? AssetRoot(options, executable) : scene.root);
    runtime->RunStartupHooks();
    int code = Play(options, script ? &*script : nullptr, scene.key, *runtime);
    // However the run ended, the game leaves before the engine ends.
    LeaveGame();
    return code;
}

Engine::Subscription SettleNetworkAfterEachFrame(Engine::Runtime& runtime) {
    if (!dynamic_cast<Engine::FakeTimeRuntime*>(&runtime)) return {};
    return Engine::Http::HttpClient::SettleAfterEachFrame(runtime, kSettleLimitSeconds);
}

void LeaveGame() {
    if (!Engine::Application::IsPaused()) Engine::Application::NotifyPause(true);
    Engine::Application::NotifyQuit();
}

} // namespace Star::App
