/*
 * Turns the command line into GameOptions and resolves the texts and paths that go with it.
 * ParseCommandLine lets CLI11 fill the fields, then converts the start time and the size itself,
 * because they need checks across options or several numbers. ParseStartTime and the size share
 * ReadInt, which is strict about length. AssetRoot and LocateScene look at the disk to turn an
 * argument into a folder or a scene key.
 */
#include "app/star/Options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace Star::App {
namespace {

// Exactly `digits` decimal digits at `at` (no sign).
bool ReadInt(std::string_view text, size_t at, size_t digits, int& out) {
    // The bounds and the zero length are tested before text[at] is read. from_chars would take a
    // minus sign, so it is refused here.
    if (at + digits > text.size() || digits == 0 || text[at] == '-') return false;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + digits, out);
    // from_chars stops at the first non-digit without an error, so "1x" read as two digits is
    // caught by where it ended.
    return error == std::errc() && end == text.data() + at + digits;
}

} // namespace

std::optional<StartTime> ParseStartTime(std::string_view text) {
    int year, month, day, hour, minute, second = 0, millisecond = 0;
    // The length test comes before the separators are indexed; "2026-01-01T08:00" has exactly 16
    // characters. Ranges are checked further down.
    if (!ReadInt(text, 0, 4, year) || text.size() < 16 || text[4] != '-' || !ReadInt(text, 5, 2, month) || text[7] != '-' ||
        !ReadInt(text, 8, 2, day) || (text[10] != 'T' && text[10] != ' ') || !ReadInt(text, 11, 2, hour) ||
        text[13] != ':' || !ReadInt(text, 14, 2, minute))
        return std::nullopt;
    size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!ReadInt(text, at + 1, 2, second)) return std::nullopt;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            // Exactly three digits, and only after seconds: ".5" is refused, ".500" is read.
            if (!ReadInt(text, at + 1, 3, millisecond)) return std::nullopt;
            at += 4;
        }
    }
    int offset = 0;
    // Whatever is left must be the zone and end the text: "Z", or a sign and "08:00", six
    // characters together.
    if (at < text.size()) {
        char sign = text[at];
        int offsetHours, offsetMinutes;
        if (sign == 'Z' && at + 1 == text.size()) {
        } else if ((sign == '+' || sign == '-') && at + 6 == text.size() && ReadInt(text, at + 1, 2, offsetHours) &&
                   text[at + 3] == ':' && ReadInt(text, at + 4, 2, offsetMinutes) && offsetHours < 24 && offsetMinutes < 60) {
            offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)), std::chrono::day(static_cast<unsigned>(day))};
    // Refuses dates such as 30 February, which the digit checks let through, and also hour 24 and
    // second 60.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    auto local = sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millisecond);
    // The local time less its offset is UTC: 08:00 with "+08:00" has the offset 28800 s and gives
    // 00:00 UTC.
    return StartTime{duration_cast<milliseconds>(local).count() - std::int64_t{offset} * 1000, offset};
}

std::optional<std::int64_t> ParseDuration(std::string_view text) {
    constexpr double kLongest = 100 * 365.25 * 86400 * 1000.0;
    if (text.size() < 3 || text.front() != '+') return std::nullopt;
    double total = 0;
    for (size_t at = 1; at < text.size();) {
        double amount = 0;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), amount);
        // A number that runs to the end of the text has no unit ("+1h30"); this must be known
        // before *end is read.
        if (error != std::errc() || text[at] == '-' || text[at] == '+' || end == text.data() + text.size()) return std::nullopt;
        static const std::map<char, double> units{{'d', 86400000.0}, {'h', 3600000.0}, {'m', 60000.0}, {'s', 1000.0}};
        auto unit = units.find(*end);
        // from_chars also reads "inf" and "nan", which would otherwise pass as amounts.
        if (unit == units.end() || !std::isfinite(amount)) return std::nullopt;
        // "+1h30m" adds 3600000 and then 1800000, 5400000 ms in all. Units may come in any order
        // and repeat.
        total += amount * unit->second;
        at = static_cast<size_t>(end - text.data()) + 1;
    }
    // Tested before rounding, so llround gets a value that fits; a sum that overflowed to infinity
    // ends here as well.
    if (total > kLongest) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(total));
}

std::filesystem::path AssetRoot(const GameOptions& options, const std::filesystem::path& executable) {
    namespace fs = std::filesystem;
    if (!options.assets.empty()) return options.assets;
    // A variable that is set but empty counts as unset.
    if (const char* variable = std::getenv("STAR_ASSET_ROOT"); variable && *variable) return variable;
    auto holdsAssets = [](const fs::path& folder) {
        std::error_code error;
        return fs::is_directory(folder / "keyed", error) || fs::is_directory(folder / "resources", error);
    };
    fs::path folder = executable.parent_path();
    // For /opt/bin/star these are /opt/bin/assets and /opt/share/star-agency/assets. An empty
    // executable path skips both.
    for (fs::path candidate : {folder / "assets", folder.parent_path() / "share/star-agency/assets"})
        if (!folder.empty() && holdsAssets(candidate)) return candidate.lexically_normal();
    return "assets";
}

