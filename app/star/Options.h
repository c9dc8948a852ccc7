#pragma once
// The game's command line (see README): what to show, where the player's data lives, the clock,
// the native SDK, the back end, and the automation flags.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/Application.h"

namespace Star::App {

struct StartTime {
    std::int64_t utcMilliseconds = 0;
    std::int32_t offsetSeconds = 0; // the local time zone the text named (0 for "Z" or none)
};

struct GameOptions {
    std::string scene = "Loading/Loading"; // the first scene: the loading page
    std::string assets; // the asset folder; empty: found as AssetRoot says
    std::string dataDir;
    bool offscreen = false;
    bool fakeClock = false;
    std::optional<StartTime> startTime;
    Engine::NativeSdkMode nativeSdk = Engine::NativeSdkMode::Simulator;
    std::string baseUrl;
    std::string caFile; // the back end's certificate authorities (PEM)
    std::string script;
    std::string screenshot;
    int frames = 0; // with --screenshot: after this many frames; 0 waits until the scene is idle
    int width = 0, height = 0; // 0: the window's default, or 720 x 1280 offscreen
    std::optional<int> seed; // the engine's random numbers start from it; unset: from the OS
};

// Reads the command line. Nothing when the process should end at once (help, or a bad flag,
// already printed), with `exitCode` set: 0 for help, 2 for a command line it cannot read.
std::optional<GameOptions> ParseCommandLine(int argc, const char* const* argv, int& exitCode);

// "2026-01-01T08:00:00Z", "2026-01-01T08:00:00+08:00", "2026-01-01 08:00" (UTC), with optional
// seconds and milliseconds; nothing for any other text.
std::optional<StartTime> ParseStartTime(std::string_view text);

// A duration forward in time: "+" and one or more numbers with a unit of d, h, m or s ("+1d",
// "+10m", "+1h30m", "+0.5s"), in milliseconds; nothing for any other text or one past 100 years.
std::optional<std::int64_t> ParseDuration(std::string_view text);

// Where the game's assets are: `--assets`, else the STAR_ASSET_ROOT variable, else beside the
// executable (its build folder's "assets", or "../share/star-agency/assets" of an installed
// one), else "assets" in the working folder. A candidate counts when it holds a "keyed" or a
// "resources" folder; `--assets` and the variable are taken as they are.
std::filesystem::path AssetRoot(const GameOptions& options, const std::filesystem::path& executable);

// Where a scene comes from: a scene file under some asset root's keyed folder
// ("tests/fixtures/assets/keyed/Game/Game.json": that root, key "Game/Game"), or a key of the
// default asset root ("Demo/Demo": no root).
struct SceneLocation {
    std::filesystem::path root; // empty: the asset database's default
    std::string key;
};
SceneLocation LocateScene(const std::string& argument);

} // namespace Star::App
