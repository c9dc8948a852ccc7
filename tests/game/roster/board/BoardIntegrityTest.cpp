// A player who taps fast, or whose game ends at the wrong moment, never loses or duplicates a
// star: taps in one frame, taps on places being emptied, recruits while a pick waits, two picks
// of one level, a game ended before the signing, and picks left over by a game ended mid-save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/roster/EventListener.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/ui/Selectable.h"
#include "tests/game/roster/board/BoardFixture.h"

using namespace StarTest;

namespace {

constexpr ePetSex M = ePetSex::eMale;
constexpr ePetSex F = ePetSex::eFemale;

// A click delivered to an element as the event system delivers it, so that several land in one
// frame.
void Click(Engine::Node& node) {
    Engine::PointerEventData data;
    Star::EventListener::Get(&node)->OnPointerClick(data);
}

} // namespace

TEST_F(BoardTest, TapsInOneFrameMergeEachStarOnce) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> taps;
        Roster after; // of four level-1 stars at places 0 to 3, level 2 reached
    };
    Launch(); // the table, for the ids
    const Standing lv2{IdOf(2, F), 2, F}, lv1{IdOf(1, M), 1, M};
    const Case cases[] = {
        {"two pairs", {0, 2}, {{0, lv2}, {2, lv2}}},
        {"a star and its partner", {0, 1}, {{0, lv2}, {2, lv1}, {3, lv1}}},
        {"one star twice", {3, 3}, {{1, lv1}, {2, lv1}, {3, lv2}}}, // the second tap has no partner
        {"a place emptied in the same frame", {1, 0, 2}, {{1, lv2}, {2, lv2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDevice();
        Launch();
        SkipTutorial();
        Reached(2, F);
        for (std::int32_t i = 0; i < 4; ++i) Put(1, M, i);
        OpenBoard();
        for (std::int32_t i : c.taps) Click(Place(i)->GetNode());
        EXPECT_EQ(Held(), c.after);
        ExpectConsistent();
        rt->RunFor(1); // the animations end where the records are
        ExpectConsistent();
    }
}

TEST_F(BoardTest, AMergeOfAStarThatLeftTheBoardChangesNothing) {
    Launch();
    SkipTutorial();
    Reached(2);
    auto a = Put(1, M, 0);
    Put(1, M, 1);
    Put(1, M, 2);
    Put(2, M, 5);
    OpenBoard();
    Click(Place(0)->GetNode()); // 0 takes 1 and becomes a level-2 star, with a partner at 5
    const Roster after = Held();
    const Pet gone = *a;        // the star that stood at 0 before the merge
    EXPECT_FALSE(Recruit().CombinePets(&gone)) << "the star at its place is another one";
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Warning, "no longer on the board"));
    EXPECT_FALSE(Recruit().CombinePets(nullptr));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "the data is null !!!"));
    Click(Place(1)->GetNode()); // emptied by the merge
    EXPECT_EQ(Held(), after);
    ExpectConsistent();
}

TEST_F(BoardTest, ARecruitWhileTheBoardIsStillFillingTakesAPlaceNoSavedStarHolds) {
    Launch();
    SkipTutorial();
    Reached(1);
    for (std::int32_t i = 0; i < 6; ++i) Put(3 + i, M, i);
    const Roster saved = Held();
    Engine::Node::Create("host")->AddComponent<RecruitBoardHost>();
    ASSERT_TRUE(rt->RunUntil([&] { return Board() != nullptr; }, 2));
    rt->RunFrames(2); // two stars are on the board, four to come
    ASSERT_FALSE(Board()->IsFilled());
    Board()->OnPageSwitch(true);
    Click(*Board()->btnRecruit_tr); // no next star yet: nothing to place
    EXPECT_EQ(Held(), saved);
    ASSERT_TRUE(rt->RunUntil([&] { return Board()->IsFilled(); }, 1));
    Click(*Board()->btnRecruit_tr);
    Roster expected = saved;
    expected[6] = Held().at(6);
    EXPECT_EQ(Held(), expected);
    ExpectConsistent();
}

