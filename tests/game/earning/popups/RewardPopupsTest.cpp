// The reward popups on their real layouts, with the desktop simulator's videos and, for cash, the
// reference back end on 127.0.0.1: what each shows, what it credits, and what it never credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/data/GameUtil.h"
#include "game/earning/popups/RewardItem.h"
#include "game/earning/popups/UICongratsPopup.h"
#include "game/earning/popups/UIGiftPopup.h"
#include "game/earning/popups/UIRewardPop.h"
#include "game/roster/StarTools.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Node.h"
#include "server/ServerManager.h"
#include "tests/game/GameRig.h"

namespace StarTest {
namespace {

using OFramework::Ossel;
using Star::eRewardType;
using Star::GameUtil;
using Star::UICongratsPopup;
using Star::UIGiftPopup;
using Star::UIRewardPop;

// These paths lead to the node inside each popup that holds its controls, so the tests append
// child names to them for texts and buttons.
constexpr const char* kCongrats = "**/UICongratsPopup/content_tr";
constexpr const char* kGift = "**/UIGiftPopup/content_tr";
constexpr const char* kTwoHours = "**/UIRewardPop/mask/popwin";

// The band belongs to the simulator's native screen, not to the scene, so it is read from the
// simulator's state and not looked up as a node.
bool BandShown(GameRig& rig) { return rig.sim->Screen().Value().band.has_value(); }

// Opens a page and runs until it has started.
template <class T>
T* Open(GameRig& rig, const char* path) {
    // The outcome of the wait is not asserted here: a page that fails to open within the limit
    // gives nullptr, which callers check before using it.
    auto open = Ossel::OpenPageAsync<T>(path);
    rig.RunUntil([&] { return open.IsCompleted(); }, 2);
    rig.Run(0.1);
    return open.IsCompleted() ? open.Result() : nullptr;
}

// The back end's balance, read by crediting one more fen.
std::int32_t ServerBalancePlusOne(GameRig& rig) {
    // Reading changes what is read: each call leaves one fen more on the server, so callers expect
    // their figure plus one. A failed request gives -1, which no expected balance equals.
    auto credit = Star::Server::ServerManager::AddCash(1);
    EXPECT_TRUE(rig.RunUntil([&] { return credit.IsCompleted(); }));
    return credit.IsCompleted() && credit.Result() ? credit.Result()->cash : -1;
}

TEST(RewardPopups, EveryLayoutNamesOnlyWhatExists) {
    GameRig rig;
    for (const char* path : {UICongratsPopup::PATH, UIGiftPopup::PATH, UIRewardPop::PATH}) {
        SCOPED_TRACE(path);
        // The log is emptied for each path, so a warning found below belongs to the layout just
        // opened.
        rig.log.Clear();
        auto open = Ossel::OpenPageAsync(path);
        ASSERT_TRUE(rig.RunUntil([&] { return open.IsCompleted(); }, 2));
        // Only warnings that mention "Layout" fail the test, while a single error of any sort
        // does.
        for (const auto& line : rig.log.Lines(Engine::LogType::Warning)) EXPECT_EQ(line.find("Layout"), std::string::npos) << line;
        EXPECT_EQ(rig.log.Count(Engine::LogType::Error), 0u);
    }
}

TEST(CongratsPopup, ShowsTheAmountWithTheIconOfItsKind) {
    GameRig rig;
    struct Case {
        eRewardType type;
        Engine::BigInteger num;
        const char* text;
    };
    // Money is shortened in 万 (10000), so 12000 reads 1.2万. Cash is counted in fen, 100 to the
    // yuan: 30 reads 0.30, and 200 reads 2 without decimals.
    const Case cases[] = {
        {eRewardType::eMoney, 12000, "1.2万"},
        {eRewardType::eMoney, 0, "0"},
        {eRewardType::eCash, 30, "0.30"},
        {eRewardType::eCash, 200, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cash without crediting: no request leaves, so no back end is needed.
        GameUtil::OpenCommonRewardPage(c.type, c.num, false);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Visible(kCongrats); }, 2));
        const bool cash = c.type == eRewardType::eCash;
        EXPECT_EQ(rig.Text(std::string(kCongrats) + "/num_txtpro"), c.text);
        // The layout holds both icons, so each case checks that the right one shows and that the
        // other is hidden.
        EXPECT_EQ(rig.Visible(std::string(kCongrats) + "/money_tr"), !cash);
        EXPECT_EQ(rig.Visible(std::string(kCongrats) + "/cash_tr"), cash);
        rig.Run(0.6);
        ASSERT_TRUE(rig.Tap(std::string(kCongrats) + "/btnSure_tr"));
        rig.Run(0.1);
        // The popup has to be gone before the next case, or the next lookup of kCongrats could
        // meet the old one.
        EXPECT_EQ(rig.OpenCount(UICongratsPopup::PATH), 0u);
    }
}

