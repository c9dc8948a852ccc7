/*
 * Measures the running game and gathers the figures into a CSV and a Markdown summary. TakeSample
 * takes a snapshot of the records, and Row writes it out while folding it into per-day and memory
 * figures. LogTally collects log lines separately under its own lock, and Summary joins both with
 * the bot's tally. Rows must arrive in the order of play, since the first row of a day sets the
 * baseline its totals are measured from.
 */
#include "app/bot/Report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "game/data/EconomyData.h"
#include "game/data/InvestData.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerInfoData.h"
#include "game/roster/TrainServer.h"

namespace Star::Bot {
namespace {

// Fixed notation keeps large values out of exponent form: 1234567 with one digit gives
// "1234567.0".
std::string Fixed(double value, int digits) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << value;
    return out.str();
}

std::string When(const RunMoment& at) {
    return "day " + std::to_string(at.day) + ", session " + std::to_string(at.session) + ", " + Fixed(at.playMinutes, 1) +
           " min of play";
}

std::string Yuan(std::int64_t fen) { return Fixed(static_cast<double>(fen) / 100.0, 2); }

} // namespace

Sample TakeSample() {
    Sample sample;
    auto* storage = Data::LocalStorage::Instance();
    auto& info = storage->PlayerInfoData();
    sample.bestLevel = info.GetMaxPetLevel();
    sample.money = info.Money().Value().ToString();
    sample.moneyValue = info.Money().Value().ToDouble();
    sample.cashFen = info.Cash().Value();
    sample.recruitsLeft = info.RecruitNum().Value();
    sample.investments = static_cast<std::int32_t>(storage->InvestData().BufferList().size());
    sample.filmsDone = storage->EconomyData().TotalCount();

    // The income, and the cheapest thing left to buy that it pays for.
    auto* server = TrainServer::Instance();
    for (const auto& [level, pet] : info.UnlockPetsDic()) {
        if (!pet) continue;
        sample.fans += pet->FansNum();
        // A speed of 1 or less counts as a period of one second, and a larger one as the speed
        // plus one. A profit of 100 with a multiplier of 2 and a speed of 4 adds 100 * 2 / 5 = 40
        // per second.
        const double period = pet->ProfitSpeed() <= 1 ? 1.0 : pet->ProfitSpeed() + 1.0;
        sample.incomePerSecond += pet->ProfitNum().ToDouble() * server->GetBufferMul(pet->Level()) / period;
    }
    const PricesLeft prices = ReadPricesLeft();
    // Empty until a price is found. If none is, the wait keeps its default of -1.
    std::optional<double> cheapest;
    if (prices.nextOffer) cheapest = prices.nextOffer->ToDouble();
    for (std::int64_t cost : prices.training) {
        const double price = static_cast<double>(cost);
        cheapest = cheapest ? std::min(*cheapest, price) : price;
    }
    if (cheapest) {
        const double short_ = *cheapest - sample.moneyValue;
        // With a price of 4000, money of 1000 and an income of 10 per second, the wait is 3000 /
        // 10 / 60 = 5 minutes. 999 is both the cap and the answer when there is no income.
        sample.waitMinutes = short_ <= 0 ? 0 : sample.incomePerSecond > 0 ? std::min(999.0, short_ / sample.incomePerSecond / 60.0) : 999.0;
    }
    return sample;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    // The second field of statm is the resident size in pages, hence the page size below: 25600
    // pages of 4096 bytes are 100 MiB. If the file cannot be read, the result is 0.
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void LogTally::Write(Engine::LogType type, std::string_view message) {
    // Lets lines be written on one thread while another writes or reads the tally.
    std::lock_guard lock(mutex_);
    // The level is used directly as an index into three counters, so its value must lie from 0 to
    // 2.
    ++counts_[static_cast<int>(type)];
    // Lines differ by their numbers; the first 120 bytes name the kind well enough.
    std::string key(message.substr(0, 120));
    // Plain lines are only counted; their text is not kept, so the maps grow only with distinct
    // warnings and errors.
    if (type == Engine::LogType::Error) ++errors_[key];
    else if (type == Engine::LogType::Warning) ++warnings_[key];
}

std::map<std::string, int> LogTally::Errors() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while logging goes on.
    return errors_;
}

std::map<std::string, int> LogTally::Warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
}

std::int64_t LogTally::Count(Engine::LogType type) const {
    std::lock_guard lock(mutex_);
    return counts_[static_cast<int>(type)];
}

Report::Report(const std::string& csvPath) {
    // The stream stays closed, and Row then skips the CSV but still gathers the figures for the
    // summary.
    if (csvPath.empty()) return;
    // Truncates, so a file left by an earlier run is replaced.
    csv_.open(csvPath, std::ios::trunc);
    // The column order here must match the order in which Row writes its values.
    csv_ << "day,session,play_minutes,clock,best_level,money,cash_fen,fans_wan,recruits,recruits_left,videos,"
            "interstitials,withdrawals,withdrawn_fen,tasks,gifts,investments,films_done,income_per_s,wait_minutes,rss_mib\n";
}