TEST_F(BoardTest, APlaceWaitingForItsPickIsPassedByRecruitsAndSignedLater) {
    Launch();
    SkipTutorial();
    Reached(1);
    Put(1, M, 0);
    Put(1, M, 1);
    OpenBoard();
    Click(Place(0)->GetNode()); // level 2, never reached: place 0 waits for its pick
    EXPECT_TRUE(Recruit().IsWaitingForSign(0));
    Click(*Board()->btnRecruit_tr); // before the popup is up
    EXPECT_EQ(Held(), (Roster{{1, {IdOf(1, M), 1, M}}}));
    UIChooseStarPopup* popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    Click(*Board()->btnRecruit_tr); // under the popup
    EXPECT_EQ(Held().size(), 2u);
    EXPECT_FALSE(Held().contains(0));
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*popup->leftSignBtn));
    EXPECT_EQ(Held().at(0), (Standing{IdOf(2, M), 2, M}));
    EXPECT_EQ(Held().size(), 3u);
    EXPECT_FALSE(Recruit().IsWaitingForSign(0));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(RecruitUtils::kPendingSignKey));
    ExpectConsistent();
}

TEST_F(BoardTest, TwoPicksOfOneLevelAreSignedWithTheSameChoice) {
    Launch();
    SkipTutorial();
    for (std::int32_t i = 0; i < 4; ++i) Put(3, M, i);
    OpenBoard();
    Click(Place(0)->GetNode());
    Click(Place(2)->GetNode());
    EXPECT_TRUE(Held().empty());
    ASSERT_TRUE(rt->RunUntil([&] { return Open<UIChooseStarPopup>().size() == 2; }, 1));
    UIChooseStarPopup* top = Open<UIChooseStarPopup>().back();
    const std::int32_t other = top->TargetPos() == 0 ? 2 : 0;
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*top->rightSignBtn));
    const Standing signed4{IdOf(4, F), 4, F};
    EXPECT_EQ(Held(), (Roster{{0, signed4}, {2, signed4}}));
    rt->RunFrames(2);
    EXPECT_TRUE(Open<UIChooseStarPopup>().empty()) << "the popup of place " << other << " has nothing left to choose";
    ExpectConsistent();
}

TEST_F(BoardTest, BothSignButtonsTappedInOneFrameSignOneStar) {
    Launch();
    SkipTutorial();
    Put(2, M, 5);
    Put(2, M, 6);
    OpenBoard();
    Click(Place(6)->GetNode());
    UIChooseStarPopup* popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    LetPopupGrowIn();
    Engine::PointerEventData data;
    popup->leftSignBtn->GetComponent<Engine::Button>()->OnPointerClick(data);
    popup->rightSignBtn->GetComponent<Engine::Button>()->OnPointerClick(data);
    EXPECT_EQ(Held(), (Roster{{6, {IdOf(3, M), 3, M}}}));
    EXPECT_EQ(Info().GetPetSex(3), M);
    EXPECT_EQ(popup->ResultId(), IdOf(3, M));
    ExpectConsistent();
}

TEST_F(BoardTest, AGameEndedBeforeTheSigningAsksForThePickAgain) {
    Launch();
    SkipTutorial();
    Put(1, F, 3);
    Put(1, F, 8);
    OpenBoard();
    Click(Place(8)->GetNode());
    ASSERT_NE(ChoosePopup(), nullptr);
    EXPECT_TRUE(Saved().empty()) << "the merge is saved at once";
    End();

    Launch();
    OpenBoard();
    UIChooseStarPopup* popup = ChoosePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TargetPos(), 8);
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*popup->rightSignBtn));
    EXPECT_EQ(Held(), (Roster{{8, {IdOf(2, F), 2, F}}}));
    ExpectConsistent();
    End();

    Launch(); // nothing is asked for again
    OpenBoard();
    rt->RunFor(0.5);
    EXPECT_TRUE(Open<UIChooseStarPopup>().empty());
    EXPECT_EQ(Held(), (Roster{{8, {IdOf(2, F), 2, F}}}));
}

