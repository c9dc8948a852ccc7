#pragma once
// Application-wide hooks and notices: start-up hooks that run before the first scene loads,
// pause and focus notices from the platform, and the quit request.
#include <functional>
#include <string>

#include "platform/runtime/Observable.h"

namespace Engine {

class Application {
public:
    // Registers a hook to run once when the application starts, before its first scene loads.
    // Hooks run by `order`, then registration order. Usually called from a static registrar.
    static bool RegisterStartupHook(std::string name, std::function<void()> hook, int order = 0);
    // Runs every registered hook; Runtime::RunStartupHooks calls it once per engine.
    static void RunStartupHooks();

    // The platform's notices, delivered on the main thread.
    static Subscription OnPause(Observer<bool> onPause);
    static Subscription OnFocus(Observer<bool> onFocus);
    static Subscription OnQuit(Observer<Unit> onQuit);
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    // Delivers the quit notice once and marks the application as quitting.
    static void NotifyQuit();

    static bool IsPaused();
    static bool IsQuitting();
    // Asks the shell to end the main loop after this frame.
    static void Quit();
    static bool IsQuitRequested();
};

} // namespace Engine