TEST(CongratsPopup, ScalesInWithAnOvershootAndHoldsTheNativeBandWhileOpen) {
    GameRig rig;
    // Without a band at the start, the one seen later can only come from the popup.
    ASSERT_FALSE(BandShown(rig));
    GameUtil::OpenCommonRewardPage(eRewardType::eMoney, 5, true);
    // Waits for the node to exist, not to be visible, so that sampling begins as early in the
    // scale-in as possible.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ui.TryFind(kCongrats) != nullptr; }, 2));
    Engine::Node* content = rig.ui.Find(kCongrats);
    float largest = 0;
    // The peak lies somewhere inside the animation, so the largest scale is kept frame by frame.
    // Forty frames must also be enough for the scale to come to rest at 1.
    for (int frame = 0; frame < 40; ++frame) {
        largest = std::max(largest, content->LocalScale().x);
        rig.rt->RunFrames(1);
    }
    EXPECT_GT(largest, 1.02f); // out-back passes its end before it settles
    EXPECT_FLOAT_EQ(content->LocalScale().x, 1);
    EXPECT_TRUE(BandShown(rig));
    ASSERT_TRUE(rig.Tap(std::string(kCongrats) + "/btnSure_tr"));
    rig.Run(0.1);
    EXPECT_FALSE(BandShown(rig));
}

TEST(OpenCommonRewardPage, CreditsMoneyAtOnceAndLeavesCashAloneWithoutInforming) {
    GameRig rig;
    rig.Info().Money() = 1000;
    rig.Info().Cash() = 55;
    // The amount is parsed from text because it is beyond 64 bits. Adding it to 1000 gives
    // ...679901, which shows that the sum keeps every digit.
    GameUtil::OpenCommonRewardPage(eRewardType::eMoney, Engine::BigInteger::Parse("123456789012345678901"), true);
    // No frame has run since the call, so money has to be credited inside it, not when the popup
    // opens or closes.
    EXPECT_EQ(rig.Info().Money().Value(), Engine::BigInteger::Parse("123456789012345679901"));
    GameUtil::OpenCommonRewardPage(eRewardType::eCash, 30, false);
    rig.Run(1);
    // After a full second the balance is still 55, although the popup shows 0.30: without
    // informing, cash is display only.
    EXPECT_EQ(rig.Info().Cash().Value(), 55);
    EXPECT_EQ(rig.Text(std::string(kCongrats) + "/num_txtpro"), "0.30");
}

