// The main page in the game scene: its tabs open their pages and switch with one click each,
// unlock with the best star level, the header follows the records, and it answers the message
// hub. The tab pages are small fakes; everything else is the shipped game.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/audio/AudioManager.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/Pet.h"
#include "game/data/PlayerData.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/TaskUtil.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/main/UIMain.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "tests/game/roster/GameDevice.h"

namespace {

using Star::MainPage;
using Star::UIMain;
using Step = Star::TutorialManager::eGuideStep;
using StarTest::FakeTab;

constexpr const char* kClick = "Common/Audio/click";

class MainScreen : public testing::Test {
protected:
    // The game scene straight away, with the tab pages faked and no back end.
    void Open(Step step = Step::eFirstSelect) {
        device.UseFakeTabs();
        device.Boot("http://127.0.0.1:1/prod");
        Star::TutorialManager::Instance()->SetTutorialStep(step);
        PutStar(1, 11); // past the first star: an empty board would ask for it in a popup
        device.LoadScene("Game/Game");
        ASSERT_TRUE(device.Pump([&] { return Main() && Tab(MainPage::Economy); }));
    }
    UIMain* Main() { return device.Find<UIMain>("**/UIMain"); }
    FakeTab* Tab(MainPage page) { return dynamic_cast<FakeTab*>(Main()->TabPage(page)); }
    Star::Data::PlayerInfoData& Info() { return Star::Data::LocalStorage::Require().PlayerInfoData(); }
    void PutStar(std::int32_t level, std::int32_t pos) {
        auto pet = std::make_shared<Star::Data::Pet>(1000 + level, level, 0, 5, 10, 1);
        pet->SetPetPos(pos);
        Info().AddPet(pet);
    }
    int Clicks() { return OFramework::Ossel::AudioMgr()->PlayingSoundsCount(kClick); }

