#include "platform/runtime/Application.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/Log.h"

namespace Engine {
namespace {

struct StartupHook {
    std::string name;
    std::function<void()> hook;
    int order;
};

std::vector<StartupHook>& Hooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}

// Per-engine state of the notices, so each test's engine starts fresh.
struct ApplicationState {
    Subject<bool> pause;
    Subject<bool> focus;
    Subject<Unit> quit;
    bool paused = false;
    bool quitting = false;
    bool quitRequested = false;
};

ApplicationState& State() { return Runtime::Current().Service<ApplicationState>(); }

} // namespace

bool Application::RegisterStartupHook(std::string name, std::function<void()> hook, int order) {
    Hooks().push_back({std::move(name), std::move(hook), order});
    return true;
}

void Application::RunStartupHooks() {
    auto hooks = Hooks();
    std::stable_sort(hooks.begin(), hooks.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& h : hooks) {
        try {
            h.hook();
        } catch (const std::exception& e) {
            Debug::LogError("Start-up hook " + h.name + " failed: " + e.what());
        }
    }
}

Subscription Application::OnPause(Observer<bool> onPause) { return State().pause.Subscribe(std::move(onPause)); }
Subscription Application::OnFocus(Observer<bool> onFocus) { return State().focus.Subscribe(std::move(onFocus)); }
Subscription Application::OnQuit(Observer<Unit> onQuit) { return State().quit.Subscribe(std::move(onQuit)); }

void Application::NotifyPause(bool paused) {
    auto& state = State();
    state.paused = paused;
    state.pause.OnNext(paused);
}

void Application::NotifyFocus(bool focused) { State().focus.OnNext(focused); }

void Application::NotifyQuit() {
    auto& state = State();
    if (state.quitting) return;
    state.quitting = true;
    state.quit.OnNext(Unit{});
}

bool Application::IsPaused() { return State().paused; }
bool Application::IsQuitting() { return State().quitting; }
void Application::Quit() { State().quitRequested = true; }
bool Application::IsQuitRequested() { return State().quitRequested; }

} // namespace Engine
