/*
 * Turns the command line into a BotCommand: which of three modes to run, and the options for it.
 * The modes are subcommands that share one set of options bound to the same variables, and each
 * adds its own. After parsing, the start time is converted, the data folder made absolute and the
 * paths left out are filled in. Errors from parsing and from the start time leave through the same
 * catch, which prints them and sets the exit code.
 */
#include "app/bot/BotCommandLine.h"

#include <CLI/CLI.hpp>

#include "app/star/Options.h"

namespace Star::Bot {
namespace {

namespace fs = std::filesystem;

// The build's layout: build/*/app/star-bot beside build/*/app/assets (a link to the repository's
// assets) and build/*/backend/star-backend; the development configuration in the repository.
void FillDefaults(BotOptions& options, const fs::path& executable) {
    // For /r/build/x/app/star-bot this is /r/build/x/app, and the back end is sought at
    // /r/build/x/backend/star-backend.
    const fs::path folder = executable.parent_path();
    // The asset folder has to be settled first, because the configuration's default path is
    // derived from it.
    if (options.assetRoot.empty()) {
        App::GameOptions game;
        options.assetRoot = App::AssetRoot(game, executable);
    }
    if (options.backendProgram.empty()) options.backendProgram = folder.parent_path() / "backend/star-backend";
    if (options.backendConfig.empty()) {
        std::error_code error;
        // canonical follows the link, so /r/build/x/app/assets becomes /r/assets and its parent is
        // the repository. Without resolving it, the parent would be the build's app folder. The
        // error code form returns an empty path instead of throwing.
        const fs::path repository = fs::canonical(options.assetRoot, error).parent_path();
        options.backendConfig = repository / "backend/dev-config.json";
    }
}

} // namespace

std::optional<BotCommand> ParseBotCommandLine(int argc, const char* const* argv, const fs::path& executable, int& exitCode) {
    BotCommand command;
    BotOptions& o = command.options;
    CLI::App app{"star-bot: plays Star Agency headless on a fake clock against the reference back end."};
    std::string startTime = "2026-03-02T08:00:00+08:00";
    std::string dataDir;
    std::int64_t startMs = 0;
    // Binds the same variables for each subcommand, which works because at most one of them is
    // accepted per command line. The variables must outlive the parse, as CLI11 writes to them
    // through references.
    auto shared = [&](CLI::App& sub) {
        sub.add_option("--data-dir", dataDir, "The game's data folder (the back end's database goes under it)")->required();
        sub.add_option("--assets", o.assetRoot, "The asset folder (default: beside the executable)");
        sub.add_option("--backend", o.backendProgram, "star-backend (default: the build's)");
        sub.add_option("--backend-config", o.backendConfig, "Its configuration (default: backend/dev-config.json)");
        sub.add_option("--start-time", startTime, "The first session's start (ISO-8601 with its time zone)")->capture_default_str();
        sub.add_option("--session-minutes", o.sessionMinutes, "Minutes of play per session")->capture_default_str();
        sub.add_option("--seed", o.seed, "Seed of the run's own random choices (faults)")->capture_default_str();
        sub.add_option("--video-seconds", o.videoSeconds, "Length of a rewarded video")->capture_default_str();
        // The leading "!" makes the flag store false when it is given, so "--no-videos" clears
        // policy.videos.
        sub.add_flag("!--no-videos", o.policy.videos, "Decline every video");
        sub.add_flag("!--no-withdraw", o.policy.withdraw, "Never withdraw");
        sub.add_flag("!--no-films", o.policy.films, "Never shoot films");
        sub.add_flag("!--no-invest", o.policy.invest, "Never invest");
        sub.add_flag("!--no-train", o.policy.train, "Never train");
    };
    app.require_subcommand(0, 1);
    CLI::App* play = app.add_subcommand("play", "Days of sessions with breaks between them (the default)");
    shared(*play);
    play->add_option("--days", o.days, "Days played")->capture_default_str()->check(CLI::PositiveNumber);
    play->add_option("--sessions", o.sessionsPerDay, "Sessions a day")->capture_default_str()->check(CLI::PositiveNumber);
    play->add_option("--csv", o.csvPath, "The CSV of the run (a row a minute of play)");
    play->add_option("--summary", o.summaryPath, "The summary (markdown; default: standard output)");
    play->add_option("--trace", o.tracePath, "Every decision the bot made, one a line");
    play->add_option("--backend-kills", o.backendKillsPerSession, "Kill and restart the back end this often per session");
    play->add_flag("--clock-faults", o.clockFaults, "Day 2: the device clock back a day; day 3: forward a week; day 4: set right");
    play->add_flag("--checks", o.soakChecks, "The end-of-run checks: records, ledger, daily rewards, log");
    CLI::App* kill = app.add_subcommand("kill", "Sessions killed with SIGKILL at random moments, their files checked");
    shared(*kill);
    kill->add_option("--times", command.kills, "How many kills")->capture_default_str()->check(CLI::PositiveNumber);
    CLI::App* session = app.add_subcommand("session", "One journaled session (started by the kill run)");
    shared(*session);
    session->add_option("--base-url", command.baseUrl)->required();
    session->add_option("--clock-file", command.clockFile)->required();
    session->add_option("--journal", command.journal)->required();
    // Used by the kill run to give each child its own moment in milliseconds.
    session->add_option("--start-ms", startMs)->required();
    try {
        app.parse(argc, argv);
        if (*kill) command.kind = BotCommand::Kind::Kill;
        else if (*session) command.kind = BotCommand::Kind::Session;
        else if (!*play) throw CLI::CallForHelp();
        const auto start = App::ParseStartTime(startTime);
        // ValidationError is a ParseError, so a bad time is reported like a bad flag, by the catch
        // below.
        if (!start) throw CLI::ValidationError("--start-time", "not an ISO-8601 time: " + startTime);
        // A given --start-ms replaces only the moment; the offset still comes from --start-time.
        o.startUtcMs = startMs > 0 ? startMs : start->utcMilliseconds;
        o.offsetSeconds = start->offsetSeconds;
        // The kill run hands this path on to its child processes, so it is fixed here against the
        // current folder.
        o.dataDir = fs::absolute(dataDir);
        FillDefaults(o, executable);
    } catch (const CLI::ParseError& error) {
        // exit prints the help or the error and returns 0 for help; its various other codes all
        // become 2.
        exitCode = app.exit(error) == 0 ? 0 : 2;
        return std::nullopt;
    }
    return command;
}

} // namespace Star::Bot
