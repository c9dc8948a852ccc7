// The training tab on its real layout: the rows as a player reads them, single and one-key
// training with their money rules, the first-day counts, and the red packet's gift through the
// desktop simulator's video and the reference back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/earning/popups/UICongratsPopup.h"
#include "game/earning/popups/UIGiftPopup.h"
#include "game/earning/popups/UIRewardPop.h"
#include "game/roster/TrainServer.h"
#include "game/roster/training/TrainItem.h"
#include "game/roster/training/UITrain.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

using Engine::BigInteger;
using OFramework::Ossel;
using Star::TrainItem;
using Star::TrainServer;
using Star::UITrain;

// Paths from a row's own node, resolved through TrainRig::Element. Rows count from 0 and levels
// from 1, so row 1 shows level 2. A path that no longer matches the layout reads as "(none)", not
// visible or -1 in the helpers below.
constexpr const char* kTrainButton = "Item_content/btnTrain_tr";
constexpr const char* kFans = "Item_content/sliderFans_tr/Fans_txtpro";
constexpr const char* kIncome = "Item_content/sliderMakeMoney_tr/makeMoneySpeed_txtpro";
constexpr const char* kCountDown = "Item_content/countDown_tr/countDown_txtpro";
// The price sits under btnTrainLock_tr, which belongs to a reached level in spite of its name. A
// level not yet reached shows BtnTrainUnlock_tr instead and hides this node.
constexpr const char* kCost = "Item_content/btnTrain_tr/btnTrainLock_tr/trainNeedMoney_txtpro";
constexpr const char* kRedPacket = "Item_content/redPacket_tr";

// The game with the training tab open over `levels` unlocked levels.
class TrainRig : public GameRig {
public:
    // The levels are unlocked and the training tables set up before the page opens, so its rows
    // are first drawn from finished data. A fatal gtest assertion cannot be used in a constructor,
    // so a tab that fails to open within two seconds is reported by throwing.
    explicit TrainRig(int levels, GameRigOptions options = {}) : GameRig(std::move(options)) {
        UnlockLevels(levels);
        TrainServer::Instance()->Init();
        auto open = Ossel::OpenPageAsync<UITrain>(UITrain::PATH);
        if (!RunUntil([&] { return open.IsCompleted(); }, 2) || !open.Result()) throw std::runtime_error("no training tab");
        page = open.Result();
        Run(0.1);
    }

    // The grid holds nodes for shown rows, so a row out of view has to be brought in with ScrollTo
    // first. Element passes a missing row on as null, and the readers built on it turn that into a
    // value instead of crashing.
    Engine::Node* Row(int index) const { return page->Grid()->GetShownItemByIndex(index); }
    Engine::Node* Element(int index, const char* path) const {
        Engine::Node* row = Row(index);
        return row ? row->Find(path) : nullptr;
    }
    std::string RowText(int index, const char* path) const {
        Engine::Node* element = Element(index, path);
        return element ? ui.Text(*element) : "(none)";
    }
    bool RowVisible(int index, const char* path) const {
        Engine::Node* element = Element(index, path);
        return element && ui.IsVisible(*element);
    }
    // Scrolls the grid so the row is the first in view.
    void ScrollTo(int index) {
        auto* grid = page->Grid();
        // Each row moves the content by 190 + 12 = 202, so index 9 puts it at 1818. The new layout
        // is then asked for at once, so the row can be read after this call.
        grid->GetScrollRect()->content->SetAnchoredPosition({0, static_cast<float>(index) * (190 + 12)});
        grid->Relayout();
        Run(0.05);
    }
    // False means that the row or node is missing or that the tap did not get through. The extra
    // frame runs either way.
    bool TapRow(int index, const char* path) {
        Engine::Node* element = Element(index, path);
        const bool hit = element && ui.Tap(*element);
        rt->RunFrames(1);
        return hit;
    }
    // A missing slider gives -1, outside the 0 to 1 of a bar, so a range check on the result
    // catches it.
    float SliderValue(int index, const char* path) const {
        Engine::Node* element = Element(index, path);
        auto* slider = element ? element->GetComponent<Engine::Slider>() : nullptr;
        return slider ? slider->Value() : -1;
    }
    // Stops the income, so money changes only by what the test does.
    void StopIncome() { Engine::Application::NotifyPause(true); }
    // Every change of Money from now on.
    std::vector<BigInteger>& WatchMoney() {
        moneyWatch = Info().Money().Changes().Subscribe([this](const BigInteger& value) { moneyChanges.push_back(value); });
        return moneyChanges;
    }
    // The cost of training the level from its fans to the top of its ladder.
    BigInteger CostToMaximum(int level) {
        auto pet = Level(level);
        BigInteger cost;
        for (int fans = pet->FansNum();; ++fans) {
            auto row = TrainServer::Instance()->FindTrainCfgEntryByFans(pet->PetID(), fans);
            if (!row || fans >= row->Fansmax()) return cost;
            cost += row->Cost();
        }
    }