void Report::Row(const RunMoment& at, const Sample& sample, const Tally& tally) {
    // Read once, so the CSV and the summary show the same figure.
    const double rss = ResidentMiB();
    if (csv_.is_open()) {
        csv_ << at.day << ',' << at.session << ',' << Fixed(at.playMinutes, 2) << ',' << at.clock << ',' << sample.bestLevel << ','
             << sample.money << ',' << sample.cashFen << ',' << sample.fans << ',' << tally.recruits << ',' << sample.recruitsLeft
             << ',' << tally.videos << ',' << tally.interstitials << ',' << tally.withdrawals << ',' << tally.withdrawnFen << ','
             << tally.tasksClaimed << ',' << tally.giftsOpened << ',' << sample.investments << ',' << sample.filmsDone << ','
             << Fixed(sample.incomePerSecond, 3) << ',' << Fixed(sample.waitMinutes, 2) << ',' << Fixed(rss, 1) << '\n';
        // Flushed after each row, so the rows so far reach the file even if the process ends
        // abruptly.
        csv_.flush();
    }
    playMinutes_ = at.playMinutes;
    // Zero means not yet set. The hour figure comes from the first row at or after 60 minutes and
    // stays 0 in a shorter run.
    if (firstRss_ == 0) firstRss_ = rss;
    if (hourRss_ == 0 && at.playMinutes >= 60) hourRss_ = rss;
    lastRss_ = rss;
    maxRss_ = std::max(maxRss_, rss);

    DayFigures& day = days_[at.day];
    // Withdrawn money is added back, so a withdrawal does not look like a loss: 45 fen before and
    // 15 + 30 after are the same total.
    const std::int64_t earned = sample.cashFen + tally.withdrawnFen;
    // The total is never negative, so -1 marks a day without rows. What was earned before the
    // day's first row is not part of its figure.
    if (day.cashStart < 0) day.cashStart = earned, day.videosStart = tally.videos;
    day.cashEnd = earned;
    day.videosEnd = tally.videos;
    day.levelEnd = sample.bestLevel;
    day.moneyEnd = sample.money;
    // A wait of -1, with nothing left to buy, neither raises this maximum nor counts as a waiting
    // row.
    day.maxWait = std::max(day.maxWait, sample.waitMinutes);
    ++day.rows;
    if (sample.waitMinutes > 5) ++day.waitingRows;
}

void Report::Milestone(const std::string& name, const RunMoment& at) {
    // The set turns away repeated names, so the first moment stands; the vector keeps the order in
    // which milestones were reached.
    if (!named_.insert(name).second) return;
    milestones_.emplace_back(name, at);
}

void Report::Check(const std::string& what, bool passed, const std::string& detail) {
    if (!passed) ++failedChecks_;
    // Formatted at once as a list line; only the failure count is kept apart, for AllChecksPassed.
    checks_.push_back(std::string(passed ? "- passed: " : "- FAILED: ") + what + (detail.empty() ? "" : " (" + detail + ")"));
}

std::string Report::Summary(const Tally& tally, const LogTally& log, double wallSeconds) const {
    std::ostringstream out;
    out << "# Bot run\n\n";
    // A wall time of zero gives a speed of 0 instead of a division by zero.
    out << "Played " << Fixed(playMinutes_, 1) << " minutes over " << days_.size() << " day(s) in " << Fixed(wallSeconds, 1)
        << " s of wall time: " << Fixed(wallSeconds > 0 ? playMinutes_ / wallSeconds : 0, 1) << " simulated minutes per second.\n\n";

    out << "## Milestones\n\n| milestone | when |\n|---|---|\n";
    for (const auto& [name, at] : milestones_) out << "| " << name << " | " << When(at) << " |\n";

    out << "\n## Days\n\n| day | best level | money | cash earned (yuan) | videos | longest wait (min) | rows waiting > 5 min |\n"
           "|---|---|---|---|---|---|---|\n";
    for (const auto& [number, day] : days_) {
        // Cash and videos are differences between the day's first and last rows, so a day with a
        // single row shows 0.00 and 0.
        out << "| " << number << " | " << day.levelEnd << " | " << day.moneyEnd << " | " << Yuan(day.cashEnd - day.cashStart) << " | "
            << day.videosEnd - day.videosStart << " | " << Fixed(day.maxWait, 1) << " | " << day.waitingRows << " of " << day.rows
            << " |\n";
    }

    out << "\n## Totals\n\n";
    out << "recruits " << tally.recruits << ", merges " << tally.merges << ", releases " << tally.releases << ", videos "
        << tally.videos << ", interstitials " << tally.interstitials << ", gifts " << tally.giftsOpened << ", tasks "
        << tally.tasksClaimed << ", films started " << tally.filmsStarted << ", training runs " << tally.trainingRuns
        << ", investment runs " << tally.investRuns << ", withdrawals " << tally.withdrawals << " (" << Yuan(tally.withdrawnFen)
        << " yuan), taps " << tally.taps << " (" << tally.missedTaps << " hit something covering them)\n\n";
    out << "Resident memory: " << Fixed(firstRss_, 1) << " MiB at the first row, " << Fixed(hourRss_, 1)
        << " MiB after an hour of play, " << Fixed(lastRss_, 1) << " MiB at the end (largest " << Fixed(maxRss_, 1) << ").\n\n";

    out << "Log: " << log.Count(Engine::LogType::Log) << " lines, " << log.Count(Engine::LogType::Warning) << " warnings, "
        << log.Count(Engine::LogType::Error) << " errors.\n";
    for (const auto& [line, count] : log.Errors()) out << "- error ×" << count << ": " << line << '\n';
    for (const auto& [line, count] : log.Warnings()) out << "- warning ×" << count << ": " << line << '\n';

    // Checks and notes get a heading only when there are some, unlike the sections above, which
    // are always written.
    if (!checks_.empty()) {
        out << "\n## Checks\n\n";
        for (const auto& line : checks_) out << line << '\n';
    }
    if (!notes_.empty()) {
        out << "\n## Notes\n\n";
        for (const auto& line : notes_) out << "- " << line << '\n';
    }
    return out.str();
}

} // namespace Star::Bot
