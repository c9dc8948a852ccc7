// Records in trouble: a data folder that cannot be written, and files from older versions or
// damaged ones. The game runs on with what it could read and never loses the player's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
using namespace Star::Data;
using Engine::BigInteger;
using Engine::Json;
using Engine::LogType;

namespace {

// Adds what tests of damaged files need: star entries as a PlayerInfo file holds them, a reader
// for the copies set aside, and a roster reduced to its levels.
class DamagedRecords : public PlayerTest {
protected:
    // The decrypted copies kept beside a record's file.
    std::vector<Json> KeptAside(const std::string& dataPath) const {
        // A copy that does not decrypt to JSON is returned as null, so it still counts. The Saves
        // folder must exist, because iterating a missing one throws.
        std::vector<Json> copies;
        for (const auto& entry : std::filesystem::directory_iterator(data.Path() / "Saves")) {
            const std::string name = entry.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that passes over the record's own file.
            if (name.rfind(dataPath + ".unreadable-", 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            copies.push_back(Engine::ParseJson(OFramework::Data::SecurityUtils::AesDecrypt(text, kSaveKey)).value_or(nullptr));
        }
        return copies;
    }
    // Income is the level times 100, written as text, so level 3 gives "300". Sex 0 is male and 1
    // is female.
    static Json Star(int id, int level, int sex, int pos) {
        return Json{{"_petID", id}, {"_level", level}, {"_sex", sex}, {"_profitSpeed", 5}, {"_profitNum", std::to_string(level * 100)},
                    {"_fansNum", level}, {"_petPos", pos}, {"_hasReward", false}, {"_trainLv", 0}, {"_state", 0}};
    }
    // The map is walked in insertion order, so the levels are sorted to compare with an ascending
    // list; two stars of one level give two entries.
    static std::vector<int> Levels(const PlayerInfoData::PetMap& map) {
        std::vector<int> levels;
        for (const auto& [key, pet] : map) levels.push_back(pet->Level());
        std::sort(levels.begin(), levels.end());
        return levels;
    }
};

} // namespace

TEST_F(DamagedRecords, AFolderThatCannotBeWrittenLeavesTheRecordsInMemoryAndALaterSaveWritesThemWhole) {
    std::filesystem::create_directories(data.Path());
    // A regular file under the folder's name makes the writes of the records fail.
    std::ofstream(data.Path() / "Saves") << "a file where the records' folder belongs";
    Launch();
    EXPECT_EQ(Player().Coin().Value(), 20000.0);
    EXPECT_EQ(Info().RecruitNum().Value(), 20);
    EXPECT_EQ(Storage().EconomyData().DayCountRc().Value(), 10);
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "Saving PlayerInfo failed"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "Saving PlayerData failed"));

    // Drops the failures reported at launch, so the check below sees only whether this second
    // failed save adds a line.
    log.Clear();
    Info().Money() = BigInteger(50); // still blocked: the game runs on, without a new line
    EXPECT_EQ(Info().Money().Value(), BigInteger(50));
    EXPECT_FALSE(log.ContainsFragment(LogType::Error, "Saving PlayerInfo failed"));

    std::filesystem::remove(data.Path() / "Saves");
    // With the path free, one changed value writes the whole record: _recruitNum and _inited were
    // set at launch and had never reached the disk.
    Info().Money() = BigInteger(70);
    const Json stored = Stored("PlayerInfo");
    EXPECT_EQ(stored["_money"], "70");
    EXPECT_EQ(stored["_recruitNum"], 20);
    EXPECT_EQ(stored["_inited"], true);
    EXPECT_TRUE(log.Contains(LogType::Log, "PlayerInfo is saved again"));
}