    UITrain* page = nullptr;
    std::vector<BigInteger> moneyChanges;
    // Declared after moneyChanges and so destroyed before it, since its callback writes to that
    // list.
    Engine::Subscription moneyWatch;
};

TEST(TrainTab, RowsShowReachedLevelsAndLockTheOthers) {
    TrainRig rig(3);
    EXPECT_EQ(rig.page->Grid()->ItemCount(), 30); // one row per level of the star table
    // Level 2: 陈小北's neighbour 王大力, a 群演 with 4 fans, 2 a payout, 3 for the next step.
    EXPECT_EQ(rig.RowText(1, "Item_content/titleName_tr/starName_txtpro"), "王\n大\n力\n");
    EXPECT_EQ(rig.RowText(1, "Item_content/titleName_tr/titleName_txtpro"), "群\n演\n");
    EXPECT_EQ(rig.RowText(1, kFans), "粉丝4万");
    EXPECT_EQ(rig.RowText(1, kIncome), "2");
    EXPECT_EQ(rig.RowText(1, kCost), "3");
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(rig.RowVisible(index, "Item_content/starIcon_img"));
        EXPECT_FALSE(rig.RowVisible(index, "Item_content/defaultIcon_tr"));
        EXPECT_TRUE(rig.ui.IsInteractable(*rig.Element(index, kTrainButton)));
        EXPECT_TRUE(rig.RowVisible(index, "Item_content/countDown_tr"));
    }
    EXPECT_TRUE(rig.RowVisible(3, "Item_content/defaultIcon_tr"));
    EXPECT_TRUE(rig.RowVisible(3, "Item_content/btnTrain_tr/BtnTrainUnlock_tr"));
    EXPECT_FALSE(rig.ui.IsInteractable(*rig.Element(3, kTrainButton)));
    for (const char* hidden : {"Item_content/starIcon_img", "Item_content/sliderFans_tr", "Item_content/sliderMakeMoney_tr",
                               "Item_content/btnTrain_tr/btnTrainLock_tr", "Item_content/titleName_tr",
                               "Item_content/countDown_tr", kRedPacket})
        EXPECT_FALSE(rig.RowVisible(3, hidden)) << hidden;
}

