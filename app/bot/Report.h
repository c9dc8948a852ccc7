#pragma once
// What a bot run writes: a CSV row per sample (every simulated minute of play and at the end
// of each session), the milestones as they are reached, and a summary of the whole run.
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/bot/Policy.h"
#include "platform/runtime/Log.h"

namespace Star::Bot {

// Where a moment of the run lies: the day (from 1), the session of the day (from 1), minutes of
// play since the run began, and the wall clock as local text.
struct RunMoment {
    int day = 1;
    int session = 1;
    double playMinutes = 0;
    std::string clock;
};

// The state of the game a row records.
struct Sample {
    std::int32_t bestLevel = 0;
    std::string money;       // decimal
    double moneyValue = 0;   // the same as a double, for plots
    std::int32_t cashFen = 0;
    std::int64_t fans = 0;   // sum over the unlocked levels, in 万
    std::int32_t recruitsLeft = 0;
    std::int32_t investments = 0;
    std::int32_t filmsDone = 0;
    // Minutes of the current income until the cheapest thing left to buy (a training step or
    // the next investment) is affordable: 0 when one is now, -1 when nothing is left to buy.
    double waitMinutes = -1;
    double incomePerSecond = 0;
};

// Reads the sample from the running game's records.
Sample TakeSample();
// Resident memory of this process, in MiB.
double ResidentMiB();

// Counts the log lines of a run by level and keeps the distinct warnings and errors.
class LogTally final : public Engine::ILogSink {
public:
    void Write(Engine::LogType type, std::string_view message) override;
    std::map<std::string, int> Errors() const;
    std::map<std::string, int> Warnings() const;
    std::int64_t Count(Engine::LogType type) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> errors_, warnings_;
    std::int64_t counts_[3] = {0, 0, 0};
};

class Report {
public:
    // Writes the CSV header at once; an empty path writes no CSV.
    explicit Report(const std::string& csvPath);

    void Row(const RunMoment& at, const Sample& sample, const Tally& tally);
    // Notes a milestone the first time it is named.
    void Milestone(const std::string& name, const RunMoment& at);
    // A check of the run (soak and fault runs), kept for the summary.
    void Check(const std::string& what, bool passed, const std::string& detail = "");
    void Note(const std::string& line) { notes_.push_back(line); }
    bool AllChecksPassed() const { return failedChecks_ == 0; }

    // Markdown: the milestones, each day's figures, the pacing, the checks, speed and memory.
    std::string Summary(const Tally& tally, const LogTally& log, double wallSeconds) const;

private:
    struct DayFigures {
        std::int64_t cashStart = -1;  // cash + withdrawn at the day's first row
        std::int64_t cashEnd = 0;
        std::int64_t videosStart = -1, videosEnd = 0;
        std::int32_t levelEnd = 0;
        std::string moneyEnd;
        double maxWait = 0;
        int rows = 0, waitingRows = 0; // rows whose wait is over 5 minutes
    };

    std::ofstream csv_;
    std::vector<std::pair<std::string, RunMoment>> milestones_;
    std::set<std::string> named_;
    std::map<int, DayFigures> days_;
    std::vector<std::string> checks_;
    std::vector<std::string> notes_;
    int failedChecks_ = 0;
    double playMinutes_ = 0;
    double firstRss_ = 0, hourRss_ = 0, lastRss_ = 0, maxRss_ = 0;
};

} // namespace Star::Bot
