/*
 * Plays the game by turning its records and visible screens into one decision per call. Act tries
 * AnswerScreen, then Errands, then WorkBoard, and the first non-empty string ends the call, so a
 * popup holds back everything behind it. Jobs that need several taps are spread over successive
 * calls: a tab switch or an opened page is one decision, and the next call continues from what is
 * then on screen. The errand times, the step counter and the pending withdrawal carry state
 * between those calls. Records are mostly consulted before a tab is switched, so no tap is spent
 * on a page with nothing to do.
 */
#include "app/bot/Policy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/cfg/InvestCfg.h"
#include "game/data/InvestData.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/TaskUtil.h"
#include "game/data/WithdrawData.h"
#include "game/earning/AdsManager.h"
#include "game/roster/TrainServer.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiDriver.h"

namespace Star::Bot {
namespace {

Data::PlayerInfoData& Info() { return Data::LocalStorage::Instance()->PlayerInfoData(); }

std::string Slot(int position) { return "**/Content_tr/StarItem_" + std::to_string(position); }

// "12.5元" or "0.3" in fen; nothing for another text.
std::optional<std::int32_t> Fen(std::string text) {
    if (auto at = text.find("元"); at != std::string::npos) text.erase(at);
    try {
        std::size_t used = 0;
        // "12.5元" is cut to "12.5", read as 12.5 and returned as 1250.
        const double yuan = std::stod(text, &used);
        // stod stops at the first character it cannot use and still succeeds, so "3x" would pass
        // as 3 without this length check.
        if (used != text.size() || yuan < 0) return std::nullopt;
        // Rounding matters: 0.29 * 100 is slightly below 29 as a double, and a plain cast would
        // give 28.
        return static_cast<std::int32_t>(std::lround(yuan * 100));
    } catch (const std::exception&) {
        // stod throws both for text without a number and for a number out of range.
        return std::nullopt;
    }
}

} // namespace

PricesLeft ReadPricesLeft() {
    PricesLeft prices;
    auto* server = TrainServer::Instance();
    for (const auto& [level, pet] : Info().UnlockPetsDic()) {
        if (!pet) continue;
        auto step = server->FindTrainCfgEntryByFans(pet->PetID(), pet->FansNum());
        // The comparison is strict: a level whose fans have reached the step's maximum adds no
        // price.
        if (step && pet->FansNum() < step->Fansmax()) prices.training.push_back(step->Cost());
    }
    auto table = OFramework::Ossel::GetCfg<::Game::Cfg::InvestCfg>();
    // Without the table the training prices are still returned, and nextOffer stays empty.
    if (!table) return prices;
    const auto& invest = Data::LocalStorage::Instance()->InvestData();
    for (int i = 0; i < table->GetEntryCount(); ++i) {
        auto row = table->GetEntryByIndex(i);
        if (!row || invest.Contains(row->Id())) continue;
        Engine::BigInteger cost;
        if (Engine::BigInteger::TryParse(row->Cost(), cost)) prices.nextOffer = cost;
        // Stops at the first row not yet owned, even when its price could not be parsed, so a
        // later offer is never taken for the next one.
        break;
    }
    return prices;
}

// The options are copied, but the driver and the tally are kept by reference and must outlive the
// policy.
Policy::Policy(PolicyOptions options, Engine::UiDriver& driver, Tally& tally) : options_(options), driver_(driver), tally_(tally) {}

bool Policy::Shown(const std::string& path) const {
    Engine::Node* node = driver_.TryFind(path);
    return node && driver_.IsVisible(*node);
}

// True means a tap was sent, not that it landed. A miss is counted and still ends the decision, so
// the next call looks at the screen afresh.
bool Policy::Tap(Engine::Node& node) {
    if (!driver_.IsInteractable(node)) return false;
    ++tally_.taps;
    if (!driver_.Tap(node)) ++tally_.missedTaps;
    return true;
}

bool Policy::Tap(const std::string& path) {
    Engine::Node* node = driver_.TryFind(path);
    return node && Tap(*node);
}

// Saying yes also starts the next interval, so callers must ask this last in a condition;
// otherwise a visit would be used up while another condition fails. The start value of -1e9 makes
// the first question come out true.
bool Policy::Due(double& last, double every) {
    if (now_ - last < every) return false;
    last = now_;
    return true;
}

std::string Policy::Act(double playSeconds) {
    // Set before anything else, because the pacing of the errands measures from it.
    now_ = playSeconds;
    // A video or an interstitial on screen: the player watches it to its end.
    if (Ads::AdsManager::Instance()->IsShowing()) return "";
    if (std::string done = AnswerScreen(); !done.empty()) return done;
    // The errands keep their own pace, so between them the board gets most of the taps.
    if (std::string done = Errands(); !done.empty()) return done;
    return WorkBoard();
}

// Guides, popups and pages, topmost first.
std::string Policy::AnswerScreen() {
    // A guide lifts what it wants tapped above its mask; the first of them is the one it points at.
    if (Engine::Node* lifted = driver_.TryFind("**/UITutorial_view/**/responseObjs_tr"); lifted && driver_.IsVisible(*lifted)) {
        for (int i = 0; i < lifted->ChildCount(); ++i) {
            Engine::Node* child = lifted->GetChild(i);
            // Hidden children are passed over, and one that is not interactable makes the loop try
            // the next.
            if (!child || !child->ActiveInHierarchy()) continue;
            const std::string name = child->Name(); // the tap's frames may end the guide and its node
            if (Tap(*child)) return "follow the guide: " + name;
        }
    }
    if (Shown("**/UIChooseStarPopup/**/leftSignBtn")) {
        // Both sexes in turn, so the film tab sees both kinds of genres.
        const bool left = Info().UnlockPetsDic().Count() % 2 == 0;
        // The parity of the unlocked count picks the side: 0 or 2 takes the left button, 1 or 3
        // the right.
        if (Tap(left ? "**/UIChooseStarPopup/**/leftSignBtn" : "**/UIChooseStarPopup/**/rightSignBtn")) return "sign a star";
    }
    if (Tap("**/UICongratsPopup/content_tr/btnSure_tr")) return "take the reward";
    if (Shown("**/UIGiftPopup/content_tr/btnGet_tr")) {
        // With videos off, or while the video button does not respond, control falls to the
        // give-up button below.
        if (options_.videos && Tap("**/UIGiftPopup/content_tr/btnGet_tr")) {
            ++tally_.giftsOpened;
            return "watch for the gift";
        }
        if (Tap("**/UIGiftPopup/content_tr/btnGiveUp_tr")) return "give the gift up";
        // A non-empty answer although nothing was tapped: it ends the decision, so errands and
        // board work do not tap behind the popup.
        return "wait for the gift's give-up button";
    }
    if (Shown("**/UIRewardPop/mask/popwin/btnReward_tr")) {
        if (options_.videos && Tap("**/UIRewardPop/mask/popwin/btnReward_tr")) return "watch for two hours of income";
        if (Tap("**/UIRewardPop/mask/popwin/btnClose_tr")) return "decline two hours of income";
    }
    if (Shown("**/UIRankRewardPop/mask/popwin/btnReward_tr") && Tap("**/UIRankRewardPop/mask/popwin/btnReward_tr"))
        return "claim the rank prize";
    if (Shown("**/UIRecruitPopup/content/GainCount_tr")) {
        if (options_.videos && Tap("**/UIRecruitPopup/content/GainCount_tr/btnGetCount_tr")) return "watch for recruits";
        if (Tap("**/UIRecruitPopup/content/btnClose_tr")) return "close the recruit popup";
    }
    if (Shown("**/UIRecruitPopup/content/UnlockPets_tr") && Tap("**/UIRecruitPopup/content/UnlockPets_tr/btnUnlock_tr")) {
        // The one place that counts a release; the release tap in WorkBoard adds nothing to the
        // tally.
        ++tally_.releases;
        return "let a star go";
    }
    if (Shown("**/UIStarChooser2/Content/BtnClose_tr") && Tap("**/UIStarChooser2/Content/BtnClose_tr")) return "close the star chooser";
    if (Shown("**/UISetting") && Tap("**/UISetting/**/btnClose_tr")) return "close the settings";
    if (Shown("**/UIRank/**/btnClose_tr") && Tap("**/UIRank/**/btnClose_tr")) return "close the rank";
    // The two pages come after the popups, which can lie over them. While a page is open its
    // handler is called on every decision that gets this far, and that is how its multi-step work
    // advances.
    if (Shown("**/UITask/EventMask_tr")) return Tasks();
    if (Shown("**/UICollectCash/EventMask_tr")) return Withdraw();
    return "";
}

// Decides from the roster first and switches to the board only if there is work, so an idle board
// does not pull the bot off another tab.
std::string Policy::WorkBoard() {
    auto& info = Info();
    const auto& pets = info.PetsDic();
    // The first star of each level in the roster's order, and whether a second one is there.
    std::map<std::int32_t, std::vector<std::int32_t>> byLevel;
    for (const auto& [position, pet] : pets)
        if (pet) byLevel[pet->Level()].push_back(position);
    // The map is sorted by level, so the lowest pair wins. With level 2 at positions 1, 4, 7 and
    // level 3 at 0, 5, the result is 7, the last position of level 2. Stars of level 30 and above
    // are never paired.
    std::optional<std::int32_t> mergeAt;
    for (const auto& [level, positions] : byLevel)
        if (positions.size() >= 2 && level < 30) {
            mergeAt = positions.back();
            break;
        }
    const bool full = pets.Count() >= 12;
    const std::int32_t recruits = info.RecruitNum().Value();
    // With no recruits in stock the button is still worth a tap when videos are allowed, since it
    // then asks for more.
    const bool wantsRecruit = options_.recruit && !full && (recruits > 0 || options_.videos);
    // Stuck means a full board, no pair to merge and a recruit waiting for a place. A full board
    // with no recruits is left alone.
    const bool stuck = full && !mergeAt && recruits > 0;
    if (!((options_.merge && mergeAt) || wantsRecruit || stuck)) return "";
    if (!OnTab(Tab::Recruit)) return "go to the board";

    if (options_.merge && mergeAt && Tap(Slot(*mergeAt))) {
        ++tally_.merges;
        return "merge";
    }
    if (wantsRecruit) {
        const std::int32_t before = recruits;
        if (Tap("**/btnRecruit_tr")) {
            // Only a tap made with recruits in stock counts as a recruit.
            if (before > 0) ++tally_.recruits;
            return before > 0 ? "recruit" : "ask for recruits";
        }
    }
    if (stuck) {
        // The lowest star shows its release button when tapped without a partner.
        const std::int32_t lowest = byLevel.begin()->second.front();
        // Releasing takes two decisions: at first this button is not there to tap, so the star
        // itself is picked below, and the next call finds the button.
        if (Tap(Slot(lowest) + "/btnfree")) return "release the lowest star";
        if (Tap(Slot(lowest))) return "pick the lowest star";
    }
    return "";
}

bool Policy::OnTab(Tab tab) {
    // Both arrays are indexed by the Tab value, so their order must match the enum. A page counts
    // as shown when its own button in kPages is visible.
    static constexpr const char* kToggles[] = {"recruitToggle", "trainToggle", "investToggle", "economyToggle"};
    static constexpr const char* kPages[] = {"**/UIRecruit/**/btnRecruit_tr", "**/UITrain/**/BtnOneKey", "**/UIInvest/btnOneKey_tr",
                                             "**/UIEconomy/BtnOneKey_tr"};
    const int at = static_cast<int>(tab);
    if (Shown(kPages[at])) return true;
    // The result is ignored: the caller reports the switch and checks the page again on its next
    // turn.
    Tap(std::string("**/tabbar_tr/") + kToggles[at]);
    return false;
}

// The order is the priority among errands due at the same moment. An errand that returns an empty
// string lets the next one try.
std::string Policy::Errands() {
    const std::int32_t best = Info().GetMaxPetLevel();
    // The red dot is checked before Due, so a look without claimable tasks does not use up the
    // interval.
    if (options_.tasks && TaskUtil::IsShowRedPoint() && Due(lastTasks_, options_.tasksEvery)) {
        if (Tap("**/UIMain/header_tr/buttons_tr/_btnTask")) return "open the tasks";
    }
    // Compares the time by hand instead of calling Due. Switching the tab costs a decision of its
    // own, and stamping the time then would make the errand no longer due when its page appears.
    // Train, Invest, Films and Gifts therefore stamp it themselves once their tab is open.
    if (options_.train && AnythingToTrain() && now_ - lastTrain_ >= options_.trainEvery)
        if (std::string done = Train(); !done.empty()) return done;
    if (options_.invest && best > 4 && NextOfferAffordable() && now_ - lastInvest_ >= options_.investEvery)
        if (std::string done = Invest(); !done.empty()) return done;
    if (options_.films && best > 7 && now_ - lastFilms_ >= options_.filmsEvery)
        if (std::string done = Films(); !done.empty()) return done;
    if (options_.gifts && options_.videos && now_ - lastGifts_ >= options_.giftsEvery)
        if (std::string done = Gifts(); !done.empty()) return done;
    if (options_.withdraw && WorthACashOutVisit() && Due(lastWithdraw_, options_.withdrawEvery)) {
        // The step counter is shared with the task page, so a visit starts it from zero and drops
        // any wait left from an earlier one.
        errandSteps_ = 0;
        withdrawTapped_ = false;
        if (Tap("**/UIMain/header_tr/buttons_tr/_btnCollectCash")) return "open the cash-out page";
    }
    return "";
}

// Cash that covers an option not refused before, or the day's streak video still to watch.
bool Policy::WorthACashOutVisit() const {
    // With the default options, 45 fen covers the 30 option and justifies a visit. Once 30 has
    // been refused, the next amount is 10000 and cash no longer does.
    const std::int32_t cash = Info().Cash().Value();
    for (std::int32_t fen : options_.knownOptionsFen)
        if (fen <= cash && !refusedFen_.contains(fen)) return true;
    const auto* today = Data::LocalStorage::Instance()->WithdrawData().IsActivedToday();
    // A missing record for today is no reason to go; one whose value is still false is.
    return options_.videos && today && !today->Value();
}

bool Policy::AnythingToTrain() const {
    const Engine::BigInteger& money = Info().Money().Value();
    const auto training = ReadPricesLeft().training;
    // Costs are widened to BigInteger because the balance can be larger than 64 bits. An empty
    // list gives false.
    return std::any_of(training.begin(), training.end(), [&money](std::int64_t cost) { return Engine::BigInteger(cost) <= money; });
}

bool Policy::NextOfferAffordable() const {
    const auto offer = ReadPricesLeft().nextOffer;
    return offer && *offer <= Info().Money().Value();
}

std::string Policy::Train() {
    if (!OnTab(Tab::Train)) return "go to training";
    // Stamped before the tap, so a button that does not respond is left for a full interval
    // instead of being tried on each decision.
    lastTrain_ = now_;
    if (!Tap("**/UITrain/**/BtnOneKey")) return "";
    ++tally_.trainingRuns;
    return "train with one key";
}

std::string Policy::Gifts() {
    bool any = false;
    for (const auto& [level, pet] : Info().UnlockPetsDic()) any = any || (pet && pet->HasReward());
    // Returns before the time is stamped, so once the interval has passed a new gift is picked up
    // at the next look.
    if (!any) return "";
    if (!OnTab(Tab::Train)) return "go to the gift red packets";
    lastGifts_ = now_;
    if (Tap("**/UITrain/**/TrainItem/Item_content/redPacket_tr")) return "open a gift red packet";
    return "";
}

std::string Policy::Invest() {
    if (!OnTab(Tab::Invest)) return "go to investments";
    lastInvest_ = now_;
    if (!Tap("**/UIInvest/btnOneKey_tr")) return "";
    ++tally_.investRuns;
    return "invest with one key";
}

// Works through finished films, then early finishes, then new shoots. One tap ends the visit, so a
// second row waits for the next interval.
std::string Policy::Films() {
    if (!OnTab(Tab::Economy)) return "go to films";
    lastFilms_ = now_;
    const std::int32_t left = Data::LocalStorage::Instance()->EconomyData().DayCountRc().Value();
    bool idle = false;
    for (int row = 0; row < 2; ++row) {
        const std::string item = "**/UIEconomy/**/EconomyItem_" + std::to_string(row) + "/EconomyItemContent/";
        if (Shown(item + "UI2/BtnComplete_tr/Complete2_tr") && Tap(item + "UI2/BtnComplete_tr")) return "complete a film";
        if (options_.videos && Shown(item + "UI2/BtnComplete_tr/icon_tr") && Tap(item + "UI2/BtnComplete_tr"))
            return "finish a film early";
        idle = idle || Shown(item + "UI1");
    }
    // Without videos shooting stops at five left: 6 starts a film, 5 does not. With videos it goes
    // on down to 1.
    if (idle && left > 0 && (left >= 6 || options_.videos) && Tap("**/UIEconomy/BtnOneKey_tr")) {
        ++tally_.filmsStarted;
        return "shoot films with one key";
    }
    return "";
}

// On the task page: claims the first task while the red dot says it is reached, then closes.
std::string Policy::Tasks() {
    // From a counter at zero this allows nineteen decisions of claiming or waiting; the twentieth
    // closes the page. The counter moves only while videos are on and the red dot shows.
    if (options_.videos && TaskUtil::IsShowRedPoint() && ++errandSteps_ < 20) {
        // Claimed tasks have no row, so the first row is the daily login while it is unclaimed.
        const bool login = !TaskUtil::IsGained(0);
        if (Tap("**/UITask/**/taskItem/bg/btnGain_tr")) {
            ++tally_.tasksClaimed;
            if (login) ++tally_.loginClaims;
            return "claim a task";
        }
        return "wait for the task rows";
    }
    errandSteps_ = 0;
    if (Tap("**/UITask/EventMask_tr/constNode/btnClose_tr")) return "close the tasks";
    return "";
}

// On the cash-out page: the day's streak video, then the largest option the cash covers.
std::string Policy::Withdraw() {
    auto& info = Info();
    const std::int32_t cash = info.Cash().Value();
    // A hard limit over all phases of a visit: the forty-first decision leaves the page.
    if (++errandSteps_ > 40) {
        errandSteps_ = 0;
        return Tap("**/UICollectCash/**/Top/btnClose_tr") ? "give up on the cash-out page" : "";
    }
    if (withdrawTapped_) {
        // The back end answers, the binding runs, the balance falls; a little patience.
        if (cash < cashBeforeWithdraw_) {
            ++tally_.withdrawals;
            tally_.withdrawnFen += cashBeforeWithdraw_ - cash;
            withdrawTapped_ = false;
            errandSteps_ = 0;
            return Tap("**/UICollectCash/**/Top/btnClose_tr") ? "withdrawn; close the cash-out page" : "withdrawn";
        }
        // The steps are counted from the opening of the page, not from the tap, so time spent on
        // the list shortens this wait.
        if (errandSteps_ < 30) return "wait for the withdrawal";
        withdrawTapped_ = false;
        // Keeps the amount out of both the choice below and WorthACashOutVisit, so it is not tried
        // again.
        refusedFen_.insert(chosenFen_);
        return Tap("**/UICollectCash/**/Top/btnClose_tr") ? "no withdrawal; close the cash-out page" : "";
    }
    if (options_.videos && Shown("**/UICollectCash/**/taskInfo/btnActive_tr") && Tap("**/UICollectCash/**/taskInfo/btnActive_tr"))
        return "watch for the sign-in streak";
    // The options, once the list has come: the largest the cash covers.
    Engine::Node* best = nullptr;
    // Starting from zero with a strict comparison means a zero amount is never chosen, and of two
    // equal amounts the first stays.
    std::int32_t bestFen = 0;
    bool listed = false;
    for (const char* group : {"newPlayer_tr", "bigCollect_tr"}) {
        Engine::Node* parent = driver_.TryFind(std::string("**/UICollectCash/**/") + group);
        if (!parent || !parent->ActiveInHierarchy()) continue;
        for (int i = 0; i < parent->ChildCount(); ++i) {
            Engine::Node* cell = parent->GetChild(i);
            if (!cell || !cell->ActiveInHierarchy()) continue;
            Engine::Node* amount = cell->Find("amount_txtpro");
            const auto fen = amount ? Fen(driver_.Text(*amount)) : std::nullopt;
            if (!fen) continue;
            // Separates a list that has not arrived from one that holds nothing affordable; only
            // the first is worth waiting for.
            listed = true;
            if (*fen <= cash && *fen > bestFen && !refusedFen_.contains(*fen)) best = cell, bestFen = *fen;
        }
    }
    if (!listed && errandSteps_ < 10) return "wait for the options";
    if (!options_.withdraw || !best) {
        errandSteps_ = 0;
        return Tap("**/UICollectCash/**/Top/btnClose_tr") ? "nothing to withdraw; close the cash-out page" : "";
    }
    Engine::Node* frame = best->Find("frame_tr");
    // An active frame marks the cell as selected. The first pass taps the cell, and a later one
    // sees the frame and goes on to the button.
    if (!frame || !frame->ActiveInHierarchy()) return Tap(*best) ? "choose an option" : "";
    // The balance and the amount are stored before the tap, because the waiting phase compares
    // against them.
    cashBeforeWithdraw_ = cash;
    chosenFen_ = bestFen;
    withdrawTapped_ = Tap("**/UICollectCash/**/WithdrawArea/BtnWXCollect_tr");
    return withdrawTapped_ ? "withdraw" : "";
}

} // namespace Star::Bot