// At one payout a second there is nothing to count down: the row reads as a rate, its bar stays
// full and takes the wider size. Level 1 in the row above is slower and keeps the narrow bar
// beside its countdown.
TEST(TrainTab, AFastLevelShowsItsIncomeASecondAndASlowOneItsCountdown) {
    TrainRig rig(2);
    auto fast = rig.Level(2);
    fast->SetProfitSpeed(1);
    rig.page->Grid()->RefreshAllShownItem();
    rig.Run(0.1);
    EXPECT_EQ(rig.RowText(1, kIncome), "2/秒");
    EXPECT_FALSE(rig.RowVisible(1, "Item_content/countDown_tr"));
    EXPECT_FLOAT_EQ(rig.SliderValue(1, "Item_content/sliderMakeMoney_tr"), 1);
    EXPECT_FLOAT_EQ(rig.Element(1, "Item_content/sliderMakeMoney_tr")->SizeDelta().x, TrainItem::kIncomeWidthAlone);
    EXPECT_FLOAT_EQ(rig.Element(0, "Item_content/sliderMakeMoney_tr")->SizeDelta().x, TrainItem::kIncomeWidthWithCountDown);
}

TEST(TrainTab, ACountdownNeverReadsLessThanOneSecond) {
    TrainRig rig(1); // level 1 is paid every 5 s
    ASSERT_EQ(rig.Level(1)->ProfitSpeed(), 5);
    std::vector<std::string> seen;
    // 840 frames are fourteen seconds at 60 a second, enough for two payouts five seconds apart,
    // so the wrap from the end of one countdown to the start of the next is seen too.
    for (int frame = 0; frame < 60 * 14; ++frame) {
        const std::string text = rig.RowText(0, kCountDown);
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        // A redraw of the row reads the same as its frames do.
        rig.page->Grid()->RefreshAllShownItem();
        ASSERT_NE(rig.RowText(0, kCountDown), "0秒") << frame;
        const float income = rig.SliderValue(0, "Item_content/sliderMakeMoney_tr");
        ASSERT_GE(income, 0) << frame;
        ASSERT_LE(income, 1) << frame;
        rig.rt->RunFrames(1);
    }
    // The list holds texts read before each redraw, while the assertion in the loop reads them
    // after it, so both ways of drawing the countdown are covered.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "0秒"), 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "1秒"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "5秒"), seen.end());
}

// The bar is the remainder of the fans by 100, so it is empty again at 100 and half full at 150,
// while the label goes on giving the whole number.
TEST(TrainTab, TheFansBarShowsTheFansWithinTheirHundred) {
    TrainRig rig(1);
    struct Case {
        int fans;
        float bar;
    };
    for (const Case c : {Case{0, 0}, Case{99, 0.99f}, Case{100, 0}, Case{150, 0.5f}}) {
        SCOPED_TRACE(c.fans);
        rig.Level(1)->SetFansNum(c.fans);
        rig.page->Grid()->RefreshAllShownItem();
        rig.Run(0.05);
        EXPECT_FLOAT_EQ(rig.SliderValue(0, "Item_content/sliderFans_tr"), c.bar);
        EXPECT_EQ(rig.RowText(0, kFans), "粉丝" + std::to_string(c.fans) + "万");
    }
}

