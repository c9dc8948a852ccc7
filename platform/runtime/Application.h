#pragma once
// Application-wide hooks and notices: start-up hooks that run before the first scene loads,
// pause and focus notices from the platform, and the quit request; and the application's facts:
// its private data folder, platform identity, version texts and the URL opener.
#include <functional>
#include <string>

#include "platform/runtime/Observable.h"

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, Android };
// How the native SDK is reached: not at all (plain desktop, tests), the in-process desktop
// simulator, or JNI on Android.
enum class NativeSdkMode { None, Simulator, Jni };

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

    // The private data folder: `$XDG_DATA_HOME/star-agency` or `~/.local/share/star-agency`
    // unless set, created with mode 0700 on first use.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string folder);

    static RuntimePlatform platform();
    static bool isMobilePlatform();
    static void SetPlatform(RuntimePlatform platform);
    static NativeSdkMode nativeSdkMode();
    static void SetNativeSdkMode(NativeSdkMode mode);

    // The game's version text (from the build), the engine's, and the application identifier.
    static std::string version();
    static std::string engineVersion();
    static std::string identifier();
    static void SetVersion(std::string version);
    static void SetEngineVersion(std::string version);
    static void SetIdentifier(std::string identifier);

    // Opens an http or https URL in the browser; anything else is logged and refused. Answers
    // whether the launcher took the URL.
    static bool OpenURL(const std::string& url);
    // Replaces the launcher (tests record the call instead of starting a browser); an empty
    // function restores the default, which runs `xdg-open URL` without a shell.
    using UrlLauncher = std::function<bool(const std::string& url)>;
    static void SetUrlLauncher(UrlLauncher launcher);
};

} // namespace Engine
