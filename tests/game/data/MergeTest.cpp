// The merge of two stars and the star look-up, on the game's own star table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/RecruitUtils.h"
#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
using namespace Star::Data;
using Engine::LogType;
using Star::RecruitUtils;
using Strings = std::vector<std::string>;

namespace {

class MergeTest : public PlayerTest {
protected:
    // The settings asset must name the table's managers before Launch starts the framework, so
    // this is done at construction.
    MergeTest() { UseGameTables(); }

    RecruitUtils& Recruit() { return *RecruitUtils::Instance(); }
    // A star of the game's table on the board.
    std::shared_ptr<Pet> Place(std::int32_t level, ePetSex sex, std::int32_t pos) {
        // The table must hold a row for this level and sex, because the star is built from it: for
        // a male star level 30 works and 31 does not.
        const auto* row = Recruit().GetCfgItem(level, sex);
        EXPECT_NE(row, nullptr) << "level " << level;
        auto pet = RecruitUtils::CreatePet(*row);
        // The board is keyed by position, so the position is set before the star is added; a star
        // already there is replaced.
        pet->SetPetPos(pos);
        Info().AddPet(pet);
        return pet;
    }
    // Two stars of `level` at positions 0 and 1, merged into the next level, already unlocked.
    void Merge(std::int32_t level) {
        // The merged star takes the sex recorded for the next level, and a level without a record
        // reads as eNull. Position 11 keeps this star clear of the merging pair.
        if (!Info().IsExistedLevelPet(level + 1)) Place(level + 1, ePetSex::eFemale, 11);
        auto pet0 = Place(level, ePetSex::eMale, 0);
        auto pet1 = Place(level, ePetSex::eMale, 1);
        Info().CombinePets(*pet0, *pet1);
    }
};

} // namespace

TEST_F(MergeTest, TheStarTableIsIndexedBySexAndLevel) {
    Launch();
    const auto* female12 = Recruit().GetCfgItem(12, ePetSex::eFemale);
    ASSERT_NE(female12, nullptr);
    EXPECT_EQ(female12->level(), 12);
    EXPECT_NE(female12->sex(), 0);
    EXPECT_EQ(Recruit().GetCfgItem(1, ePetSex::eMale)->sex(), 0);

    // The table has no male star of level 31 and none of sex eNull at level 3. Each failed look-up
    // answers null and logs an error naming the sex and level.
    for (auto [level, sex, text] : std::vector<std::tuple<int, ePetSex, const char*>>{
             {31, ePetSex::eMale, "no data !!! _sex : eMale  level :31"},
             {3, ePetSex::eNull, "no data !!! _sex : eNull  level :3"}}) {
        EXPECT_EQ(Recruit().GetCfgItem(level, sex), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, text)) << text;
    }

    auto pet = RecruitUtils::CreatePet(*female12);
    EXPECT_EQ(pet->PetID(), female12->id());
    EXPECT_EQ(pet->Sex(), ePetSex::eFemale);
    EXPECT_EQ(pet->ProfitSpeed(), female12->profitSpeed());
    EXPECT_EQ(pet->ProfitNum(), Engine::BigInteger(female12->profitNum()));
    EXPECT_EQ(pet->FansNum(), female12->fansNum());
    EXPECT_EQ(pet->PetPos(), 0);
    EXPECT_EQ(pet->State(), Pet::eBusyState::eFree);
}

TEST_F(MergeTest, AMergeReplacesTheFirstStarWithTheNextLevelsSignedSex) {
    Launch();
    Place(4, ePetSex::eFemale, 9); // level 4 was signed female
    auto pet0 = Place(3, ePetSex::eMale, 2);
    auto pet1 = Place(3, ePetSex::eMale, 7);
    // The merged star stands at pet0's position 2, and pet1's position 7 is emptied. With the star
    // at 9 that leaves two on the board. Both merging stars are male, so the female sex comes from
    // level 4's record.
    Info().CombinePets(*pet0, *pet1);

    EXPECT_EQ(Info().PetsDic().Find(7), nullptr);
    const Pet& merged = **Info().PetsDic().Find(2);
    EXPECT_EQ(merged.Level(), 4);
    EXPECT_EQ(merged.Sex(), ePetSex::eFemale);
    EXPECT_EQ(merged.PetID(), Recruit().GetCfgItem(4, ePetSex::eFemale)->id());
    EXPECT_EQ(Stored("PlayerInfo")["_petsList"].size(), 2u) << "the merge saves the roster";
}

