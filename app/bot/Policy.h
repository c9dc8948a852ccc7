#pragma once
// The bot's player: one decision at a time, made as a player looking at the screen would (from
// what the pages show and the player's own records) and carried out as taps through the UI
// driver. A decision first answers whatever is on screen (a guide, a popup, a page), then works
// the board (merge greedily, recruit while there are recruits and free places, let go of a
// lowest star when the board is stuck), then, each at its own pace, trains and invests with the
// one-key buttons when something is affordable, shoots and completes films, claims tasks, opens
// the training tab's gift red packets, watches the offered videos, keeps the cash-out streak and
// withdraws an option the cash covers.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/bigint/BigInteger.h"

namespace Engine {
class Node;
class UiDriver;
} // namespace Engine

namespace Star::Bot {

struct PolicyOptions {
    bool merge = true;
    bool recruit = true;
    bool train = true;
    bool invest = true;
    bool films = true;
    bool tasks = true;
    bool gifts = true;
    bool withdraw = true;
    // Watch every video the game offers (recruits, gifts, the two hours of income, films past
    // the free five, early completion, the cash-out streak, the rank prize); otherwise decline.
    bool videos = true;
    // The pace of the side errands, in seconds of play between looks.
    double trainEvery = 30;
    double investEvery = 30;
    double filmsEvery = 20;
    double giftsEvery = 120;
    double tasksEvery = 60;
    double withdrawEvery = 120;
    // The withdrawal amounts the back end offers (fen), so the bot visits the cash-out page
    // when its cash covers one (the run reads them from the back end's configuration); the
    // page itself says which are offered.
    std::vector<std::int32_t> knownOptionsFen = {30, 10000, 20000, 50000};
};

// What the bot has done so far; read by the report.
struct Tally {
    std::int64_t recruits = 0;
    std::int64_t merges = 0;
    std::int64_t releases = 0;
    std::int64_t videos = 0;       // rewarded videos played to their reward
    std::int64_t interstitials = 0;
    std::int64_t withdrawals = 0;  // accepted by the back end
    std::int64_t withdrawnFen = 0;
    std::int64_t tasksClaimed = 0;
    std::int64_t loginClaims = 0;  // taps on the daily login task
    std::int64_t giftsOpened = 0;
    std::int64_t filmsStarted = 0;
    std::int64_t trainingRuns = 0;
    std::int64_t investRuns = 0;
    std::int64_t taps = 0;
    std::int64_t missedTaps = 0;   // a tap that hit something covering the element
};

// The prices of what is left to buy: the next training step of each unlocked level that has one,
// and the next investment offer (offers are bought in the table's order; none when its price is
// no number).
struct PricesLeft {
    std::vector<std::int64_t> training;
    std::optional<Engine::BigInteger> nextOffer;
};
PricesLeft ReadPricesLeft();

class Policy {
public:
    Policy(PolicyOptions options, Engine::UiDriver& driver, Tally& tally);

    // Makes one decision at `playSeconds` into the session and carries it out (at most one tap);
    // what it did, or "" when there was nothing to do.
    std::string Act(double playSeconds);

private:
    enum class Tab { Recruit, Train, Invest, Economy };

    std::string AnswerScreen();
    std::string WorkBoard();
    std::string Errands();

    std::string Train();
    std::string Invest();
    std::string Films();
    std::string Gifts();
    std::string Tasks();
    std::string Withdraw();

    // Taps `path` (a pattern); false when it is missing or not interactable.
    bool Tap(const std::string& path);
    bool Tap(Engine::Node& node);
    bool Shown(const std::string& path) const;
    // Switches to the tab; true when it is already the one shown.
    bool OnTab(Tab tab);
    bool Due(double& last, double every);

    bool AnythingToTrain() const;
    bool WorthACashOutVisit() const;
    bool NextOfferAffordable() const;

    PolicyOptions options_;
    Engine::UiDriver& driver_;
    Tally& tally_;
    double now_ = 0;
    double lastTrain_ = -1e9, lastInvest_ = -1e9, lastFilms_ = -1e9, lastGifts_ = -1e9, lastTasks_ = -1e9,
           lastWithdraw_ = -1e9;
    // The taps of the errand on screen (the task or cash-out page), so a page that never answers
    // is given up.
    int errandSteps_ = 0;
    std::int32_t cashBeforeWithdraw_ = 0;
    bool withdrawTapped_ = false;
    std::int32_t chosenFen_ = 0;
    // Amounts the back end did not pay this session (the new player's packet once taken, a
    // day's limit reached).
    std::set<std::int32_t> refusedFen_;
};

} // namespace Star::Bot