// TrainPet returns 0 for a step trained, 1 for a pet already at its maximum and -1 for a refusal.
// It takes the price from the money passed in, so the caller's variable changes on 0 and stays as
// it was on -1. The last argument is the number of digits in that money.
TEST(TrainPet, TrainsOneStepOrSaysWhyNot) {
    TrainRig rig(2);
    auto pet = rig.Level(1);
    auto row = TrainServer::Instance()->FindTrainCfgEntryByFans(pet->PetID(), 0); // costs 1, pays 1, leads to 4 s
    ASSERT_EQ(row->Cost(), 1);
    BigInteger money = 10;
    EXPECT_EQ(UITrain::TrainPet(nullptr, row, money, 2), -1);
    EXPECT_EQ(UITrain::TrainPet(pet, nullptr, money, 2), -1);
    EXPECT_EQ(money, 10);
    EXPECT_EQ(UITrain::TrainPet(pet, row, money, 2), 0);
    EXPECT_EQ(money, 9);
    EXPECT_EQ(pet->FansNum(), 1);
    EXPECT_EQ(pet->ProfitNum(), row->Reward());
    // The income comes from the row just paid for, but the payout time from the row of the new fan
    // count.
    EXPECT_EQ(pet->ProfitSpeed(), TrainServer::Instance()->FindTrainCfgEntryByFans(pet->PetID(), 1)->Rewardtime());
    pet->SetFansNum(row->Fansmax());
    EXPECT_EQ(UITrain::TrainPet(pet, row, money, 2), 1);

    // A price of 1000 against 999: the digit count refuses it, whatever the amount says.
    auto dear = std::make_shared<Game::Cfg::TrainCfgInfoEntry>();
    Game::Cfg::TrainCfgInfoEntry::ReadFields({{"_fans", 0}, {"_fansmax", 4}, {"_cost", 1000}, {"_reward", 7}}, *dear, nullptr);
    pet->SetFansNum(0);
    // The price has four digits. 999 with 3 fails on both counts, 5000 with 3 shows that the digit
    // count alone refuses, and 999 with 4 passes the digits and fails on the amount.
    for (const auto& [amount, digits] : {std::pair{999, 3}, std::pair{5000, 3}, std::pair{999, 4}}) {
        SCOPED_TRACE(amount);
        BigInteger purse = amount;
        EXPECT_EQ(UITrain::TrainPet(pet, dear, purse, digits), -1);
        EXPECT_EQ(purse, amount);
        EXPECT_EQ(pet->FansNum(), 0);
    }
    BigInteger enough = 1000;
    EXPECT_EQ(UITrain::TrainPet(pet, dear, enough, 4), 0);
    EXPECT_EQ(enough, 0);
}

TEST(TrainTab, ATapTrainsOneStepAndChargesItsPrice) {
    TrainRig rig(2);
    // The income stops before the amount is set and watched, so the single change counted below
    // can only be the tap's.
    rig.StopIncome();
    rig.Info().Money() = 2345;
    auto& changes = rig.WatchMoney();
    ASSERT_TRUE(rig.TapRow(1, kTrainButton));
    EXPECT_EQ(rig.Info().Money().Value(), 2342);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(rig.Level(2)->FansNum(), 5);
    EXPECT_EQ(rig.RowText(1, kFans), "粉丝5万");
    EXPECT_EQ(rig.RowText(1, kCost), "7");
    // The new fans went to the file with the money.
    const Engine::Json stored = rig.Stored("PlayerInfo");
    EXPECT_EQ(stored["_money"], "2342");
    EXPECT_EQ(stored["_unlockPetsList"][1]["_fansNum"], 5);
    EXPECT_EQ(rig.OpenCount(Star::UIRewardPop::PATH), 0u);
}

TEST(TrainTab, TooLittleMoneyOffersTwoHoursOfIncomeAndChargesNothing) {
    struct Case {
        const char* name;
        int level;
        int money;
    };
    // Level 10's first step costs 1355, four digits against 999's three; level 2's costs 3.
    for (const Case c : {Case{"fewer digits", 10, 999}, Case{"less", 2, 2}}) {
        SCOPED_TRACE(c.name);
        TrainRig rig(c.level);
        rig.StopIncome();
        rig.Info().Money() = c.money;
        auto& changes = rig.WatchMoney();
        const int fans = rig.Level(c.level)->FansNum();
        // Row 9 is not among the rows at the top of the list, and a row that is not shown cannot
        // be tapped.
        rig.ScrollTo(c.level - 1);
        ASSERT_TRUE(rig.TapRow(c.level - 1, kTrainButton));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.OpenCount(Star::UIRewardPop::PATH) == 1; }, 2));
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(rig.Level(c.level)->FansNum(), fans);
    }
}

