#pragma once
// A bot run: days of sessions with breaks between them (the game closed and opened again, so the
// away-time rules apply), the policy playing each session, a CSV row a minute, the milestones,
// and a summary; optionally with faults (the back end killed and restarted, the device clock
// moved) and the end-of-run checks of a soak (the saved records load back equal to the game's
// state, the back end's ledger equals the game's cash, no unexpected error in the log).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot/Policy.h"

namespace Star::Bot {

struct BotOptions {
    int days = 1;
    int sessionsPerDay = 3;
    double sessionMinutes = 20;
    // The first session's start; later sessions of a day are spread until `dayEndHour`.
    std::int64_t startUtcMs = 1772409600000; // 2026-03-02T08:00:00+08:00
    std::int32_t offsetSeconds = 8 * 3600;
    double dayEndHour = 22;
    // A decision every so many seconds of play (a player's pace of taps).
    double thinkSeconds = 0.5;
    PolicyOptions policy;
    // The simulator's video and interstitial lengths.
    double videoSeconds = 30;
    double interstitialSeconds = 5;

    std::filesystem::path dataDir;   // the game's data; the back end's under it
    std::filesystem::path assetRoot;
    std::filesystem::path backendProgram;
    std::filesystem::path backendConfig;
    std::string csvPath;
    std::string summaryPath;
    std::string tracePath;  // every decision, with the moment it was made
    unsigned seed = 1;

    // Faults and checks.
    int backendKillsPerSession = 0;  // killed at random moments, restarted 5 to 60 s of play later
    bool clockFaults = false;        // day 2: the device clock back a day; day 3: forward a week
    bool soakChecks = false;         // the end-of-run checks
};

// Plays the run; 0 when it ran (and, with checks, every check passed), 1 otherwise.
int RunBot(const BotOptions& options);

// The SIGKILL run: `times` sessions of this program (`self`, in its session mode) on one data
// folder and one back end, each killed at a random moment; after each, every file the game
// writes must hold its last or its next-to-last complete write (never a torn or older one), and
// the next session must load the records without setting any aside.
int RunKillRun(const BotOptions& options, const std::filesystem::path& self, int times);

// One session for the SIGKILL run, against a back end it does not own (`baseUrl`, its clock
// file), journaling every file write just before it replaces the file.
int RunJournaledSession(const BotOptions& options, const std::string& baseUrl, const std::filesystem::path& clockFile,
                        const std::filesystem::path& journal);

} // namespace Star::Bot
