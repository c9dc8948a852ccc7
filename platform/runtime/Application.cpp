/*
 * Answers the application's facts and passes on its notices from one state object per engine,
 * looked up through the current Runtime at each use, so another current engine means other
 * answers. The start-up hooks are the exception: their list belongs to the process, because static
 * registrars fill it before main. Notices record their flag before telling subscribers, while Quit
 * just raises a flag for the shell to read. Nothing here takes a lock.
 */
#include "platform/runtime/Application.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"

#ifndef STAR_GAME_VERSION
#define STAR_GAME_VERSION "1.0.0"
#endif

extern char** environ;

namespace Engine {
namespace {

struct StartupHook {
    std::string name;
    std::function<void()> hook;
    int order;
};

// Built on first use, so a registrar in another source file can add its hook whatever order the
// static initializers run in.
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

    std::string dataPath;
    // True once the folder in dataPath was created; a new path clears it.
    bool dataPathReady = false;
#ifdef __ANDROID__
    RuntimePlatform platform = RuntimePlatform::Android;
#else
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
#endif
    NativeSdkMode nativeSdkMode = NativeSdkMode::None;
    std::string version = STAR_GAME_VERSION;
    std::string engineVersion = "1.0.0";
    std::string identifier = "com.star.agency";
    Application::UrlLauncher urlLauncher;
};

ApplicationState& State() { return Runtime::Current().Service<ApplicationState>(); }

std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. HOME must be absolute too, or the user database is
    // asked instead; with no home at all the folder is relative to the working directory.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/star-agency";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') return "star-agency-data";
    return std::string(home) + "/.local/share/star-agency";
}

bool IsWebUrl(const std::string& url) {
    auto lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool web = lower.starts_with("http://") || lower.starts_with("https://");
    bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    return web && clean;
}

// Runs `xdg-open URL` directly (no shell sees the URL) and reaps it when it ends.
bool LaunchBrowser(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from `result`, not
    // errno. Zero means the program was started, not that a page opened.
    int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        Debug::LogError("OpenURL could not start xdg-open: " + std::string(std::strerror(result)));
        return false;
    }
    // Waiting on a detached thread keeps the caller from blocking until the launcher ends, and
    // without the wait the ended child would stay a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

bool Application::RegisterStartupHook(std::string name, std::function<void()> hook, int order) {
    Hooks().push_back({std::move(name), std::move(hook), order});
    // The constant result lets a namespace-scope variable be initialized by the call, which is
    // what runs the registration.
    return true;
}

void Application::RunStartupHooks() {
    // Works on a copy, so a hook that registers another cannot disturb this loop; the newcomer is
    // not part of this run. An order of -1000 goes before the default 0, and the stable sort keeps
    // equal orders as registered.
    auto hooks = Hooks();
    std::stable_sort(hooks.begin(), hooks.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& h : hooks) {
        try {
            h.hook();
        } catch (const std::exception& e) {
            // A failed hook does not stop the ones after it.
            Debug::LogError("Start-up hook " + h.name + " failed: " + e.what());
        }
    }
}

Subscription Application::OnPause(Observer<bool> onPause) { return State().pause.Subscribe(std::move(onPause)); }
Subscription Application::OnFocus(Observer<bool> onFocus) { return State().focus.Subscribe(std::move(onFocus)); }
Subscription Application::OnQuit(Observer<Unit> onQuit) { return State().quit.Subscribe(std::move(onQuit)); }

void Application::NotifyPause(bool paused) {
    auto& state = State();
    // Set first, so a subscriber asking IsPaused sees the new value. Repeated notices with the
    // same value are still delivered.
    state.paused = paused;
    state.pause.OnNext(paused);
}

void Application::NotifyFocus(bool focused) { State().focus.OnNext(focused); }

void Application::NotifyQuit() {
    auto& state = State();
    if (state.quitting) return;
    // Set before delivery, so a subscriber that calls NotifyQuit again returns at once.
    state.quitting = true;
    state.quit.OnNext(Unit{});
}

bool Application::IsPaused() { return State().paused; }
bool Application::IsQuitting() { return State().quitting; }
// Sends no notice and leaves IsQuitting unchanged; NotifyQuit does both.
void Application::Quit() { State().quitRequested = true; }
bool Application::IsQuitRequested() { return State().quitRequested; }

} // namespace Engine

namespace Engine {

std::string Application::persistentDataPath() {
    auto& state = State();
    if (state.dataPath.empty()) state.dataPath = DefaultDataPath();
    if (!state.dataPathReady) {
        // After a failure the flag stays false, so the next call tries and logs again; the path is
        // returned either way.
        state.dataPathReady = Files::CreateDirectories(state.dataPath);
        if (!state.dataPathReady) Debug::LogError("Cannot create the data folder " + state.dataPath);
    }
    return state.dataPath;
}

void Application::SetPersistentDataPath(std::string folder) {
    auto& state = State();
    // An empty folder brings the default back at the next persistentDataPath call.
    state.dataPath = std::move(folder);
    state.dataPathReady = false;
}

RuntimePlatform Application::platform() { return State().platform; }
bool Application::isMobilePlatform() { return platform() == RuntimePlatform::Android; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }
NativeSdkMode Application::nativeSdkMode() { return State().nativeSdkMode; }
void Application::SetNativeSdkMode(NativeSdkMode mode) { State().nativeSdkMode = mode; }

std::string Application::version() { return State().version; }
std::string Application::engineVersion() { return State().engineVersion; }
std::string Application::identifier() { return State().identifier; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
void Application::SetEngineVersion(std::string version) { State().engineVersion = std::move(version); }
void Application::SetIdentifier(std::string identifier) { State().identifier = std::move(identifier); }

bool Application::OpenURL(const std::string& url) {
    // Checked before the launcher is chosen, so a replaced launcher gets only addresses that
    // passed.
    if (!IsWebUrl(url)) {
        Debug::LogWarning("OpenURL refused an address that is not http or https: " + url);
        return false;
    }
    auto& launcher = State().urlLauncher;
    return launcher ? launcher(url) : LaunchBrowser(url);
}

void Application::SetUrlLauncher(UrlLauncher launcher) { State().urlLauncher = std::move(launcher); }

} // namespace Engine