TEST(OneKeyTraining, TrainsEveryLevelToItsMaximumWithOneChangeOfMoney) {
    TrainRig rig(30);
    rig.StopIncome();
    BigInteger cost;
    // Summed before the tap, because the cost is worked out from the fans each level has now.
    for (int level = 1; level <= 30; ++level) cost += rig.CostToMaximum(level);
    const BigInteger start = cost + 12345;
    rig.Info().Money() = start;
    auto& changes = rig.WatchMoney();
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.page->IsTrainRunning(); }, 5));
    rig.Run(0.1);
    // One entry, and it is the final amount: the steps are paid together at the end, not one by
    // one.
    EXPECT_EQ(changes, std::vector<BigInteger>{12345});
    EXPECT_EQ(rig.Toasts(), std::vector<std::string>{"所有艺人都达到最大粉丝数了！"});
    for (int level = 1; level <= 30; ++level) EXPECT_EQ(rig.CostToMaximum(level), 0) << level;
    EXPECT_FALSE(rig.Element(0, kTrainButton)->ActiveSelf()); // at the maximum there is nothing to buy
    EXPECT_EQ(rig.OpenCount(Star::UIRewardPop::PATH), 0u);
}

TEST(OneKeyTraining, WithoutMoneyForAnyStepOffersTwoHoursOfIncome) {
    TrainRig rig(3);
    rig.StopIncome();
    rig.Info().Money() = 0;
    auto& changes = rig.WatchMoney();
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.OpenCount(Star::UIRewardPop::PATH) == 1; }, 2));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(rig.page->IsTrainRunning());
    EXPECT_EQ(rig.Level(1)->FansNum(), 0);
}

// Each pass gives every level at most one step, in level order. From 0, 4 and 8 fans the first
// pass leads to 1, 5 and 9 for 10 coins, and the last 2 coins take level 1 to 2. Since something
// was trained, running out brings neither the offer nor a toast.
TEST(OneKeyTraining, StopsQuietlyWhenTheMoneyRunsOutAfterSomeSteps) {
    TrainRig rig(3);
    rig.StopIncome();
    // A first pass pays 1 + 3 + 6 for levels 1 to 3, a second 2 for level 1's next step; then
    // nothing fits.
    rig.Info().Money() = 12;
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    rig.Run(0.5);
    EXPECT_EQ(rig.Level(1)->FansNum(), 2);
    EXPECT_EQ(rig.Level(2)->FansNum(), 5);
    EXPECT_EQ(rig.Level(3)->FansNum(), 9);
    EXPECT_EQ(rig.Info().Money().Value(), 0);
    EXPECT_EQ(rig.OpenCount(Star::UIRewardPop::PATH), 0u);
    EXPECT_TRUE(rig.Toasts().empty());
}

// Level 1's ladder made of 2000 one-coin steps, so one-key training runs over several frames.
constexpr int kLongLadder = 2000;
// The two edits depend on each other: the first points the entry with id 10 at the ids 900000 to
// 902000, and the second adds the rows with those ids. At one coin a step the money spent equals
// the fans gained, which the tests below use.
GameRigOptions LongLadder() {
    GameRigOptions options;
    auto ladder = [](Engine::Json& table) {
        for (auto& row : table["_entryList"])
            if (row["_id"] == 10) row["_datastart"] = 900000, row["_dataend"] = 900000 + kLongLadder;
    };
    auto steps = [](Engine::Json& table) {
        // The inclusive end gives 2001 rows for 2000 steps. The last one, with fans equal to the
        // maximum, lets the search find the top instead of a missing row.
        for (int fans = 0; fans <= kLongLadder; ++fans)
            table["_entryList"].push_back({{"_dataId", 900000 + fans}, {"_fans", fans}, {"_fansmax", kLongLadder},
                                           {"_cost", 1}, {"_reward", 1}, {"_rewardtime", 5}});
    };
    options.tables = {{"TrainCfg", ladder}, {"TrainCfgInfo", steps}};
    return options;
}

