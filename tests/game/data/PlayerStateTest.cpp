/*
 * Exercises the player's stored state from the first start through later launches: default
 * records, values that save on assignment, the server's user record, recruits earned while away,
 * the roster of stars and the registry of records. The usual path is to launch, change something
 * through the live record and read the decrypted file back, which checks memory and disk together.
 * A second Launch within a test starts a fresh engine on the same files, so it shows what
 * survived. Stars are made by hand, without the game's tables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "game/data/GameUtil.h"
#include "game/data/ServerPlayerRecords.h"
#include "server/ServerState.h"
#include "platform/runtime/PlayerPrefs.h"
#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
using namespace Star::Data;
using Engine::BigInteger;
using Engine::Json;
using Engine::LogType;

namespace {

// The figures follow from the level and sex, so expected values can be worked out: level 3 with
// sex 1 gets id 31, income 300 and 12 fans.
std::shared_ptr<Pet> MakeStar(std::int32_t level, std::int32_t pos, std::int32_t sex = 0) {
    auto pet = std::make_shared<Pet>(level * 10 + sex, level, sex, 5, level * 100, level * 4);
    pet->SetPetPos(pos);
    return pet;
}

// Keeps the map's own order, unsorted, because the order of the roster is itself under test.
std::vector<std::pair<int, int>> PositionsAndLevels(const PlayerInfoData::PetMap& map) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [key, pet] : map) out.emplace_back(key, pet->Level());
    return out;
}

} // namespace

TEST_F(PlayerTest, ANewPlayerStartsWithTheDefaultRecordsSaved) {
    Launch();
    EXPECT_TRUE(log.Contains(LogType::Log, "LocalStorage初始化结束"));

    const Json player = Stored("PlayerData");
    EXPECT_EQ(player["_inited"], true);
    EXPECT_EQ(player["_coin"], 20000.0);
    EXPECT_EQ(player["_cash"], 0);
    EXPECT_EQ(player["offlineTime"], 0);
    EXPECT_EQ(Player().Coin().Value(), 20000.0);

    const Json info = Stored("PlayerInfo");
    EXPECT_EQ(info["_inited"], true);
    EXPECT_EQ(info["_money"], "0");
    EXPECT_EQ(info["_recruitMaxNum"], 20);
    EXPECT_EQ(info["_recruitNum"], 20);
    EXPECT_EQ(info["_petsList"], Json::array());
    EXPECT_EQ(info["_unlockPetsList"], Json::array());
    EXPECT_EQ(Engine::PlayerPrefs::GetString("firstLogin"), "1");
    EXPECT_EQ(Info().Money().Value(), BigInteger(0));
    EXPECT_TRUE(Info().PetsDic().Empty());

    // The other three records have their files from the first start too; the shooting count's
    // first daily reset saves its record.
    for (const char* name : {"InvestData", "EconomyData", "WithdrawData"}) EXPECT_TRUE(FileExists(name)) << name;
    EXPECT_EQ(Stored("EconomyData")["dayCount"], 10);
}

TEST_F(PlayerTest, ObservableValuesWriteBackAndSaveExceptTheUid) {
    Launch();
    // Thirty digits do not fit into 64 bits; money is stored as text, while cash and recruits are
    // stored as numbers.
    Info().Money() = BigInteger::Parse("123456789012345678901234567890");
    Info().Cash() = 150;
    Info().RecruitNum() = 7;
    // Uid is the last value set on each of the two records, so the 0 in the files shows that
    // assigning it starts no save.
    Info().Uid() = 99;
    Player().NickName() = "小明";
    Player().IsPrivacyAgree() = true;
    Player().Uid() = 42;

    const Json info = Stored("PlayerInfo");
    EXPECT_EQ(info["_money"], "123456789012345678901234567890");
    EXPECT_EQ(info["_cash"], 150);
    EXPECT_EQ(info["_recruitNum"], 7);
    EXPECT_EQ(info["_uid"], 0);
    const Json player = Stored("PlayerData");
    EXPECT_EQ(player["_nickName"], "小明");
    EXPECT_EQ(player["_isPrivacyAgree"], true);
    EXPECT_EQ(player["_uid"], 0);
}

TEST_F(PlayerTest, IsBindWechatFollowsTheAccountType) {
    Launch();
    std::vector<bool> heard;
    auto watch = Player().IsBindWechat().Subscribe([&](const bool& bound) { heard.push_back(bound); });
    for (int type : {1, 2, 2, 3, 0, 2}) Player().AccountType() = type;
    // Only changes are heard. The start and type 1 together give one false, the first 2 gives true
    // and the second nothing, 3 gives false, 0 nothing, and the last 2 gives true.
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(Player().IsBindWechat().Value());
}

TEST_F(PlayerTest, TheUserRecordFillsBothRecords) {
    Launch();
    log.Clear();
    Star::Server::UserInfo user{"tk", 1234, 2, "星探", "https://a.example/p.png", 1773100800, 3};
    Info().InitServerData(user, {5, 200});
    Player().InitServerData(user);

    // Comparing all the log lines since the clear above shows one line from each record and no
    // others.
    EXPECT_EQ(log.Lines(LogType::Log), (std::vector<std::string>{"InitServerData----uid1234,PlayDays3",
                                                                  "InitServerData----uid1234,PlayDays3"}));
    EXPECT_EQ(Info().Uid().Value(), 1234);
    EXPECT_EQ(Info().AccountType().Value(), 2);
    EXPECT_EQ(Info().Avatar().Value(), "https://a.example/p.png");
    EXPECT_EQ(Info().Name().Value(), ""); // the nick name goes to the account record only
    ASSERT_TRUE(Info().mRankRewardInfo());
    EXPECT_EQ(Info().mRankRewardInfo()->reward_cash, 200);
    EXPECT_EQ(Player().NickName().Value(), "星探");
    EXPECT_EQ(Player().FirstLoginTime().Value(), 1773100800);
    EXPECT_EQ(Player().PlayDays().Value(), 3);
    EXPECT_TRUE(Player().IsBindWechat().Value());
    EXPECT_EQ(Stored("PlayerData")["_firstLoginTime"], 1773100800);

    EXPECT_EQ(LocalStorage::UidCashStarlevelArgs().Uid_Cash_starlevel, "1234:0:0");
}

// The server client reaches the records through what LocalStorage hands it at start-up.
TEST_F(PlayerTest, TheServerClientChangesTheRecordsLocalStorageOwns) {
    Launch();
    auto* records = dynamic_cast<ServerPlayerRecords*>(Star::Server::detail::Records());
    ASSERT_NE(records, nullptr);
    Star::Server::UserInfo user{"", 77, 0, "旧名", "", 1773100800, 1};
    records->PlayerInfoInitServerData(user, {2, 50});
    records->PlayerInitServerData(user);
    EXPECT_EQ(Info().Uid().Value(), 77);
    EXPECT_EQ(Info().mRankRewardInfo()->ranking, 2);
    EXPECT_EQ(records->NickName(), "旧名");

    records->SetAvatar("https://a.example/b.png");
    records->SetNickName("新名");
    records->SetAccountType(2);
    // Cash goes to PlayerInfo, while the avatar, nick name and account type set here go to
    // PlayerData, so the checks below read two files.
    records->SetCash(321);
    EXPECT_TRUE(Player().IsBindWechat().Value());
    const Json player = Stored("PlayerData");
    EXPECT_EQ(player["_avatar"], "https://a.example/b.png");
    EXPECT_EQ(player["_nickName"], "新名");
    EXPECT_EQ(player["_accountType"], 2);
    EXPECT_EQ(Stored("PlayerInfo")["_cash"], 321);
}

TEST_F(PlayerTest, TheFirstDayIsTheServerDateOfTheFirstLogin) {
    Launch(kMarch10Morning, 8 * 3600);
    EXPECT_FALSE(LocalStorage::IsFirstDay()) << "no server clock yet";
    SyncServerClock();
    EXPECT_FALSE(LocalStorage::IsFirstDay()) << "a new player's first login reads as 1970-01-01";

    Player().FirstLoginTime() = static_cast<std::int32_t>(kMarch10Morning / 1000 - 8 * 3600); // 01:00 UTC today
    EXPECT_TRUE(LocalStorage::IsFirstDay());
    // 23:30 UTC yesterday is already today in the player's zone, but the day is the server's.
    Player().FirstLoginTime() = static_cast<std::int32_t>(kMarch10Morning / 1000 - 9 * 3600 - 1800);
    // 23:30 UTC on the 9th is 07:30 on the 10th eight hours east, so a check by the local date
    // would answer true here.
    EXPECT_FALSE(LocalStorage::IsFirstDay());
}

// ---- Offline recruits -------------------------------------------------------------------------

TEST_F(PlayerTest, RecruitsEarnedWhileAwayAreAddedUpToTheCap) {
    struct Case {
        std::int64_t away;
        int before;
        int after;
    };
    // One recruit comes for each full five minutes: 12 and 14 minutes give 2, 15 give 3, and 4
    // minutes 59 seconds give none. 40 minutes would give 8, but 15 + 8 stops at the cap of 20. A
    // clock set back by 30 minutes takes nothing away.
    for (const Case c : {Case{12 * kMinute, 15, 17}, Case{40 * kMinute, 15, 20}, Case{14 * kMinute, 10, 12},
                         Case{15 * kMinute, 10, 13}, Case{4 * kMinute + 59'000, 10, 10}, Case{-30 * kMinute, 10, 10},
                         Case{30 * kDay, 0, 20}}) {
        Launch();
        Info().RecruitNum() = c.before;
        // The absence counts from this pause; without one, a later launch adds nothing, however
        // long the gap.
        Leave();
        Launch(kMarch10Morning + c.away);
        EXPECT_EQ(Info().RecruitNum().Value(), c.after) << "away " << c.away / 1000 << " s with " << c.before;
        EXPECT_EQ(Stored("PlayerInfo")["_recruitNum"], c.after);
    }
}

TEST_F(PlayerTest, ALaterLaunchWithoutAPauseAddsNothingAndTheFirstLaunchFillsTheCounter) {
    Launch();
    Info().RecruitNum() = 3;
    Launch(kMarch10Morning + kHour); // killed without going to the background first
    EXPECT_EQ(Info().RecruitNum().Value(), 3);

    // The preference, not the record files, marks a first launch: once it is gone, the launch
    // fills the counter from 3 to 20 and sets the key again.
    Engine::PlayerPrefs::DeleteKey("firstLogin"); // a fresh install on the same records
    Engine::PlayerPrefs::Save();
    Launch(kMarch10Morning + 2 * kHour);
    EXPECT_EQ(Info().RecruitNum().Value(), 20);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("firstLogin"), "1");
}

// ---- Roster -----------------------------------------------------------------------------------

TEST_F(PlayerTest, AnEmptyRosterHasNoLevels) {
    Launch();
    // Callers must read -1 and INT_MAX as "no star" and not as levels; the two answers differ, so
    // one check does not serve for both.
    EXPECT_EQ(Info().GetMaxPetLevel(), -1);
    EXPECT_EQ(Info().GetMinPetLevel(), INT_MAX);
    Info().AddPet(MakeStar(4, 0));
    Info().AddPet(MakeStar(2, 5));
    Info().AddPet(MakeStar(7, 11));
    EXPECT_EQ(Info().GetMaxPetLevel(), 7);
    EXPECT_EQ(Info().GetMinPetLevel(), 2);
}

TEST_F(PlayerTest, TheFirstStarOfALevelBecomesItsRecord) {
    Launch();
    auto first = MakeStar(3, 0, 1);
    Info().AddPet(first);
    ASSERT_TRUE(Info().IsExistedLevelPet(3));
    // Both maps point at one object, so a change made to the star through one is seen through the
    // other.
    EXPECT_EQ(Info().UnlockPetsDic().Find(3)->get(), first.get()) << "one star in both maps";
    EXPECT_EQ(Info().GetPetSex(3), ePetSex::eFemale);

    // A second star of the level joins the board but leaves the record alone, so its male sex does
    // not alter what GetPetSex answers.
    Info().AddPet(MakeStar(3, 1, 0));
    EXPECT_EQ(Info().UnlockPetsDic().Find(3)->get(), first.get());
    EXPECT_EQ(Info().GetPetSex(3), ePetSex::eFemale);

    const Json stored = Stored("PlayerInfo");
    EXPECT_EQ(stored["_petsList"].size(), 2u);
    ASSERT_EQ(stored["_unlockPetsList"].size(), 1u);
    EXPECT_EQ(stored["_unlockPetsList"][0]["_sex"], 1);
    EXPECT_EQ(stored["_unlockPetsList"][0]["_profitNum"], "300");
}

TEST_F(PlayerTest, ALevelNeverReachedHasNoSex) {
    Launch();
    EXPECT_FALSE(Info().IsExistedLevelPet(6));
    EXPECT_EQ(Info().GetPetSex(6), ePetSex::eNull);
    EXPECT_TRUE(log.Contains(LogType::Log, "no value !!!"));
}

// A released star and a record that training changed in place reach the file with the next
// save of the record, whatever that save is for.
TEST_F(PlayerTest, RosterChangesReachTheFileWithTheNextSave) {
    Launch();
    auto star = MakeStar(2, 4);
    Info().AddPet(star);
    // Takes the star off the board only: its level record stays, and the record can still be
    // changed in place.
    Info().RemovePet(*star);
    (*Info().UnlockPetsDic().Find(2))->SetFansNum(9);
    EXPECT_EQ(Info().PetsDic().Find(4), nullptr);
    EXPECT_TRUE(Info().IsExistedLevelPet(2));
    EXPECT_EQ(Stored("PlayerInfo")["_petsList"].size(), 1u) << "the removal does not save by itself";

    Info().Money() = BigInteger(10);
    const Json stored = Stored("PlayerInfo");
    EXPECT_EQ(stored["_petsList"].size(), 0u);
    ASSERT_EQ(stored["_unlockPetsList"].size(), 1u);
    EXPECT_EQ(stored["_unlockPetsList"][0]["_fansNum"], 9);

    Launch(kMarch10Morning + kMinute);
    EXPECT_TRUE(Info().PetsDic().Empty());
    EXPECT_EQ((*Info().UnlockPetsDic().Find(2))->FansNum(), 9);
}

// The roster is walked in insertion order: a replaced star keeps its place, and a new position
// takes the place of the most recently removed one.
TEST_F(PlayerTest, TheRosterKeepsInsertionOrderWithSlotReuse) {
    Launch();
    for (int pos : {2, 5, 7, 9}) Info().AddPet(MakeStar(1, pos));
    Info().AddPet(MakeStar(3, 5)); // replaces the star at 5 in its place
    EXPECT_EQ(PositionsAndLevels(Info().PetsDic()), (std::vector<std::pair<int, int>>{{2, 1}, {5, 3}, {7, 1}, {9, 1}}));

    // A star made on the spot is enough to name the one to remove; it need not be the object on
    // the board.
    Info().RemovePet(*MakeStar(1, 2));
    Info().RemovePet(*MakeStar(1, 7));
    Info().AddPet(MakeStar(4, 0)); // takes 7's slot, the last freed
    Info().AddPet(MakeStar(4, 11)); // then 2's
    Info().AddPet(MakeStar(4, 6)); // then the end
    // The slots began as 2, 5, 7, 9. Freeing 2 and then 7 lets 0 fill the third slot and 11 the
    // first, and 6 goes to the end.
    EXPECT_EQ(PositionsAndLevels(Info().PetsDic()),
              (std::vector<std::pair<int, int>>{{11, 4}, {5, 3}, {0, 4}, {9, 1}, {6, 4}}));
    const Json list = Stored("PlayerInfo")["_petsList"];
    std::vector<int> stored;
    for (const auto& pet : list) stored.push_back(pet["_petPos"]);
    EXPECT_EQ(stored, (std::vector<int>{11, 5, 0, 9, 6})) << "the file keeps the map's order";
}

TEST_F(PlayerTest, UpdatesChangeAndSaveOnlyWhatDiffers) {
    Launch();
    Info().AddPet(MakeStar(2, 3));
    Info().AddPet(MakeStar(5, 8));
    auto fileAfter = [&](auto update) {
        update();
        return Stored("PlayerInfo");
    };

    // The first argument is a board position here and in UpdatePetState; the four calls on 5
    // further down take a level and change that level's record.
    Json stored = fileAfter([&] { Info().UpdatePetTrainLv(3, 4); });
    EXPECT_EQ(stored["_petsList"][0]["_trainLv"], 4);
    stored = fileAfter([&] { Info().UpdatePetState(8, Pet::eBusyState::eBusy); });
    EXPECT_EQ(stored["_petsList"][1]["_state"], 1);
    stored = fileAfter([&] {
        Info().UpdatePetRewardState(5, true);
        Info().UpdatePetProfitSpeed(5, 1);
        Info().UpdatePetProfitNum(5, BigInteger::Parse("99999999999999999999"));
        Info().UpdatePetFansNum(5, 33);
    });
    const Json record = stored["_unlockPetsList"][1];
    EXPECT_EQ(record["_hasReward"], true);
    EXPECT_EQ(record["_profitSpeed"], 1);
    EXPECT_EQ(record["_profitNum"], "99999999999999999999");
    EXPECT_EQ(record["_fansNum"], 33);

    // A missing star, a missing level or an equal value writes nothing: a file made unreadable
    // behind the game's back stays so.
    Store("PlayerInfo", Json::object({{"marker", 1}}));
    // Position 4 is empty, level 9 has no record, and the last two calls repeat the values set
    // above. A save would put the whole record in place of the marker.
    Info().UpdatePetTrainLv(4, 1);
    Info().UpdatePetRewardState(9, true);
    Info().UpdatePetFansNum(5, 33);
    Info().UpdatePetProfitNum(5, BigInteger::Parse("99999999999999999999"));
    EXPECT_EQ(Stored("PlayerInfo"), Json::object({{"marker", 1}}));
}

TEST_F(PlayerTest, AFileWithTwoStarsAtOnePositionLoadsTheLaterOne) {
    Launch();
    Info().AddPet(MakeStar(1, 0));
    Json stored = Stored("PlayerInfo");
    // One stored star is the pattern for all three entries. The later one shares position 0 but
    // has level 6, so the level tells which was kept. The entry at 12 stands between them and is
    // dropped with a warning, without ending the reading of the list.
    Json earlier = stored["_petsList"][0];
    Json later = earlier;
    later["_level"] = 6;
    Json offBoard = earlier;
    offBoard["_petPos"] = 12;
    stored["_petsList"] = Json::array({earlier, offBoard, later});
    stored["_unlockPetsList"][0]["_profitNum"] = "";
    Store("PlayerInfo", stored);

    Launch(kMarch10Morning + kMinute);
    EXPECT_EQ(PositionsAndLevels(Info().PetsDic()), (std::vector<std::pair<int, int>>{{0, 6}}));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "at position 12, off the board"));
    const Pet& record = **Info().UnlockPetsDic().Find(1);
    EXPECT_EQ(record.ProfitNum(), BigInteger(0)) << "an empty income reads as 0";
}

// ---- The registry of records ------------------------------------------------------------------

namespace {

// The loads counter goes up with each OnLoad and is left out of the JSON fields, so a stored file
// cannot change it.
class NoteData : public OFramework::Data::DataRecord<NoteData> {
public:
    static constexpr std::string_view kClassName = "NoteData";
    std::string text = "new";
    int loads = 0;
    void OnLoad() override { ++loads; }
    STAR_JSON_FIELDS(NoteData, text)
};

// Is not requested through GetData, so that a save can meet a type the registry has not loaded.
class UnknownData : public OFramework::Data::DataRecord<UnknownData> {
public:
    static constexpr std::string_view kClassName = "UnknownData";
    int value = 0;
    STAR_JSON_FIELDS(UnknownData, value)
};

} // namespace

TEST_F(PlayerTest, TheRegistryAnswersTheLoadedRecordsAndSavesThem) {
    Launch();
    EXPECT_EQ(LocalStorage::GetData<PlayerInfoData>().get(), &Info());
    EXPECT_EQ(LocalStorage::GetData<WithdrawData>().get(), &Storage().WithdrawData());

    // The first request loads the record and calls OnLoad once; the next one answers the same
    // object.
    auto note = LocalStorage::GetData<NoteData>(); // not loaded at start: loaded on first request
    EXPECT_EQ(note->loads, 1);
    EXPECT_EQ(LocalStorage::GetData<NoteData>(), note);
    note->text = "kept";
    LocalStorage::SaveData<NoteData>();
    EXPECT_EQ(Stored("NoteData")["text"], "kept");

    // SaveData does not load or create a record that nobody requested; Stored answers null here
    // because there is no file.
    LocalStorage::SaveData<UnknownData>(); // never registered: nothing is written
    EXPECT_TRUE(Stored("UnknownData").is_null());

    // Set directly on the member and not through an observable value, so the file is checked only
    // after SaveAll has written it.
    Info().totalTrainCount = 4;
    LocalStorage::SaveAll();
    EXPECT_EQ(Stored("PlayerInfo")["totalTrainCount"], 4);
}
