// The recruit board on the real pages and records: the next star's level, recruiting, the merge
// and its first-time pick, the level cap, the release, recruits from videos and from the timer,
// and the tutorial's first minutes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/roster/EventListener.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/UITutorial_view.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"
#include "tests/game/roster/board/BoardFixture.h"

using namespace StarTest;
using Engine::LogType;
using Star::eRecruitPopType;

namespace {

// Short forms for the sexes given to Put, Reached and IdOf. The usual order is to launch, skip the
// tutorial, fill the record and the places, and then open the board, so that its first offer comes
// from the prepared roster.
constexpr ePetSex M = ePetSex::eMale;
constexpr ePetSex F = ePetSex::eFemale;

// Keeps what reaches the message hub after the board's own handler.
class MessageProbe : public Star::IMsg {
public:
    bool HandleMsg(Star::eMsg ms, const std::any&) override {
        received.push_back(ms);
        return false;
    }
    // One entry for each delivery, repeats included, so the size tells how many times a message
    // came.
    std::vector<Star::eMsg> received;
};

} // namespace

// A drop below level 1 is expected to end at 1: from a best of 9 the three drops give 1, 0 and -1,
// and all the draws are level 1. From 15 they give 7, 6 and 5. An empty board has no best level
// and offers level 1 too.
TEST_F(BoardTest, TheNextStarComesEightNineOrTenLevelsBelowTheBest) {
    struct Case {
        const char* name;
        std::int32_t best;                        // 0: an empty board
        std::map<std::int32_t, double> expected;  // level -> share of the draws
    };
    const Case cases[] = {
        {"best level 9", 9, {{1, 1.0}}},
        {"best level 15", 15, {{7, 0.5}, {6, 0.3}, {5, 0.2}}},
        {"an empty board", 0, {{1, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDevice();
        Launch();
        SkipTutorial();
        // A drawn level has to be signed already, or GetNextPet has no star to give. The sexes
        // alternate, odd F and even M, so the level alone tells which sex to expect.
        for (std::int32_t lv = 1; lv <= std::max(c.best, 1); ++lv) Reached(lv, lv % 2 ? F : M);
        if (c.best) Put(c.best, M, 3);

        std::mt19937 source(20260310);
        std::uniform_real_distribution<double> uniform(0, 1);
        // The fixed seed makes the generator repeat its sequence. The function refers to locals of
        // this pass of the loop, so it is taken out again before they go.
        Engine::Random::SetSource([&] { return uniform(source); });
        std::map<std::int32_t, int> seen;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            auto pet = UIRecruit::GetNextPet();
            ASSERT_NE(pet, nullptr);
            EXPECT_EQ(pet->Sex(), pet->Level() % 2 ? F : M) << "the sex signed for the level";
            ++seen[pet->Level()];
        }
        Engine::Random::SetSource({});
        // Equal sizes rule out a level that is not expected. The tolerance is a little over three
        // standard deviations: for a half of 20000 draws one is sqrt(0.25 / 20000), about 0.0035,
        // against 0.012.
        ASSERT_EQ(seen.size(), c.expected.size());
        for (auto [level, share] : c.expected) EXPECT_NEAR(seen[level] / double(draws), share, 0.012) << "level " << level;

        // The button shows the star it offers.
        OpenBoard();
        ASSERT_NE(Board()->NextPet(), nullptr);
        EXPECT_EQ(Text(Board()->labelLv_txtpro), "Lv:" + std::to_string(Board()->NextPet()->Level()));
    }
}

TEST_F(BoardTest, TheRollDecidesTheDropAtItsBoundaries) {
    Launch();
    SkipTutorial();
    for (std::int32_t lv = 1; lv <= 15; ++lv) Reached(lv);
    Put(15, M, 0);
    // Of ten equal rolls, 0 to 4 drop eight levels (15 to 7), 5 to 7 drop nine and 8 to 9 drop
    // ten. The pairs are the first and last roll of each range, so a boundary moved by one fails.
    const std::pair<int, std::int32_t> rolls[] = {{0, 7}, {4, 7}, {5, 6}, {7, 6}, {8, 5}, {9, 5}};
    for (auto [roll, level] : rolls) {
        // The middle of the roll's tenth, 0.55 for roll 5, keeps clear of rounding at the edges.
        Engine::Random::SetSource([roll] { return (roll + 0.5) / 10; });
        EXPECT_EQ(UIRecruit::GetNextPet()->Level(), level) << "roll " << roll;
    }
    Engine::Random::SetSource({});
}

TEST_F(BoardTest, ARecruitPutsTheNextStarOnTheFirstFreePlaceAndSpendsOne) {
    Launch();
    SkipTutorial();
    Reached(1, F);
    // Places 0 and 2 are taken, so the free places are filled in the order 1, then 3. The best
    // level is 3, which brings the offer down to the level 1 signed above.
    Put(3, M, 0);
    Put(2, M, 2);
    OpenBoard();
    ASSERT_EQ(Info().RecruitNum().Value(), 20);
    const Standing offered = Of(*Board()->NextPet());
    ASSERT_TRUE(TapRecruit());
    EXPECT_EQ(Held().at(1), offered);
    EXPECT_EQ(Info().RecruitNum().Value(), 19);
    EXPECT_EQ(Text(Board()->labelSur_txtpro), "19/20");
    ExpectConsistent();
    EXPECT_EQ(events->Keys(), std::vector<std::string>{"cus_buy_button_click"});

    ASSERT_TRUE(TapRecruit());
    EXPECT_TRUE(Held().contains(3));
    EXPECT_EQ(Info().RecruitNum().Value(), 18);
}

// The two refusals have different causes: the full board has a star to offer but no place for it,
// the other has free places but no star. Both leave the count and the roster alone, and the error
// about the position belongs to the full board.
TEST_F(BoardTest, AFullBoardOrNoStarToOfferSpendsNothing) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> levels; // of the stars at places 0, 1, ...
        bool reachedBelow;                // whether the levels below them were reached
        bool fullLogged;
    };
    const Case cases[] = {
        {"twelve stars and 5 recruits", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true, true},
        // Level 12 offers level 4 at best, which this record never reached.
        {"a level never reached", {12}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDevice();
        Launch();
        SkipTutorial();
        // Put makes a level reached as well, so the full board, whose best of 12 drops to 4, 3 or
        // 2, has its offer signed.
        if (c.reachedBelow) Reached(1);
        for (size_t i = 0; i < c.levels.size(); ++i) Put(c.levels[i], M, static_cast<std::int32_t>(i));
        Info().RecruitNum() = 5;
        OpenBoard();
        EXPECT_EQ(Board()->NextPet() == nullptr, !c.reachedBelow);
        const Roster before = Held();
        Engine::LogCapture tapLog(true);
        ASSERT_TRUE(TapRecruit());
        EXPECT_EQ(Info().RecruitNum().Value(), 5);
        EXPECT_EQ(Held(), before);
        EXPECT_EQ(tapLog.Contains(LogType::Error, "not empty position"), c.fullLogged);
        ExpectConsistent();
    }
}

// The tapped star's place gets the next level and the partner's place is emptied. With level 4 at
// 2, 5 and 7, a tap on 7 uses up 2, leaves 5 alone and puts level 5 on 7.
TEST_F(BoardTest, TappingAStarMergesItWithTheFirstStarOfItsLevelInTheRostersOrder) {
    Launch();
    SkipTutorial();
    // Level 5 is signed beforehand, so the merge gives that star at once, F whatever the merged
    // two were, without a pick.
    Reached(5, F);
    Put(4, M, 2);
    Put(4, M, 5);
    Put(4, F, 7);
    OpenBoard();
    ASSERT_TRUE(TapPlace(7));
    const Roster held = Held();
    EXPECT_FALSE(held.contains(2)) << "the partner is the first level-4 star placed";
    EXPECT_EQ(held.at(5).level, 4);
    EXPECT_EQ(held.at(7), (Standing{IdOf(5, F), 5, F})) << "the level's signed sex";
    ExpectConsistent();
    ASSERT_FALSE(events->Keys().empty());
    EXPECT_EQ(events->Keys().front(), "cus_star_merge");
    EXPECT_TRUE(Open<UIChooseStarPopup>().empty());
}

// Such a merge has two halves. The tap removes both stars, and until the pick is made the roster
// is empty and level 4 counts as not reached. The pick then puts the star on place 4 and marks the
// level.
TEST_F(BoardTest, AFirstTimeLevelEmptiesBothPlacesAndIsSignedWhereTheTappedStarStood) {
    Launch();
    SkipTutorial();
    Put(3, M, 0);
    Put(3, F, 4);
    OpenBoard();
    ASSERT_TRUE(TapPlace(4));
    EXPECT_TRUE(Held().empty());
    ExpectConsistent();
    EXPECT_TRUE(Place(0)->IsEmpty());
    EXPECT_TRUE(Place(4)->IsEmpty());
    EXPECT_FALSE(Info().IsExistedLevelPet(4));

    UIChooseStarPopup* popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TargetPos(), 4);
    EXPECT_EQ(popup->GetNode().Parent(), &OFramework::Ossel::GetCanvas(OFramework::Page::E_PageLayer::Popup)->GetNode());
    EXPECT_EQ(driver->Text(*popup->GetNode().Find("content/level_txt")), "Lv.4 · 选择一名艺人签约");
    // Taken before the tap, so the wait already exists when the pick completes it and its value
    // can be read once the popup has closed.
    auto result = popup->WaitForResult();
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*popup->rightSignBtn));
    ASSERT_TRUE(rt->RunUntil([&] { return result.IsCompleted(); }, 1));
    EXPECT_EQ(result.Result(), IdOf(4, F));
    EXPECT_TRUE(Open<UIChooseStarPopup>().empty());
    EXPECT_EQ(Held(), (Roster{{4, {IdOf(4, F), 4, F}}}));
    EXPECT_TRUE(Info().IsExistedLevelPet(4));
    EXPECT_EQ(Info().GetPetSex(4), F);
    ExpectConsistent();
}