TEST(OpenCommonRewardPage, CashComesFromTheBackEndsAnswerAfterThePopupShows) {
    GameRig rig({.backEnd = true});
    std::vector<std::size_t> popupsWhenCredited;
    // Notes at each change of the cash how many congratulation popups are open, which is how the
    // order of showing and crediting is observed.
    auto watch = rig.Info().Cash().Changes().Subscribe(
        [&](const std::int32_t&) { popupsWhenCredited.push_back(rig.OpenCount(UICongratsPopup::PATH)); });
    rig.Info().Cash() = 7; // a local figure the back end never granted
    // Drops whatever the assignment above recorded, leaving only changes made by the grant.
    popupsWhenCredited.clear();

    GameUtil::OpenCommonRewardPage(eRewardType::eCash, 30, true);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Info().Cash().Value() != 7; }));
    EXPECT_EQ(rig.Info().Cash().Value(), 30); // the server's balance, not 7 + 30
    // One entry with the value 1 means a single change of the balance, made while the popup was
    // already open.
    EXPECT_EQ(popupsWhenCredited, std::vector<std::size_t>{1});
    EXPECT_TRUE(rig.log.Contains("AddCash 30: the balance is 30"));

    // Above the back end's cap for one grant: refused, the balance stays and nothing was added.
    GameUtil::OpenCommonRewardPage(eRewardType::eCash, 600, true);
    // A refusal leaves the balance as it was, so the wait is for the warning. The half second
    // after it gives a late credit time to appear.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.log.ContainsFragment(Engine::LogType::Warning, "AddCash 600 was refused"); }));
    rig.Run(0.5);
    EXPECT_EQ(rig.Info().Cash().Value(), 30);
    // The popup opens before the answer is known, so it still shows 600 fen as 6 after the
    // refusal.
    EXPECT_EQ(rig.Text(std::string(kCongrats) + "/num_txtpro"), "6");
    // 30 + 1: the refused 600 is missing on the server too, not only in the local figure.
    EXPECT_EQ(ServerBalancePlusOne(rig), 31);
}

TEST(GiftPopup, GivingUpIsOfferedAfterThreeSecondsAndPaysNothing) {
    GameRig rig({.backEnd = true});
    UIGiftPopup* gift = Open<UIGiftPopup>(rig, UIGiftPopup::PATH);
    ASSERT_NE(gift, nullptr);
    auto result = gift->WaitForResult();
    EXPECT_TRUE(BandShown(rig));
    const std::string giveUp = std::string(kGift) + "/btnGiveUp_tr";
    // Opening already ran at least 0.1 s, so this reaches about 2.9 s with the button still
    // hidden, and the next 0.2 s pass the three-second mark.
    rig.Run(2.8);
    EXPECT_FALSE(rig.Visible(giveUp));
    rig.Run(0.2);
    EXPECT_TRUE(rig.Visible(giveUp));
    ASSERT_TRUE(rig.Tap(giveUp));
    ASSERT_TRUE(rig.RunUntil([&] { return result.IsCompleted(); }, 1));
    EXPECT_FALSE(result.Result());
    EXPECT_FALSE(BandShown(rig));
    EXPECT_EQ(rig.OpenCount(UICongratsPopup::PATH), 0u);
    // The 1 is the fen this check adds itself, so the balance was 0.
    EXPECT_EQ(ServerBalancePlusOne(rig), 1);
}

TEST(GiftPopup, AWatchedVideoPaysTenTwentyOrThirtyFenThroughTheBackEnd) {
    GameRig rig({.backEnd = true});
    struct Case {
        double roll;
        std::int32_t fen;
    };
    // The three rolls at the ends and the middle of the draw.
    const Case cases[] = {{0.0, 10}, {0.5, 20}, {0.999999, 30}};
    // One rig serves all the cases, so the balance grows 10, 30, 60 and the final check expects
    // 61.
    std::int32_t balance = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        UIGiftPopup* gift = Open<UIGiftPopup>(rig, UIGiftPopup::PATH);
        ASSERT_NE(gift, nullptr);
        auto result = gift->WaitForResult();
        // Fixed only after the page has opened and just before the tap that leads to the draw. The
        // source is static, so it is reset once the result is in.
        Engine::Random::SetSource([roll = c.roll] { return roll; });
        ASSERT_TRUE(rig.Tap(std::string(kGift) + "/btnGet_tr"));
        ASSERT_TRUE(rig.RunUntil([&] { return result.IsCompleted(); }, 10));
        Engine::Random::SetSource({});
        EXPECT_TRUE(result.Result());
        balance += c.fen;
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Info().Cash().Value() == balance; }));
        EXPECT_EQ(rig.Text(std::string(kCongrats) + "/num_txtpro"), Star::StarTools::ToCashShowStr(c.fen));
        ASSERT_TRUE(rig.Tap(std::string(kCongrats) + "/btnSure_tr"));
        rig.Run(0.1);
    }
    EXPECT_EQ(ServerBalancePlusOne(rig), balance + 1);
}