    StarTest::GameDevice device;
};

TEST_F(MainScreen, EveryTabPageIsMadeAtOnceAndOnlyTheChosenOneShows) {
    Open();
    for (MainPage page : {MainPage::Recruit, MainPage::Train, MainPage::Invest, MainPage::Economy}) {
        ASSERT_TRUE(Tab(page));
        EXPECT_EQ(Tab(page)->switches, std::vector<bool>{page == MainPage::Recruit}) << static_cast<int>(page);
    }
    EXPECT_EQ(Clicks(), 0) << "making the pages is silent";
    EXPECT_EQ(Main()->TabPage(MainPage::Task), nullptr);
    EXPECT_THROW(Main()->SwitchPage(MainPage::Task), std::out_of_range);
    EXPECT_THROW(Main()->SwitchPage(MainPage::Rank), std::out_of_range);
    EXPECT_THROW(Main()->SwitchPage(static_cast<MainPage>(42)), std::out_of_range);

    // Recruit -> training: both toggles change, each clicks once.
    device.driver.Tap("**/UIMain/tabbar_tr/trainToggle");
    device.Frames(1);
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(Tab(MainPage::Recruit)->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(Tab(MainPage::Train)->switches, (std::vector<bool>{false, true}));
    EXPECT_EQ(Tab(MainPage::Invest)->switches, std::vector<bool>{false});
    EXPECT_FALSE(Tab(MainPage::Recruit)->GetNode().ActiveSelf());
    EXPECT_TRUE(Tab(MainPage::Train)->GetNode().ActiveSelf());

    Main()->SwitchPage(MainPage::Recruit);
    EXPECT_EQ(Tab(MainPage::Recruit)->switches.back(), true);
    EXPECT_EQ(Tab(MainPage::Train)->switches.back(), false);
}

TEST_F(MainScreen, TheInvestAndFilmTabsUnlockOnceAboveLevelsFourAndSeven) {
    Open();
    auto usable = [&](const char* toggle) { return device.driver.IsInteractable(std::string("**/UIMain/tabbar_tr/") + toggle); };
    PutStar(4, 0);
    device.Frames(3);
    EXPECT_FALSE(usable("investToggle")) << "level 4 keeps it locked";
    device.driver.Tap("**/UIMain/tabbar_tr/investToggle");
    device.Frames(1);
    EXPECT_EQ(Tab(MainPage::Invest)->switches, std::vector<bool>{false}) << "a locked tab does not open";

    PutStar(5, 1);
    EXPECT_FALSE(usable("investToggle"));
    device.Frames(1);
    EXPECT_TRUE(usable("investToggle")) << "the frame after a level-5 star";
    EXPECT_FALSE(device.driver.TryFind("**/investToggle/lock_img")->ActiveSelf());
    EXPECT_FALSE(usable("economyToggle"));

    // The level-5 star goes (merged away): the tab stays open.
    Info().RemovePet(**Info().PetsDic().Find(1));
    device.Frames(3);
    EXPECT_TRUE(usable("investToggle"));

    PutStar(8, 2);
    device.Frames(1);
    EXPECT_TRUE(usable("economyToggle"));
    device.driver.Tap("**/UIMain/tabbar_tr/economyToggle");
    device.Frames(1);
    EXPECT_EQ(Tab(MainPage::Economy)->switches.back(), true);
}

TEST_F(MainScreen, TheInvestAndFilmTabsMoveTheTutorialOn) {
    Open();
    auto& tutorial = *Star::TutorialManager::Instance();
    PutStar(8, 0);
    device.Frames(1);
    // The level-5 guide points at the invest tab; choosing the tab ends it and the film step
    // follows, whose guide the film tab ends in turn.
    tutorial.SetTutorialStep(Step::eInvest);
    Star::MsgMgr::Instance()->SendMsg(Star::eMsg::eFreshTutorial);
    ASSERT_TRUE(device.Pump([&] { return tutorial.View() && device.driver.IsVisible("**/responseObjs_tr/investToggle"); }));
    device.driver.Tap("**/investToggle");
    device.Frames(2);
    EXPECT_EQ(tutorial.GetTutorialStep(), Step::eEconomy);
    EXPECT_FALSE(tutorial.IsGuideShown());
    EXPECT_TRUE(device.driver.TryFind("**/UIMain/tabbar_tr/investToggle")) << "the tab is back in its bar";

    Star::MsgMgr::Instance()->SendMsg(Star::eMsg::eFreshTutorial);
    ASSERT_TRUE(device.Pump([&] { return device.driver.IsVisible("**/responseObjs_tr/economyToggle"); }));
    device.driver.Tap("**/economyToggle");
    device.Frames(2);
    EXPECT_EQ(tutorial.GetTutorialStep(), Step::eNextGuide);
    EXPECT_FALSE(tutorial.IsGuideShown());
}

TEST(MainScreenStart, AGameStartedOnALaterGuideStepMovesPastIt) {
    // Every toggle's first value runs the step check: the invest tab's moves the invest step on,
    // the film tab's then the film step.
    for (Step start : {Step::eInvest, Step::eEconomy}) {
        StarTest::GameDevice fresh;
        fresh.UseFakeTabs();
        fresh.Boot("http://127.0.0.1:1/prod");
        Star::TutorialManager::Instance()->SetTutorialStep(start);
        fresh.LoadScene("Game/Game");
        fresh.Frames(5);
        EXPECT_EQ(Star::TutorialManager::Instance()->GetTutorialStep(), Step::eNextGuide) << static_cast<int>(start);
    }
}

TEST_F(MainScreen, TheHeaderFollowsMoneyCashAndTheTaskMarker) {
    Open();
    auto text = [&](const char* path) { return device.Find<Engine::RichText>(path)->GetParsedText(); };
    Info().Money() = Engine::BigInteger::Parse("123456");
    Info().Cash() = 150;
    device.Frames(1);
    EXPECT_EQ(text("**/money_tr/moneyText"), "12.34万");
    EXPECT_EQ(text("**/cash_tr/cashText"), "1.50");
    Main()->OnMoneyX10Click();
    EXPECT_EQ(text("**/money_tr/moneyText"), "123.45万");

    // A new day's login task is reached and unclaimed: the marker shows; claimed, it goes.
    EXPECT_TRUE(device.driver.TryFind("**/_btnTask/taskRedDot")->ActiveSelf());
    Star::TaskUtil::SetItemGainedState(0);
    device.Frames(1);
    EXPECT_FALSE(device.driver.TryFind("**/_btnTask/taskRedDot")->ActiveSelf()) << "the next task is not reached";
}

TEST_F(MainScreen, AnEmptyBoardAsksForTheFirstStarAndAPendingRankPrizeIsOffered) {
    device.UseFakeTabs();
    device.Boot("http://127.0.0.1:1/prod");
    // As the login's user record leaves it, before the main page starts.
    Info().mRankRewardInfo() = Star::Server::RankRewardInfo{3, 120};
    device.LoadScene("Game/Game");
    ASSERT_TRUE(device.Pump([&] { return device.driver.TryFind("**/leftSignBtn") != nullptr; })) << "the pick-a-star popup";
    ASSERT_TRUE(device.Pump([&] { return device.driver.TryFind("**/UIRankRewardPop/mask/popwin") != nullptr; }));
    EXPECT_EQ(device.driver.Text("**/UIRankRewardPop/mask/popwin/labelRank_txtpro"), "恭喜您昨日在排行榜中获得了第3名");
    EXPECT_EQ(device.driver.Text("**/UIRankRewardPop/mask/popwin/labelReward_txtpro"), "点击领取1.20元红包奖励");
}

} // namespace