TEST_F(BoardTest, AStarAtTheLevelCapDoesNotMerge) {
    Launch();
    SkipTutorial();
    EXPECT_EQ(Recruit().GetLevelCap(), 30) << "60 rows: 30 levels";
    Put(30, M, 0);
    Put(30, F, 1);
    // A lower star keeps level 30 from being the lowest, so the release button has no cause to
    // show on place 1.
    Put(29, M, 2);
    OpenBoard();
    ASSERT_TRUE(TapPlace(1));
    rt->RunUntil([&] { return !Open<Star::Common::UIToastPopup>().empty(); }, 1);
    auto toasts = Open<Star::Common::UIToastPopup>();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(Text(toasts[0]->MessageLbl), "已满级");
    EXPECT_EQ(Held().size(), 3u);
    EXPECT_FALSE(Place(1)->BtnFree()->ActiveSelf());
}

// Level 2 at place 0 is the lowest and has no partner, so a tap on it brings up the release
// button, while level 3 at place 1 gets none. Of the three ways out of the popup, the first gives
// the star up.
TEST_F(BoardTest, TheReleaseButtonShowsOnALowestStarWithoutAPartnerAndItsPopupDecides) {
    struct Case {
        const char* button;
        bool released;
    };
    const Case cases[] = {
        {"content/UnlockPets_tr/btnUnlock_tr", true},
        {"content/UnlockPets_tr/btnKeep_tr", false},
        {"content/btnClose_tr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        NewDevice();
        Launch();
        SkipTutorial();
        Put(2, F, 0);
        Put(3, M, 1);
        OpenBoard();
        ASSERT_TRUE(TapPlace(1)); // not of the lowest level
        EXPECT_FALSE(Place(1)->BtnFree()->ActiveSelf());
        ASSERT_TRUE(TapPlace(0));
        ASSERT_TRUE(Place(0)->BtnFree()->ActiveSelf());

        ASSERT_TRUE(driver->Tap(*Place(0)->BtnFree()));
        UIRecruitPopup* popup = RecruitPopup();
        ASSERT_NE(popup, nullptr);
        // eUnlockPet is the mode for letting a star go, and btnUnlock_tr the button that does it.
        // The same page in eGainRecruitCount mode offers the video.
        EXPECT_EQ(popup->Mode(), eRecruitPopType::eUnlockPet);
        EXPECT_EQ(popup->UnlockPetPos(), 0);
        EXPECT_TRUE(popup->UnlockPets_tr->ActiveSelf());
        EXPECT_FALSE(popup->GainCount_tr->ActiveSelf());
        EXPECT_NE(driver->Text(*popup->GetNode().Find("content/UnlockPets_tr/name_txt")).find("Lv.2"), std::string::npos);
        LetPopupGrowIn();
        ASSERT_TRUE(driver->Tap(*popup->GetNode().Find(c.button)));
        EXPECT_TRUE(Open<UIRecruitPopup>().empty());
        EXPECT_EQ(Held().contains(0), !c.released);
        EXPECT_TRUE(Info().IsExistedLevelPet(2)) << "the level stays unlocked";
        EXPECT_FALSE(Place(0)->BtnFree()->ActiveSelf());
        ExpectConsistent();
    }
}

TEST_F(BoardTest, AWatchedVideoGivesTenRecruitsUpToTheMaximum) {
    struct Case {
        const char* outcome;
        std::int32_t before, after;
        bool closed;
    };
    const Case cases[] = {
        {"reward", 15, 20, true}, // not 25
        {"reward", 0, 10, true},
        {"skip", 15, 15, false},  // closed early: nothing, and the popup stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outcome) + " from " + std::to_string(c.before));
        NewDevice();
        Launch(true);
        SkipTutorial();
        Put(1, M, 0);
        Info().RecruitNum() = c.before;
        OpenBoard();
        // At zero the recruit button itself leads to the popup. With 15 left a tap would spend
        // one, so the page is opened directly.
        if (c.before == 0) {
            ASSERT_TRUE(TapRecruit()); // out of recruits: the popup offers a video
            EXPECT_TRUE(log.Contains(LogType::Log, "no recruit count"));
        } else {
            OFramework::Ossel::OpenPageAsyncForget(UIRecruitPopup::PATH, eRecruitPopType::eGainRecruitCount);
        }
        UIRecruitPopup* popup = RecruitPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->GainCount_tr->ActiveSelf());
        EXPECT_FALSE(popup->UnlockPets_tr->ActiveSelf());
        LetPopupGrowIn();
        // The outcome is for the next video shown, so it is set before the tap that starts one.
        sim->SetNextShowOutcome(*Engine::ParseShowOutcome(c.outcome));
        ASSERT_TRUE(driver->Tap(*popup->btnGetCount_tr));
        // The loop below ends when the count moves or after six seconds on the fake clock. A
        // skipped video uses up all six, which leaves time for a reward that should not come to
        // show itself.
        const double tapped = rt->Fake().RealtimeSinceStartup();
        while (Info().RecruitNum().Value() == c.before && rt->Fake().RealtimeSinceStartup() - tapped < 6) Run(1.0 / 60);
        Run(0.1);
        EXPECT_EQ(Info().RecruitNum().Value(), c.after);
        EXPECT_EQ(Open<UIRecruitPopup>().empty(), c.closed);
        EXPECT_EQ(!Open<Star::Common::UIToastPopup>().empty(), c.closed) << "获取成功";
        if (c.closed) {
            EXPECT_EQ(Text(Open<Star::Common::UIToastPopup>()[0]->MessageLbl), "获取成功");
            EXPECT_EQ(Text(Board()->labelSur_txtpro), std::to_string(c.after) + "/20");
        }
    }
}