TEST_F(MergeTest, AMissingStarRowLeavesBothStars) {
    Launch();
    // Built by hand because Place needs a row in the table. Its sex 0 makes the merge look for a
    // male star of level 31, and that look-up fails.
    Info().AddPet([] {
        auto record = std::make_shared<Pet>(999, 31, 0, 1, 1, 1); // a level the table does not have
        record->SetPetPos(11);
        return record;
    }());
    auto pet0 = Place(30, ePetSex::eMale, 0);
    auto pet1 = Place(30, ePetSex::eMale, 1);
    Info().CombinePets(*pet0, *pet1);
    EXPECT_EQ(Info().PetsDic().Count(), 3u);
    EXPECT_EQ((*Info().PetsDic().Find(0))->Level(), 30);
    EXPECT_TRUE(log.Contains(LogType::Error, "no data !!! _sex : eMale  level :31"));
}

TEST_F(MergeTest, ANewHighestLevelLogsItsEvents) {
    struct Case {
        std::int32_t levelReach;
        std::int32_t mergedTo;
        Strings events;
    };
    // A merge to a level above levelReach logs the general event, and 5, 15 and 20 add one of
    // their own, whose number need not be the level: 15 logs cus_starlevel20_player. Reaching 13
    // logs only the general one, and a level equal to or below levelReach logs nothing.
    for (const Case& c : {Case{12, 15, {"cus_starlevel_player", "cus_starlevel20_player"}},
                          Case{12, 13, {"cus_starlevel_player"}},
                          Case{4, 5, {"cus_starlevel_player", "cus_starlevel5_player"}},
                          Case{19, 20, {"cus_starlevel_player", "cus_starlevel30_player"}},
                          Case{15, 15, {}},
                          Case{20, 11, {}}}) {
        Launch(kMarch10Morning + kDay); // not the account's first day
        // Set after Launch, which reads back the value the previous case stored. Launch also made
        // a new recorder, so Keys holds this case's events alone.
        Info().levelReach = c.levelReach;
        Merge(c.mergedTo - 1);
        EXPECT_EQ(events->Keys(), c.events) << "from " << c.levelReach << " to " << c.mergedTo;
        EXPECT_EQ(Info().levelReach, std::max(c.levelReach, c.mergedTo));
        EXPECT_EQ(Stored("PlayerInfo")["levelReach"], std::max(c.levelReach, c.mergedTo));
    }
}

TEST_F(MergeTest, MergesOfTheFirstDayAreCountedWithMilestones) {
    Launch();
    SyncServerClock();
    // One hour before the launch, 08:00 UTC on the same server day; the field is in seconds, while
    // the launch time is in milliseconds.
    Player().FirstLoginTime() = static_cast<std::int32_t>(kMarch10Morning / 1000 - 3600);
    Info().levelReach = 30; // no level events
    Strings heard;
    for (int merge = 1; merge <= 10; ++merge) {
        Merge(2);
        for (const auto& e : events->events) {
            heard.push_back(e.key);
            EXPECT_EQ(e.platform, OFramework::SdkBridge::EventPlatform::All);
            EXPECT_EQ(e.fields, R"({"Uid_Cash_starlevel":"0:0:0"})");
        }
        events->events.clear();
    }
    EXPECT_EQ(heard, (Strings{"cus_fd_merge_time_1", "cus_fd_merge_time_5", "cus_fd_merge_time_10"}));
    EXPECT_EQ(Info().totalCombineCount, 10);
    EXPECT_EQ(Stored("PlayerInfo")["totalCombineCount"], 10);

    Launch(kMarch10Morning + kDay); // the next server day
    SyncServerClock();
    // The stored levelReach of 30 still keeps level events away, so the empty list shows that a
    // merge after the first day is neither counted nor logged.
    Merge(2);
    EXPECT_EQ(Info().totalCombineCount, 10);
    EXPECT_TRUE(events->events.empty());
}