SceneLocation LocateScene(const std::string& argument) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file(argument);
    if (!fs::is_regular_file(file, error)) return {{}, argument};
    fs::path absolute = fs::absolute(file, error).lexically_normal();
    // Climbs from the file's folder, so the nearest "keyed" wins; the loop ends at the file
    // system's root, which has no relative part.
    for (fs::path folder = absolute.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
        if (folder.filename() == "keyed") {
            std::string key = absolute.lexically_relative(folder).generic_string();
            // The key is the path up to the first '.' of the file name.
            size_t slash = key.rfind('/'), dot = key.find('.', slash == std::string::npos ? 0 : slash);
            // The search for the dot starts at the last slash, so dots in folder names stay:
            // "v1.2/Game.layout.json" gives "v1.2/Game".
            return {folder.parent_path(), key.substr(0, dot)};
        }
    return {{}, argument};
}

std::optional<GameOptions> ParseCommandLine(int argc, const char* const* argv, int& exitCode) {
    GameOptions options;
    CLI::App app{"Star Agency: run an agency of entertainment stars."};
    std::string startTime, size;
    const std::map<std::string, Engine::NativeSdkMode> sdkModes{{"none", Engine::NativeSdkMode::None},
                                                                {"simulator", Engine::NativeSdkMode::Simulator}};
    app.add_option("--scene", options.scene, "The scene to start: a key (Loading/Loading, the game's first scene) or a scene file under a keyed folder")
        ->capture_default_str();
    app.add_option("--assets", options.assets, "The asset folder (default: beside the executable)")->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", options.dataDir, "The private data folder (default: the user's data folder)");
    app.add_flag("--offscreen", options.offscreen, "No window: draw on a software surface (no display needed)");
    app.add_flag("--fake-clock", options.fakeClock, "Every frame advances time by 1/60 s, as fast as possible");
    app.add_option("--start-time", startTime, "With --fake-clock: the starting wall-clock time (ISO-8601)");
    app.add_option("--native-sdk", options.nativeSdk, "The native SDK: none or simulator")
        ->transform(CLI::CheckedTransformer(sdkModes, CLI::ignore_case))
        ->default_str("simulator");
    app.add_option("--base-url", options.baseUrl, "The back end's base URL");
    app.add_option("--ca-file", options.caFile, "A PEM file of the authorities that sign the back end's HTTPS certificate");
    app.add_option("--script", options.script, "Run the commands of a script file (on the fake clock)");
    auto* shot = app.add_option("--screenshot", options.screenshot, "Write a PNG of the screen once it is idle, then quit");
    // Positive numbers only, which keeps 0 free to mean that no count was given.
    app.add_option("--frames", options.frames, "With --screenshot: after this many frames instead")->needs(shot)->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "Start the game's random numbers from this number, so a run can be played again");
    app.add_option("--size", size, "The window's (or the offscreen surface's) size, WIDTHxHEIGHT");
    try {
        // Throws for help as well as for errors. The ValidationErrors thrown below are ParseErrors
        // too, so they reach the same handler.
        app.parse(argc, argv);
        // A script drives the UI as tests do, on the fake clock.
        if (!options.script.empty()) options.fakeClock = true;
        if (!startTime.empty()) {
            // Relies on --script having switched the fake clock on just above.
            if (!options.fakeClock) throw CLI::ValidationError("--start-time", "needs --fake-clock (or --script)");
            options.startTime = ParseStartTime(startTime);
            if (!options.startTime) throw CLI::ValidationError("--start-time", "not an ISO-8601 time: " + startTime);
        }
        if (!size.empty()) {
            size_t x = size.find('x');
            int w = 0, h = 0;
            // "720x1280" splits at 3 into 720 and 1280. A missing side is zero digits long and a
            // second "x" is no digit, so ReadInt refuses both.
            if (x == std::string::npos || !ReadInt(size, 0, x, w) || !ReadInt(size, x + 1, size.size() - x - 1, h) || w < 1 ||
                h < 1 || w > 8192 || h > 8192)
                throw CLI::ValidationError("--size", "not WIDTHxHEIGHT: " + size);
            options.width = w;
            options.height = h;
        }
    } catch (const CLI::ParseError& error) {
        // Help answers 0; whatever the command line got wrong is an unreadable input.
        exitCode = app.exit(error) == 0 ? 0 : 2;
        return std::nullopt;
    }
    return options;
}

} // namespace Star::App