TEST(OneKeyTraining, IncomePaidWhileItRunsStaysCredited) {
    TrainRig rig(1, LongLadder());
    rig.StopIncome();
    rig.Info().Money() = 3000;
    auto& changes = rig.WatchMoney();
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    ASSERT_TRUE(rig.page->IsTrainRunning()); // 2000 passes: it lets six frames pass
    EXPECT_TRUE(changes.empty());
    rig.Info().Money() = rig.Info().Money().Value() + 5000; // as an income tick would
    // A train tap meanwhile is refused with a word.
    ASSERT_TRUE(rig.TapRow(0, kTrainButton));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.page->IsTrainRunning(); }, 2));
    EXPECT_EQ(rig.Level(1)->FansNum(), kLongLadder);
    EXPECT_EQ(rig.Info().Money().Value(), 3000 + 5000 - kLongLadder);
    // The run must charge the money as it stands at the end, not write back what it started with:
    // 3000 + 5000 = 8000, then 8000 - 2000 = 6000. Writing back 3000 - 2000 would lose the income.
    EXPECT_EQ(changes, (std::vector<BigInteger>{8000, 6000}));
    rig.Run(0.1);
    const auto& toasts = rig.Toasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "正在一键培养中,请稍等"), toasts.end());
}

// Fans grow while the run goes on, but their price is normally taken at the end. A pause in
// between has to settle the part already trained, or the file would hold fans that were never paid
// for.
TEST(OneKeyTraining, GoingToTheBackgroundMidRunChargesWhatWasSpentSoFar) {
    TrainRig rig(1, LongLadder());
    rig.Info().Money() = 3000;
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    ASSERT_TRUE(rig.page->IsTrainRunning());
    const int fans = rig.Level(1)->FansNum();
    ASSERT_GT(fans, 0);
    Engine::Application::NotifyPause(true); // the income service writes the record now
    EXPECT_EQ(rig.Info().Money().Value(), 3000 - fans);
    // What the file holds now: the fans trained so far with their price.
    const Engine::Json stored = rig.Stored("PlayerInfo");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["_money"], std::to_string(3000 - fans));
    EXPECT_EQ(stored["_unlockPetsList"][0]["_fansNum"], fans);
    Engine::Application::NotifyPause(false);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.page->IsTrainRunning(); }, 2));
    // The rest of the run charges just the steps after the pause, so the total is 2000 and 1000 is
    // left. Charging the first part twice would leave less.
    EXPECT_EQ(rig.Info().Money().Value(), 3000 - kLongLadder);
}

TEST(TrainingEvents, TheFirstDayCountsStepsAndLogsItsMilestonesLaterDaysNothing) {
    struct Case {
        const char* name;
        bool firstDay;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"first day", true, {"cus_fd_educate_time_1", "cus_fd_educate_time_5", "cus_fd_educate_time_10"}},
        {"a later day", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrainRig rig(30);
        rig.StopIncome();
        // The clock constant is in milliseconds and the login time in seconds, hence the division.
        // Taking off 86400 puts the first login a day earlier, so that today is no longer the
        // first day.
        const std::int64_t day = kMarch10Morning / 1000 - (c.firstDay ? 0 : 86400);
        Star::Data::LocalStorage::PlayerData().FirstLoginTime() = static_cast<std::int32_t>(day);
        rig.Info().Money() = 100; // 12 steps: level 1's four, then level 2's, 3's, 4's first ones …
        // Events logged while the rig was set up are dropped before the run.
        rig.events->events.clear();
        ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
        rig.Run(0.5);
        std::vector<std::string> logged;
        for (const auto& key : rig.Events())
            if (key.rfind("cus_fd_educate_time_", 0) == 0) logged.push_back(key);
        // Comparing whole lists checks the order too, and that twelve steps log each milestone
        // once.
        EXPECT_EQ(logged, c.events);
        EXPECT_EQ(rig.Info().totalTrainCount > 0, c.firstDay);
    }
}