TEST_F(BoardTest, RecruitsComeBackOneAMinuteUpToTheMaximum) {
    Launch();
    SkipTutorial();
    Reached(1);
    Info().RecruitNum() = 10;
    OpenBoard();
    rt->RunFor(59);
    EXPECT_EQ(Info().RecruitNum().Value(), 10);
    rt->RunFor(1.1);
    EXPECT_EQ(Info().RecruitNum().Value(), 11);
    EXPECT_EQ(Text(Board()->labelSur_txtpro), "11/20");
    rt->RunFrames(1, 130); // one long frame: its two minutes count
    EXPECT_EQ(Info().RecruitNum().Value(), 13);
    rt->RunFrames(1, 3600);
    EXPECT_EQ(Info().RecruitNum().Value(), 20);
    EXPECT_EQ(Text(Board()->labelSur_txtpro), "20/20");
}

// The steps move on by what the player does, in the order pick, recruit, merge, so each part below
// needs the one before it. A guide moves the nodes it leaves open to taps under its own node, and
// they return to their parents afterwards.
TEST_F(BoardTest, ANewPlayersFirstMinutesSignRecruitAndMergeUnderTheGuides) {
    Launch();
    OpenBoard(); // an empty board asks for the first star
    UIChooseStarPopup* popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TargetPos(), 0);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("TutorialStep", -1), 0);
    auto* guide = TutorialManager::Instance();
    ASSERT_TRUE(rt->RunUntil([&] { return guide->View() && guide->View()->GetNode().ActiveInHierarchy(); }, 1));
    Engine::Node* lifted = guide->View()->responseObjs_tr.Get();
    EXPECT_EQ(popup->leftSignBtn->Parent(), lifted);
    EXPECT_EQ(popup->rightSignBtn->Parent(), lifted);
    EXPECT_EQ(Text(guide->View()->label_txtpro), "请选择一名您想要签约的艺人，每次解锁新艺人都可以选择签约一名新艺人哦");

    // Sign the first star: the recruit button is the one thing to tap.
    ASSERT_TRUE(driver->Tap(*popup->leftSignBtn));
    rt->RunFrames(2);
    EXPECT_EQ(CurrentStep(), Step::eRecruit);
    EXPECT_EQ(Held(), (Roster{{0, {IdOf(1, M), 1, M}}}));
    EXPECT_TRUE(Open<UIChooseStarPopup>().empty());
    ASSERT_TRUE(rt->RunUntil([&] { return Board()->btnRecruit_tr->Parent() == lifted; }, 1));
    EXPECT_EQ(Text(guide->View()->label_txtpro), "点击招募按钮即可招募艺人");
    EXPECT_FALSE(TapPlace(0)) << "the mask takes the tap";

    // Recruit: the first two places are the guide's.
    ASSERT_TRUE(TapRecruit());
    EXPECT_EQ(CurrentStep(), Step::eFirstCombine);
    EXPECT_EQ(Held().size(), 2u);
    // With a best level of 1 the offer is level 1 again, which makes the pair that the next step
    // merges.
    EXPECT_EQ(Held().at(1).level, 1);
    EXPECT_NE(Board()->btnRecruit_tr->Parent(), lifted);
    ASSERT_TRUE(rt->RunUntil([&] { return Place(0)->GetNode().Parent() == lifted && Place(1)->GetNode().Parent() == lifted; }, 1));
    EXPECT_EQ(Text(guide->View()->label_txtpro), "现在您拥有两名一级艺人啦，点击其中一名艺人即可招募更高等级的艺人哦");

    // Merge: the guide ends and level 2 is a first pick, with no guide of its own.
    ASSERT_TRUE(TapPlace(1));
    EXPECT_EQ(CurrentStep(), Step::eInvest);
    EXPECT_FALSE(guide->IsGuideShown());
    EXPECT_EQ(Place(0)->GetNode().Parent(), Board()->Content_tr.Get());
    EXPECT_EQ(Place(0)->GetNode().GetSiblingIndex(), Board()->Content_tr->ChildCount() - 1) << "place 0 on top again";
    popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TargetPos(), 1);
    LetPopupGrowIn();
    EXPECT_FALSE(guide->IsGuideShown());
    EXPECT_EQ(popup->leftSignBtn->Parent(), popup->GetNode().Find("content"));
}