// The merge keeps its pick before it saves the emptied board, and the signing saves the board
// before it forgets the pick: whichever save a game ended between, the place tells what happened.
TEST_F(BoardTest, APickLeftOverByAGameEndedMidSaveIsDropped) {
    struct Case {
        const char* name;
        std::int32_t level; // of the star at place 4
        bool reached;
    };
    const Case cases[] = {
        {"the merge was not saved: both stars are still there", 1, false},
        {"the signing was saved: the star is there", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDevice();
        Launch();
        SkipTutorial();
        Put(c.level, M, 4);
        if (!c.reached) Put(1, M, 5);
        Engine::PlayerPrefs::SetString(RecruitUtils::kPendingSignKey, R"([{"_level":2,"_pos":4}])");
        Engine::PlayerPrefs::Save();
        const Roster before = Held();
        End();

        Launch();
        EXPECT_FALSE(Recruit().IsWaitingForSign(4));
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey(RecruitUtils::kPendingSignKey));
        OpenBoard();
        rt->RunFor(0.5);
        EXPECT_TRUE(Open<UIChooseStarPopup>().empty());
        EXPECT_EQ(Held(), before);
        // The place freed later is an ordinary place: no star comes back into it.
        const auto* pet = Info().PetsDic().Find(4);
        ASSERT_NE(pet, nullptr);
        Info().RemovePet(**pet);
        Star::Data::SaveRecord(Info());
        Recruit().CheckBeginPoint();
        rt->RunFor(0.5);
        EXPECT_FALSE(Held().contains(4));
    }
}

TEST_F(BoardTest, StoredPicksThatCannotBeReadAreDroppedWithALogLine) {
    const char* texts[] = {"not json", R"({"_level":2})", R"([{"_level":"2","_pos":1}, 7, {"_pos":3}])"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        NewDevice();
        Launch();
        SkipTutorial();
        Put(1, M, 0);
        Engine::PlayerPrefs::SetString(RecruitUtils::kPendingSignKey, text);
        Engine::PlayerPrefs::Save();
        End();
        Launch();
        EXPECT_TRUE(Recruit().PendingSigns().empty());
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey(RecruitUtils::kPendingSignKey));
        EXPECT_EQ(Held().size(), 1u);
    }
}

TEST_F(BoardTest, TheReleasePopupLetsGoOnlyOfTheStarItOffered) {
    Launch();
    SkipTutorial();
    Put(1, M, 0);
    Put(4, M, 3);
    OpenBoard();
    ASSERT_TRUE(TapPlace(0));
    ASSERT_TRUE(driver->Tap(*Place(0)->BtnFree()));
    UIRecruitPopup* popup = RecruitPopup();
    ASSERT_NE(popup, nullptr);
    auto replaced = Put(5, F, 0); // place 0 holds another star by the time of the answer
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*popup->btnUnlock_tr));
    EXPECT_EQ(Held().at(0), Of(*replaced));
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Warning, "nothing is released"));
    ExpectConsistent();
}

TEST_F(BoardTest, AReleaseIsSavedAtOnce) {
    Launch();
    SkipTutorial();
    Put(2, M, 0);
    Put(3, M, 1);
    OpenBoard();
    ASSERT_TRUE(TapPlace(0));
    ASSERT_TRUE(driver->Tap(*Place(0)->BtnFree()));
    UIRecruitPopup* popup = RecruitPopup();
    ASSERT_NE(popup, nullptr);
    LetPopupGrowIn();
    ASSERT_TRUE(driver->Tap(*popup->btnUnlock_tr));
    EXPECT_EQ(Saved(), (Roster{{1, {IdOf(3, M), 3, M}}}));
    End(); // no other save happens before the game ends
    Launch();
    EXPECT_EQ(Held(), (Roster{{1, {IdOf(3, M), 3, M}}}));
}
