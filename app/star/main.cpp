// The game's executable. Until the game's scenes land it runs a short demonstration of the
// engine runtime: a coroutine counting down on the frame loop.
#include <CLI/CLI.hpp>

#include <thread>

#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Task.h"

namespace {

Engine::Task<void> Countdown(int seconds) {
    for (int i = seconds; i > 0; --i) {
        Engine::Debug::LogFormat("Star Agency starts in {0}...", i);
        co_await Engine::Delay(1.0);
    }
    Engine::Debug::Log("Star Agency: the runtime is up.");
    Engine::Application::Quit();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Star Agency"};
    bool fakeClock = false;
    int seconds = 3;
    app.add_flag("--fake-clock", fakeClock, "Advance time by 1/60 s per frame as fast as possible");
    app.add_option("--countdown", seconds, "Seconds of the start-up countdown")->check(CLI::Range(0, 60));
    CLI11_PARSE(app, argc, argv);

    std::unique_ptr<Engine::Runtime> runtime;
    if (fakeClock) runtime = std::make_unique<Engine::FakeTimeRuntime>();
    else runtime = std::make_unique<Engine::Runtime>();
    runtime->RunStartupHooks();

    Engine::Lifetime lifetime;
    Countdown(seconds).Forget(lifetime);
    while (!Engine::Application::IsQuitRequested()) {
        if (auto* fake = dynamic_cast<Engine::FakeTimeRuntime*>(runtime.get())) fake->Fake().Advance(1.0 / 60.0);
        else std::this_thread::sleep_for(std::chrono::milliseconds(16));
        runtime->Tick();
    }
    Engine::Application::NotifyQuit();
    return 0;
}