// A guide needs the right level at the right step: 5 at eInvest, 8 at eEconomy. Level 6 at eInvest
// shows that a neighbour will not do, and level 5 at eEconomy that the other step's level will
// not.
TEST_F(BoardTest, SigningTheInvestOrFilmLevelAtItsStepShowsTheMainPagesGuide) {
    struct Case {
        Step step;
        std::int32_t level; // the level signed
        bool guided;
    };
    const Case cases[] = {
        {Step::eInvest, 5, true},
        {Step::eInvest, 6, false},
        {Step::eEconomy, 8, true},
        {Step::eEconomy, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " at step " + std::to_string(static_cast<int>(c.step)));
        NewDevice();
        Launch();
        SetStep(c.step);
        // Stops one short of the level to be signed, so that the merge leads to the pick popup and
        // not straight to a star.
        for (std::int32_t lv = 1; lv < c.level; ++lv) Reached(lv);
        Put(c.level - 1, M, 0);
        Put(c.level - 1, M, 1);
        OpenBoard();
        MessageProbe probe;
        Star::MsgMgr::Instance()->Regist(Star::eMsg::eFreshTutorial, &probe);
        ASSERT_TRUE(TapPlace(0));
        UIChooseStarPopup* popup = ChoosePopup();
        ASSERT_NE(popup, nullptr);
        LetPopupGrowIn();
        ASSERT_TRUE(driver->Tap(*popup->leftSignBtn));
        EXPECT_EQ(probe.received.size(), c.guided ? 1u : 0u);
        EXPECT_EQ(CurrentStep(), c.step) << "the main page moves these steps on";
        // The probe lives for one pass of the loop, so the hub has to let go of it here.
        Star::MsgMgr::Instance()->UnRegist(Star::eMsg::eFreshTutorial, &probe);
    }
}
