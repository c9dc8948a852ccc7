/*
 * Plays a whole bot run in one process and judges it at the end. Play starts the back end, then
 * calls PlaySession for each planned start; every session builds a new Session and Policy, while
 * the tally, true time, clock skew and play time carry over in Run's members. Within a session,
 * one loop interleaves decisions, CSV rows, back end outages and the clock move, all timed by
 * seconds of play. The last session's records, uid and cash are kept for EndChecks, which compares
 * them with a fresh load and with the back end's ledger.
 */
#include "app/bot/Bot.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "app/bot/BackEnd.h"
#include "app/bot/Report.h"
#include "app/bot/Session.h"
#include "game/data/EconomyData.h"
#include "game/data/InvestData.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerData.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/WithdrawData.h"
#include "platform/json/Json.h"
#include "platform/native/NativeSimulatorSettings.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/ui/UiDriver.h"

namespace Star::Bot {
namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kDayMs = 86'400'000;

// Adds the offset first and then formats as UTC, so the time zone of the host has no effect:
// 1772409600000 with 28800 gives 2026-03-02T08:00:00.
std::string LocalClock(std::int64_t utcMs, std::int32_t offsetSeconds) {
    const std::time_t local = static_cast<std::time_t>(utcMs / 1000 + offsetSeconds);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// Has to run before the first session, since it also creates the data folder that holds the
// settings file.
void WriteSimulatorSettings(const BotOptions& options) {
    Engine::Files::CreateDirectories(options.dataDir.string());
    std::ostringstream json;
    json << R"({"videoSeconds": )" << options.videoSeconds << R"(, "interstitialSeconds": )" << options.interstitialSeconds << "}";
    Engine::Files::WriteAtomic((options.dataDir / Engine::kNativeSimulatorSettingsFile).string(), json.str());
}

// The save text of every record the game keeps, by class.
std::map<std::string, std::string> RecordTexts() {
    auto* storage = Data::LocalStorage::Instance();
    return {
        {"PlayerData", Data::LocalStorage::PlayerData().CreateSaveString()},
        {"PlayerInfoData", storage->PlayerInfoData().CreateSaveString()},
        {"InvestData", storage->InvestData().CreateSaveString()},
        {"EconomyData", storage->EconomyData().CreateSaveString()},
        {"WithdrawData", storage->WithdrawData().CreateSaveString()},
    };
}

// The withdrawal amounts the back end's configuration offers (fen); the policy's own when the
// file names none.
std::vector<std::int32_t> WithdrawalAmounts(const fs::path& config, std::vector<std::int32_t> fallback) {
    const auto text = Engine::Files::ReadAll(config.string());
    const auto json = text ? Engine::ParseJson(*text) : std::nullopt;
    // A file that is absent, does not parse or has no "withdraw" gives the fallback, as does a
    // list without one positive amount.
    if (!json || !json->is_object() || !json->contains("withdraw")) return fallback;
    std::vector<std::int32_t> amounts;
    for (const auto& option : json->at("withdraw").value("options", Engine::Json::array()))
        if (option.is_object() && option.value("amount", 0) > 0) amounts.push_back(option.value("amount", 0));
    return amounts.empty() ? fallback : amounts;
}

// Countdown labels (the training rows' payouts, the films' shootings) showing a negative time.
int NegativeCountdowns(Engine::UiDriver& driver) {
    int negative = 0;
    std::istringstream lines(driver.ListElements());
    for (std::string line; std::getline(lines, line);) {
        // path, active, interactable, "text" (tab-separated)
        if (line.find("countDown_txtpro\t") == std::string::npos && line.find("ShootTime_txtpro\t") == std::string::npos) continue;
        // The search for a minus starts at the quoted text, so a hyphen in the element's path does
        // not count: "-00:05" counts, "00:05" does not.
        const auto quote = line.find('"');
        if (quote != std::string::npos && line.find('-', quote) != std::string::npos) ++negative;
    }
    return negative;
}

// Lines that a fault run provokes on purpose: the back end away, requests refused or retried.
bool ExpectedInFaultRun(const std::string& line) {
    // Plain, case-sensitive substrings, hence both spellings of some words. EndChecks drops each
    // error line that matches, so a wider fragment here hides more errors from a fault run's log
    // check.
    for (const char* fragment : {"Request timeout", "Couldn't connect", "Connection refused", "connect", "重试", "network", "Network",
                                 "AddCash", "login", "Login", "server", "Server"})
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

class Run {
public:
    // options_ is a reference, so the caller's options must outlive the run. policy_ is a copy,
    // because its withdrawal amounts are replaced by those of the back end's configuration.
    explicit Run(const BotOptions& options)
        : options_(options), policy_(options.policy), rng_(options.seed), report_(options.csvPath),
          backend_({options.backendProgram, options.backendConfig, options.dataDir / "backend", {}}) {
        if (!options.tracePath.empty()) trace_.open(options.tracePath, std::ios::trunc);
        policy_.knownOptionsFen = WithdrawalAmounts(options.backendConfig, policy_.knownOptionsFen);
    }

    int Play();

private:
    void PlaySession(int day, int number, std::int64_t startMs);
    void Observe(const RunMoment& at);
    RunMoment Moment(Session& session, int day, int number) const;
    void EndChecks();

    const BotOptions& options_;
    PolicyOptions policy_;
    std::mt19937 rng_;
    Report report_;
    Tally tally_;
    // Shared with the log as a sink while the run plays; Play still reads it for the summary after
    // the sink is removed.
    std::shared_ptr<LogTally> log_ = std::make_shared<LogTally>();
    BackEnd backend_;
    std::ofstream trace_;
    // The real time and the device clock's error are kept apart: the back end is started by the
    // former, while clock faults change only the latter.
    std::int64_t trueMs_ = 0;
    std::int64_t skewMs_ = 0;
    double playSecondsBefore_ = 0;
    std::map<std::string, std::string> lastState_;
    std::int32_t uid_ = 0;
    std::int32_t cash_ = 0;
    int daysPlayed_ = 0;
    int negativeCountdowns_ = 0;
    bool failed_ = false;
};

RunMoment Run::Moment(Session& session, int day, int number) const {
    return RunMoment{day, number, (playSecondsBefore_ + session.PlaySeconds()) / 60.0,
                     LocalClock(session.Runtime().Fake().UtcNowMilliseconds(), options_.offsetSeconds)};
}

void Run::Observe(const RunMoment& at) {
    const std::int32_t best = Data::LocalStorage::Instance()->PlayerInfoData().GetMaxPetLevel();
    if (tally_.merges > 0) report_.Milestone("first merge", at);
    // Goes through all the levels up to the best one on each call, so a pet that rises from 3 to 6
    // between two calls still reports 4 and 5.
    for (int level = 2; level <= best; ++level) {
        std::string name = "level " + std::to_string(level);
        if (level == 5) name += " (investment tab)";
        if (level == 8) name += " (film tab)";
        report_.Milestone(name, at);
    }
    if (!Data::LocalStorage::Instance()->InvestData().BufferList().empty()) report_.Milestone("first investment", at);
    if (Data::LocalStorage::Instance()->EconomyData().TotalCount() > 0) report_.Milestone("first film completed", at);
    if (tally_.withdrawals > 0) report_.Milestone("first withdrawal", at);
}

void Run::PlaySession(int day, int number, std::int64_t startMs) {
    // Time never runs backwards between sessions: when the previous one ended after this planned
    // start, this one begins where that one ended.
    trueMs_ = std::max(trueMs_, startMs);
    if (options_.clockFaults && day == 4 && number == 1) skewMs_ = 0; // the player sets the clock right
    Session session({trueMs_, skewMs_, options_.offsetSeconds, options_.dataDir, options_.assetRoot, backend_.BaseUrl()},
                    [this](std::int64_t seconds) { backend_.SetClock(seconds); });
    // failed_ ends both loops in Play, skips the end checks and makes the run return 1.
    if (!session.Start()) {
        report_.Check("day " + std::to_string(day) + " session " + std::to_string(number) + " reaches the main page", false);
        failed_ = true;
        return;
    }
    Policy policy(policy_, session.Driver(), tally_);
    const double length = options_.sessionMinutes * 60;
    // Faults of this session, by the second of play they happen at.
    std::vector<std::pair<double, double>> outages; // (kill at, restart at)
    // Stopping 90 s before the end leaves room for the longest outage: in a 1200 s session the
    // last kill comes by 1110 s and its restart by 1170 s. The floor of 31 keeps the range valid
    // for short sessions.
    std::uniform_real_distribution<double> when(30, std::max(31.0, length - 90));
    std::uniform_real_distribution<double> outage(5, 60);
    for (int i = 0; i < options_.backendKillsPerSession; ++i) {
        const double at = when(rng_);
        outages.emplace_back(at, at + outage(rng_));
    }
    // The loop handles one outage at a time, in order of kill time. When two overlap, the second
    // kill waits for the first restart: with (100, 150) and (120, 130), the back end returns at
    // 150, is killed on the next frame and restarted on the one after.
    std::sort(outages.begin(), outages.end());
    std::optional<double> clockMove;
    std::int64_t clockDelta = 0;
    // The move comes after 300 s of play, or halfway through a session shorter than ten minutes.
    // The comma makes both assignments depend on the condition.
    if (options_.clockFaults && number == 1 && (day == 2 || day == 3)) clockMove = std::min(300.0, length / 2), clockDelta = day == 2 ? -kDayMs : 7 * kDayMs;

    // The tally spans the run, so only the growth since these starting counts is added: 12 videos
    // before the session and 3 shown during it make 15, however often the loop recomputes it.
    const std::int64_t videos0 = session.VideosShown(), interstitials0 = session.InterstitialsShown();
    const std::int64_t videosBefore = tally_.videos, interstitialsBefore = tally_.interstitials;
    // nextRow starts at 0, so the first pass writes a row at once; the first decision waits one
    // thinking pause.
    double nextDecision = session.PlaySeconds() + options_.thinkSeconds, nextRow = 0;
    std::size_t nextOutage = 0;
    bool down = false;
    while (session.PlaySeconds() < length) {
        const double now = session.PlaySeconds();
        if (now >= nextDecision) {
            const std::string done = policy.Act(now);
            if (trace_.is_open() && !done.empty())
                trace_ << day << ' ' << number << ' ' << static_cast<int>(now) << "s " << done << '\n';
            nextDecision = now + options_.thinkSeconds;
        }
        // Brought up to date before the row below, which writes the tally out.
        tally_.videos = videosBefore + session.VideosShown() - videos0;
        tally_.interstitials = interstitialsBefore + session.InterstitialsShown() - interstitials0;
        if (now >= nextRow) {
            const RunMoment at = Moment(session, day, number);
            Observe(at);
            report_.Row(at, TakeSample(), tally_);
            // Adds up sightings, not labels: one that stays negative over three rows counts three
            // times.
            if (options_.clockFaults) negativeCountdowns_ += NegativeCountdowns(session.Driver());
            nextRow = now + 60;
        }
        if (nextOutage < outages.size()) {
            const auto [killAt, restartAt] = outages[nextOutage];
            if (!down && now >= killAt) {
                backend_.Kill();
                down = true;
                report_.Note("back end killed on day " + std::to_string(day) + ", session " + std::to_string(number) + " at " +
                             std::to_string(static_cast<int>(now)) + " s");
            } else if (down && now >= restartAt) {
                // Restarted at the true time, so a moved device clock does not reach the service.
                // nextOutage advances only here, since the kill and the restart belong to the same
                // pair.
                backend_.Start(session.TrueUtcMs() / 1000);
                down = false;
                ++nextOutage;
            }
        }
        if (clockMove && now >= *clockMove) {
            session.MoveDeviceClock(clockDelta);
            report_.Note("device clock moved by " + std::to_string(clockDelta / kDayMs) + " day(s) on day " + std::to_string(day));
            clockMove.reset();
        }
        session.Frame();
    }
    // A short session can end within an outage: at 60 s of length, a kill at 30 s may have its
    // restart due at 90 s. The settling below, the next session and the ledger check need the
    // service running.
    if (down) backend_.Start(session.TrueUtcMs() / 1000);
    // Whatever the game still asked of the back end settles before the game is closed.
    session.Run(3);
    // A closing row, so play since the last minute's row is recorded too.
    const RunMoment at = Moment(session, day, number);
    Observe(at);
    report_.Row(at, TakeSample(), tally_);
    auto& info = Data::LocalStorage::Instance()->PlayerInfoData();
    uid_ = info.Uid().Value();
    cash_ = info.Cash().Value();
    lastState_ = RecordTexts();
    // Added only after the last Moment, which sums this and the session's own seconds; earlier,
    // the session would count twice.
    playSecondsBefore_ += session.PlaySeconds();
    trueMs_ = session.TrueUtcMs();
    skewMs_ = session.DeviceSkewMs();
    session.Close();
}

void Run::EndChecks() {
    // The records as the next start loads them: the framework and its records, nothing more.
    {
        // Gets no clock callback, so this load leaves the back end's clock alone. Start is not
        // called: only the startup hooks run, and no play changes the records before they are
        // compared.
        Session reload({trueMs_, skewMs_, options_.offsetSeconds, options_.dataDir, options_.assetRoot, backend_.BaseUrl()}, nullptr);
        reload.Runtime().RunStartupHooks();
        const auto loaded = RecordTexts();
        for (const auto& [name, text] : lastState_) {
            // A record absent from the reload fails its check just as a changed one does.
            const auto it = loaded.find(name);
            report_.Check("the saved " + name + " loads back as the game left it", it != loaded.end() && it->second == text);
        }
    }
    const std::int64_t ledger = backend_.LedgerBalance(uid_);
    report_.Check("the back end's ledger holds the game's cash", ledger == cash_,
                  "ledger " + std::to_string(ledger) + " fen, game " + std::to_string(cash_) + " fen");
    if (options_.clockFaults)
        report_.Check("no countdown shows a negative time after the device clock moved", negativeCountdowns_ == 0,
                      std::to_string(negativeCountdowns_) + " seen");
    // Compares totals over the run: 7 claims in 7 days pass, 8 fail.
    report_.Check("the daily login task is claimed at most once a day", tally_.loginClaims <= daysPlayed_,
                  std::to_string(tally_.loginClaims) + " claims in " + std::to_string(daysPlayed_) + " days");
    int unexpected = 0;
    std::string first;
    for (const auto& [line, count] : log_->Errors()) {
        // Lines are excused only when the run was asked to kill the back end; otherwise a
        // connection error counts as unexpected.
        if ((options_.backendKillsPerSession > 0) && ExpectedInFaultRun(line)) continue;
        unexpected += count;
        if (first.empty()) first = line;
    }
    report_.Check("no unexpected error in the log", unexpected == 0, unexpected ? std::to_string(unexpected) + ", first: " + first : "");
}

int Run::Play() {
    // Attached before the back end starts, so that errors from the whole run are tallied.
    Engine::Debug::AddSink(log_);
    Engine::Debug::SetConsoleEnabled(false);
    WriteSimulatorSettings(options_);
    trueMs_ = options_.startUtcMs;
    // Must come before the first session, which is given the base URL that this call finds out.
    backend_.Start(trueMs_ / 1000);
    const auto wallStart = std::chrono::steady_clock::now();
    // Spreads the starts so that the last session ends at dayEndHour. With the defaults, 22 h less
    // 8 h less 20 min leaves 49,200,000 ms, halved to 6 h 50 min: sessions start at 08:00, 14:50
    // and 21:40. A single session needs no spacing, and the test avoids dividing by zero.
    const double spacing = options_.sessionsPerDay > 1
                               ? (options_.dayEndHour * 3600e3 - (options_.startUtcMs + options_.offsetSeconds * 1000LL) % kDayMs -
                                  options_.sessionMinutes * 60e3) /
                                     (options_.sessionsPerDay - 1)
                               : 0;
    for (int day = 1; day <= options_.days && !failed_; ++day) {
        for (int number = 1; number <= options_.sessionsPerDay && !failed_; ++number) {
            const std::int64_t start = options_.startUtcMs + (day - 1) * kDayMs + static_cast<std::int64_t>((number - 1) * spacing);
            PlaySession(day, number, start);
        }
        daysPlayed_ = day;
        std::cerr << "star-bot: day " << day << " played\n";
    }
    if (options_.soakChecks && !failed_) EndChecks();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    Engine::Debug::SetConsoleEnabled(true);
    Engine::Debug::RemoveSink(log_);
    const std::string summary = report_.Summary(tally_, *log_, wall);
    if (!options_.summaryPath.empty()) Engine::Files::WriteAtomic(options_.summaryPath, summary);
    else std::cout << summary;
    // The conditional applies to the whole "or": a failed session or a failed check returns 1.
    return failed_ || !report_.AllChecksPassed() ? 1 : 0;
}

} // namespace

int RunBot(const BotOptions& options) { return Run(options).Play(); }

} // namespace Star::Bot
