// Short bot runs against the reference back end: the whole game played through its pages on a
// fake clock, with the end-of-run checks of the long runs (the records load back as the game
// left them, the back end's ledger holds the game's cash, one daily login a day, no unexpected
// error), also while the back end is killed and restarted and the device clock is moved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/bot/Bot.h"
#include "platform/runtime/Files.h"
#include "tests/support/TempDir.h"

namespace StarTest {
namespace {

Star::Bot::BotOptions ShortRun(const TempDir& dir) {
    Star::Bot::BotOptions options;
    options.days = 1;
    options.sessionsPerDay = 2;
    options.sessionMinutes = 2.5;
    options.videoSeconds = 2;
    options.interstitialSeconds = 1;
    options.dataDir = dir / "data";
    options.assetRoot = SourceDir() / "assets";
    options.backendProgram = BinaryDir() / "backend/star-backend";
    options.backendConfig = SourceDir() / "backend/dev-config.json";
    options.csvPath = dir / "run.csv";
    options.summaryPath = dir / "summary.md";
    options.soakChecks = true;
    return options;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BotRun, TwoSessionsPlayTheFirstLevelsAndTheirRecordsAndCashHold) {
    TempDir dir;
    const auto options = ShortRun(dir);
    const int code = Star::Bot::RunBot(options);
    const std::string summary = Engine::Files::ReadAll(options.summaryPath).value_or("");
    ASSERT_EQ(code, 0) << summary;
    for (const char* line : {"| first merge |", "| level 5 (investment tab) |", "| first withdrawal |",
                             "passed: the saved PlayerInfoData loads back as the game left it",
                             "passed: the back end's ledger holds the game's cash", "passed: no unexpected error in the log"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    const auto rows = Lines(options.csvPath);
    ASSERT_GE(rows.size(), 8u); // the header, a row a minute and one at each session's end
    EXPECT_EQ(rows[0].rfind("day,session,play_minutes,clock,best_level,", 0), 0u) << rows[0];
    EXPECT_EQ(rows.back().substr(0, 4), "1,2,");
}

TEST(BotRun, TheGameCarriesOnThroughBackEndOutagesAndClockChanges) {
    TempDir dir;
    auto options = ShortRun(dir);
    options.days = 4;
    options.sessionsPerDay = 1;
    options.backendKillsPerSession = 1;
    options.clockFaults = true;
    const int code = Star::Bot::RunBot(options);
    const std::string summary = Engine::Files::ReadAll(options.summaryPath).value_or("");
    ASSERT_EQ(code, 0) << summary;
    for (const char* line : {"back end killed on day 1", "device clock moved by -1 day(s) on day 2", "device clock moved by 7 day(s) on day 3",
                             "passed: the back end's ledger holds the game's cash",
                             "passed: the daily login task is claimed at most once a day",
                             "passed: no countdown shows a negative time after the device clock moved"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
}

} // namespace
} // namespace StarTest