TEST(GiftPopup, AVideoThatDoesNotPayKeepsThePopupOpenWithAMessage) {
    GameRig rig;
    UIGiftPopup* gift = Open<UIGiftPopup>(rig, UIGiftPopup::PATH);
    ASSERT_NE(gift, nullptr);
    auto result = gift->WaitForResult();
    // Has to be set before the tap, as it applies to the next video shown.
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Skip);
    ASSERT_TRUE(rig.Tap(std::string(kGift) + "/btnGet_tr"));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.Toasts().empty(); }, 10));
    EXPECT_EQ(rig.Toasts(), std::vector<std::string>{"广告正在准备中..."});
    // The result stays pending, so whoever awaits it is not told of a refusal and the player can
    // try again.
    EXPECT_FALSE(result.IsCompleted());
    EXPECT_TRUE(rig.Visible(kGift));
    EXPECT_EQ(rig.OpenCount(UICongratsPopup::PATH), 0u);
    EXPECT_FALSE(gift->_isReward);
}

TEST(TwoHoursOfIncome, IsSevenThousandTwoHundredSecondsOfTheTablesIncome) {
    GameRig rig;
    EXPECT_EQ(UIRewardPop::TwoHoursIncome(), 0);
    // Levels 1 to 3 earn 1 every 5 s, 2 and 5 every 4 s: 1.95 a second.
    rig.UnlockLevels(3);
    // 1/5 + 2/4 + 5/4 = 1.95 a second, and 1.95 x 7200 = 14040.
    EXPECT_EQ(UIRewardPop::TwoHoursIncome(), 14040);
    // Training changes a level's own income, not the table's.
    rig.Level(2)->SetProfitNum(1000000);
    EXPECT_EQ(UIRewardPop::TwoHoursIncome(), 14040);
}

TEST(RewardPop, AWatchedVideoPaysTwoHoursInTheCongratulationPopup) {
    struct Case {
        const char* name;
        int levels;
        const char* shown;
        std::int64_t paid;
    };
    // The popup shortens 14040 to 1.4万 while the full 14040 is paid. With no stars the popup still
    // appears, showing and paying 0.
    const Case cases[] = {{"no stars", 0, "0", 0}, {"three levels", 3, "1.4万", 14040}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that levels and money of one do not reach the next.
        GameRig rig;
        rig.UnlockLevels(c.levels);
        rig.Info().Money() = 100;
        ASSERT_NE(Open<UIRewardPop>(rig, UIRewardPop::PATH), nullptr);
        ASSERT_TRUE(rig.Tap(std::string(kTwoHours) + "/btnReward_tr"));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Visible(kCongrats); }, 10));
        EXPECT_EQ(rig.OpenCount(UIRewardPop::PATH), 0u);
        EXPECT_EQ(rig.Text(std::string(kCongrats) + "/num_txtpro"), c.shown);
        EXPECT_EQ(rig.Info().Money().Value(), 100 + c.paid);
    }
}

TEST(RewardPop, WithoutAPaidVideoItStaysSilentlyUntilClosed) {
    GameRig rig;
    rig.UnlockLevels(2);
    rig.Info().Money() = 100;
    ASSERT_NE(Open<UIRewardPop>(rig, UIRewardPop::PATH), nullptr);
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Error);
    ASSERT_TRUE(rig.Tap(std::string(kTwoHours) + "/btnReward_tr"));
    // Nothing signals a silent failure, so a fixed time is run and the checks below look for the
    // absence of any effect.
    rig.Run(5);
    EXPECT_TRUE(rig.Visible(kTwoHours));
    // Unlike the gift popup, this one shows no message when the video does not pay.
    EXPECT_TRUE(rig.Toasts().empty());
    EXPECT_EQ(rig.OpenCount(UICongratsPopup::PATH), 0u);
    EXPECT_EQ(rig.Info().Money().Value(), 100);
    ASSERT_TRUE(rig.Tap(std::string(kTwoHours) + "/btnClose_tr"));
    rig.Run(0.1);
    EXPECT_EQ(rig.OpenCount(UIRewardPop::PATH), 0u);
}

} // namespace
} // namespace StarTest