// With 9999 fans no row of the ladder matches, so there is no price to show and the button goes.
// One-key training must neither stop at such a level nor change it: level 2 still climbs from 4
// fans to 8.
TEST(TrainTab, AMissingTrainingStepHidesTheButtonAndOneKeySkipsTheLevel) {
    TrainRig rig(2);
    rig.StopIncome();
    rig.Level(1)->SetFansNum(9999); // beyond level 1's ladder
    rig.page->Grid()->RefreshAllShownItem();
    rig.Run(0.05);
    EXPECT_TRUE(rig.log.Contains(Engine::LogType::Error, "培养配置出错 petID not find entry null -- 10"));
    EXPECT_FALSE(rig.RowVisible(0, kTrainButton));
    rig.Info().Money() = 1000;
    ASSERT_TRUE(rig.Tap("**/UITrain/**/BtnOneKey"));
    rig.Run(0.5);
    EXPECT_EQ(rig.Level(1)->FansNum(), 9999);
    EXPECT_EQ(rig.Level(2)->FansNum(), 8);
}

TEST(TrainTab, HidingTheTabHidesItsRowsAndShowingRedrawsThem) {
    TrainRig rig(1);
    rig.page->OnPageSwitch(false);
    EXPECT_FALSE(rig.ui.IsVisible(*rig.Element(0, kTrainButton)));
    // Changed while the rows are hidden and without asking for a redraw, so the new text can only
    // come from showing the tab again.
    rig.Level(1)->SetFansNum(3);
    rig.page->OnPageSwitch(true);
    rig.Run(0.05);
    EXPECT_EQ(rig.RowText(0, kFans), "粉丝3万");
}

TEST(RedPacket, AWatchedGiftClearsTheRowsPacketForGoodAndTheBackEndPaysIt) {
    TrainRig rig(2, {.backEnd = true});
    // Every roll answers its highest: the income's ticks bring no new red packet while the test
    // watches, and the gift is the largest.
    Engine::Random::SetSource([] { return 1.0; });
    rig.Info().UpdatePetRewardState(2, true);
    rig.Run(0.1);
    ASSERT_TRUE(rig.RowVisible(1, kRedPacket));
    EXPECT_FALSE(rig.RowVisible(0, kRedPacket));

    // Giving up leaves the packet.
    ASSERT_TRUE(rig.TapRow(1, kRedPacket));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Visible("**/UIGiftPopup/content_tr"); }, 2));
    rig.Run(3.1);
    ASSERT_TRUE(rig.Tap("**/UIGiftPopup/content_tr/btnGiveUp_tr"));
    rig.Run(0.5);
    EXPECT_TRUE(rig.Level(2)->HasReward());
    EXPECT_TRUE(rig.RowVisible(1, kRedPacket));

    ASSERT_TRUE(rig.TapRow(1, kRedPacket));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Visible("**/UIGiftPopup/content_tr/btnGet_tr"); }, 2));
    rig.Run(0.6); // grown in
    ASSERT_TRUE(rig.Tap("**/UIGiftPopup/content_tr/btnGet_tr"));
    // Waits for both effects, since the packet's flag and the cash need not change in the same
    // frame.
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.Level(2)->HasReward() && rig.Info().Cash().Value() > 0; }, 10));
    rig.Run(0.1);
    EXPECT_FALSE(rig.RowVisible(1, kRedPacket));
    EXPECT_EQ(rig.Info().Cash().Value(), 30);
    // The claim's write and the income's writes of the same record end with the latest state.
    rig.Run(3);
    const Engine::Json stored = rig.Stored("PlayerInfo");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["_unlockPetsList"][1]["_hasReward"], false);
    // The income keeps running here, so the money has no fixed amount to expect. The file is
    // compared with the live record instead, which fails if an older write lands last.
    EXPECT_EQ(stored["_money"], rig.Info().Money().Value().ToString());
    EXPECT_EQ(stored["_cash"], rig.Info().Cash().Value());
}

} // namespace
} // namespace StarTest