TEST_F(DamagedRecords, MembersThatCannotBeReadKeepTheFileAsideAndTheRestIsRead) {
    struct Case {
        const char* what;
        const char* member;
        Json value;
        std::string money;   // what Money reads afterwards
        bool keptAside;
    };
    // Whole numbers are accepted, past 64 bits and below zero too, and become text; 1e30 gives the
    // digits of the double nearest to it. Other text or a fraction gives 0 and a copy. In the last
    // two cases money itself is readable and keeps its 40.
    const Case cases[] = {
        {"money as a number", "_money", 1234567, "1234567", false},
        {"money as a number past 64 bits", "_money", Json::parse("1e30"), "1000000000000000019884624838656", false},
        {"money as a negative number", "_money", -5, "-5", false},
        {"money as text", "_money", "987654321987654321987654321", "987654321987654321987654321", false},
        {"money as no number", "_money", "12,5 Mio", "0", true},
        {"money with a fraction", "_money", 2.5, "0", true},
        {"cash as text", "_cash", "12", "40", true},
        {"a star's income as no number", "_petsList", Json::array({Star(10, 1, 0, 0)}), "40", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with no records and no copies, so the single copy counted below belongs
        // to this case.
        std::filesystem::remove_all(data.Path() / "Saves");
        Json file{{"_inited", true}, {"_money", "40"}, {"_cash", 7}, {"_accountType", 2},
                  {"_petsList", Json::array({Star(10, 1, 0, 0)})}, {"_unlockPetsList", Json::array({Star(10, 1, 0, 0)})}};
        file[c.member] = c.value;
        // The bad value of this case sits inside a star, where replacing a whole member does not
        // reach, so the case is picked out by its text. The two strings must stay equal.
        if (std::string(c.what) == "a star's income as no number") file["_petsList"][0]["_profitNum"] = "lots";
        Store("PlayerInfo", file);
        Launch();
        EXPECT_EQ(Info().Money().Value(), BigInteger::Parse(c.money));
        EXPECT_EQ(Stored("PlayerInfo")["_money"], c.money) << "stored as text";
        EXPECT_EQ(Info().AccountType().Value(), 2) << "the other members are read";
        const auto copies = KeptAside("PlayerInfo");
        if (c.keptAside) {
            ASSERT_EQ(copies.size(), 1u);
            // The launch has stored the record anew by now, so a match means the copy holds the
            // content from before that save.
            EXPECT_EQ(copies[0], file) << "the copy is the file as it was";
            EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "has members that cannot be read"));
        } else {
            EXPECT_TRUE(copies.empty());
        }
        log.Clear();
    }
}

TEST_F(DamagedRecords, AFileWithoutLevelRecordsGetsThemBackFromTheBoard) {
    UseGameTables();
    struct Case {
        const char* what;
        Json stars;         // on the board
        Json records;       // level records in the file; null: none stored at all
        std::vector<int> levels;
        std::vector<ePetSex> sexes; // of the levels, in order
    };
    // In the first case the highest level is 3, so levels 1 to 3 get records, and level 3 takes
    // the sex of the first of its two stars, 1 for female. In the gap case level 2 follows stored
    // level 1, and level 3 follows stored level 4.
    const Case cases[] = {
        {"no records stored", Json::array({Star(0, 3, 1, 0), Star(0, 1, 0, 1), Star(0, 3, 0, 2)}), nullptr, {1, 2, 3},
         // level 2 takes the sex of level 1, the lower of its two neighbours
         {ePetSex::eMale, ePetSex::eMale, ePetSex::eFemale}},
        {"levels under the board missing", Json::array({Star(0, 4, 1, 0)}), Json::array(), {1, 2, 3, 4},
         {ePetSex::eFemale, ePetSex::eFemale, ePetSex::eFemale, ePetSex::eFemale}},
        {"a gap between stored records", Json::array({Star(0, 1, 0, 0)}), Json::array({Star(0, 1, 0, 0), Star(0, 4, 1, 0)}),
         {1, 2, 3, 4}, {ePetSex::eMale, ePetSex::eMale, ePetSex::eFemale, ePetSex::eFemale}},
        {"every record stored", Json::array({Star(0, 2, 0, 0)}), Json::array({Star(0, 1, 1, 0), Star(0, 2, 0, 0)}), {1, 2},
         {ePetSex::eFemale, ePetSex::eMale}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json file{{"_inited", true}, {"_money", "40"}, {"_petsList", c.stars}};
        if (!c.records.is_null()) file["_unlockPetsList"] = c.records;
        Store("PlayerInfo", file);
        Launch();
        EXPECT_EQ(Levels(Info().UnlockPetsDic()), c.levels);
        for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(Info().GetPetSex(c.levels[i]), c.sexes[i]) << c.levels[i];
        EXPECT_EQ(Stored("PlayerInfo")["_unlockPetsList"].size(), c.levels.size()) << "and stored";
        EXPECT_EQ(Levels(Info().PetsDic()).size(), c.stars.size()) << "the board is as it was";
    }
    // A rebuilt record of a level on the board is that star; one under it is the table's star.
    const Pet& fromBoard = **Info().UnlockPetsDic().Find(2);
    EXPECT_EQ(fromBoard.ProfitNum(), BigInteger(200));
    // This line comes from the first case; it can still be found because the test does not clear
    // the log between cases.
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "PlayerInfo had no records of the levels 1, 2, 3 reached"));
}
