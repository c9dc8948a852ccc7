/*
 * Checks how the player's film shootings, investments and sign-in streak are loaded, changed and
 * saved. A test usually puts a record on disk with Store, starts the game at a chosen time with
 * Launch, works on the live record from Storage(), and reads the saved JSON back with Stored. A
 * second Launch in a test stands for a restart on the same files. The streak needs more: it is
 * judged only after SyncServerClock and then OnServerTimeOK.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
using namespace Star::Data;
using Engine::Json;

namespace {

std::vector<int> Ids(const std::vector<SpeedBuffer>& buffers) {
    std::vector<int> ids;
    for (const auto& b : buffers) ids.push_back(b.ID());
    return ids;
}

} // namespace

// ---- Film shooting ----------------------------------------------------------------------------

TEST_F(PlayerTest, TheShootingCountResetsAtTheFirstLoadOfALocalDay) {
    struct Case {
        const char* what;
        std::int64_t lastReset; // 0: never
        std::int64_t loadedAt;
        std::int32_t offset;
        int count;
    };
    const std::int64_t morning = kMarch10Morning;
    // The morning is 09:00 UTC. The count resets whenever the local date of the last reset differs
    // from that of the load, in either direction, so a clock set back a day resets it too. The
    // midnight case is one minute long, 23:59 to 00:00, which shows that the date decides and not
    // the time passed.
    for (const Case c : {
             Case{"never reset", 0, morning, 0, 10},
             Case{"reset earlier today", morning - 8 * kHour, morning, 0, 3},
             Case{"reset yesterday", morning - kDay, morning, 0, 10},
             Case{"reset just before local midnight", morning + 14 * kHour + 59 * kMinute, morning + 15 * kHour, 0, 10},
             // 06:00 and 10:00 in UTC+8: one local date over two UTC dates.
             Case{"the same local date in UTC+8", morning + 13 * kHour, morning + 17 * kHour, 8 * 3600, 3},
             Case{"the clock set back before the reset", morning, morning - kDay, 0, 10},
         }) {
        // The count is stored twice, as a plain number and inside dayCountRc. Both start at 3 and
        // must agree after the load.
        Store("EconomyData", Json{{"totalCount", 4}, {"lastRestTime", c.lastReset}, {"dayCount", 3},
                                  {"dayCountRc", {{"value", 3}}}, {"shootInfos", nullptr}});
        Launch(c.loadedAt, c.offset);
        EconomyData& economy = Storage().EconomyData();
        EXPECT_EQ(economy.DayCountRc().Value(), c.count) << c.what;
        const Json stored = Stored("EconomyData");
        EXPECT_EQ(stored["dayCount"], c.count) << c.what;
        EXPECT_EQ(stored["dayCountRc"], (Json{{"value", c.count}})) << c.what;
        // A count of 10 marks the cases that reset, and these must store the time of the load. The
        // others keep the old time.
        EXPECT_EQ(stored["lastRestTime"], c.count == 10 ? c.loadedAt : c.lastReset) << c.what;
        // The reset concerns the day only; the total of completed films stays.
        EXPECT_EQ(economy.TotalCount(), 4);
    }
}

TEST_F(PlayerTest, AResetToAnUnchangedCountStillStoresTheResetTime) {
    // The count is already 10, so the reset does not change it. A save made only when the count
    // changes would lose the new reset time, and the old date would still be on disk.
    Store("EconomyData", Json{{"lastRestTime", kMarch10Morning - kDay}, {"dayCount", 10}});
    Launch();
    EXPECT_EQ(Stored("EconomyData")["lastRestTime"], kMarch10Morning);
}

TEST_F(PlayerTest, ShootingsAreAddedCountedAndCompleted) {
    Launch();
    EconomyData& economy = Storage().EconomyData();
    EXPECT_EQ(economy.GetShootCount(), 0);
    EXPECT_FALSE(economy.ShootInfos());

    economy.RemoveShoot(101); // no list yet: nothing at all
    EXPECT_EQ(economy.TotalCount(), 0);

    // Moves the clock off the launch time, so that the 90'000 ms checked below can only come from
    // the moment the shooting was created.
    rt->Fake().Advance(90);
    economy.AddShoot(ShootInfo::CreateShoot(101, {10, 21, 30, 41}), true);
    economy.AddShoot(ShootInfo::CreateShoot(102, {50, 61, 70, 80}), false);
    EXPECT_EQ(economy.GetShootCount(), 2);
    // Each shooting takes one from the day's 10, whichever value the second argument has, so two
    // leave 8.
    EXPECT_EQ(economy.DayCountRc().Value(), 8);
    const ShootInfo* found = economy.FindShootInfo(101);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Time(), static_cast<double>(kMarch10Morning + 90'000));
    EXPECT_EQ(found->PetIds(), (std::vector<int>{10, 21, 30, 41}));
    EXPECT_EQ(economy.FindShootInfo(999), nullptr);

    Json stored = Stored("EconomyData");
    EXPECT_EQ(stored["dayCount"], 8);
    ASSERT_EQ(stored["shootInfos"].size(), 2u);
    EXPECT_EQ(stored["shootInfos"][0], (Json{{"time", kMarch10Morning + 90'000}, {"filmId", 101}, {"petIds", {10, 21, 30, 41}}}));

    economy.RemoveShoot(101);
    economy.RemoveShoot(555); // counted even when no shooting has that film
    // Films 101 and 555 both counted, though only 101 was in the list; the call made before there
    // was a list did not count.
    EXPECT_EQ(economy.TotalCount(), 2);
    EXPECT_EQ(economy.GetShootCount(), 1);
    stored = Stored("EconomyData");
    EXPECT_EQ(stored["totalCount"], 2);
    EXPECT_EQ(stored["shootInfos"][0]["filmId"], 102);
}

// ---- Investments ------------------------------------------------------------------------------

TEST_F(PlayerTest, AnInvestmentBoughtTwiceCountsOnce) {
    Launch();
    InvestData& invest = Storage().InvestData();
    std::vector<int> counts;
    // The callback also runs at once with the current value, which is why the counts below begin
    // with 0.
    auto watch = invest.BufferCount().Subscribe([&](const int& n) { counts.push_back(n); });

    invest.AddBuffer(SpeedBuffer::Create(3, 0, 2), true);
    invest.AddBuffer(SpeedBuffer::Create(3, 0, 2), true);
    invest.AddBuffer(SpeedBuffer::Create(5, 7, 5), true);
    EXPECT_EQ(invest.Keys(), (std::vector<int>{3, 5}));
    EXPECT_EQ(invest.BufferCount().Value(), 2);
    EXPECT_TRUE(invest.Contains(5));
    EXPECT_FALSE(invest.Contains(4));
    // The 0 comes from subscribing, the 1 from id 3 and the 2 from id 5. The repeated id 3 gives
    // no notice at all.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
    const Json stored = Stored("InvestData");
    EXPECT_EQ(stored["keys"], (Json{3, 5}));
    EXPECT_EQ(stored["bufferCount"], (Json{{"value", 2}}));
    EXPECT_EQ(stored["bufferList"][1], (Json{{"id", 5}, {"buffer2Level", 7}, {"mul", 5}}));

    // A list is added with one count update (and one save).
    invest.AddBufferList({SpeedBuffer::Create(6, 0, 3), SpeedBuffer::Create(5, 7, 5), SpeedBuffer::Create(7, 9, 10)});
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(Ids(invest.BufferList()), (std::vector<int>{3, 5, 6, 7}));

    Launch(kMarch10Morning + kMinute);
    // The record is fetched again after the restart. The ids must have come back with it, or the
    // repeated purchase of 6 below would count as new.
    InvestData& reloaded = Storage().InvestData();
    EXPECT_EQ(reloaded.BufferCount().Value(), 4);
    EXPECT_TRUE(reloaded.Contains(7));
    reloaded.AddBuffer(SpeedBuffer::Create(6, 0, 3), true); // bought before the restart
    EXPECT_EQ(reloaded.BufferCount().Value(), 4);
}

TEST_F(PlayerTest, TheInvestmentCountFollowsTheListAtLoad) {
    // The stored count of 9 contradicts a list of one; the list wins.
    Store("InvestData", Json{{"bufferList", {{{"id", 1}, {"buffer2Level", 0}, {"mul", 2}}}}, {"keys", {1}},
                             {"bufferCount", {{"value", 9}}}});
    Launch();
    EXPECT_EQ(Storage().InvestData().BufferCount().Value(), 1);
    EXPECT_TRUE(Storage().InvestData().Contains(1));
}

// ---- Sign-in streak ---------------------------------------------------------------------------

TEST_F(PlayerTest, TheStreakSurvivesADayAndBreaksAfterTwo) {
    const std::int64_t dayD = kMarch10Morning;
    struct Case {
        const char* what;
        std::int64_t startedAt;
        int streak;
    };
    // Day D is 10 March, 09:00 UTC. The last case starts at 00:00 UTC on day D + 2, which is still
    // 14:00 on day D + 1 at UTC-10, so a streak judged by the local date would wrongly survive.
    for (const Case c : {Case{"day D", dayD + 10 * kHour, 5}, Case{"day D + 1", dayD + kDay, 5},
                         Case{"day D + 1, just before UTC midnight", dayD + kDay + 14 * kHour + 59 * kMinute, 5},
                         Case{"day D + 2", dayD + 2 * kDay - 9 * kHour, 0}}) {
        // This record keeps its time in seconds, while the clock values here are in milliseconds.
        Store("WithdrawData", Json{{"_lastActiveTime", dayD / 1000}, {"_continuousActiveDayCount", 5}});
        Launch(c.startedAt, -10 * 3600); // the player's local dates lag; the server's count
        WithdrawData& withdraw = Storage().WithdrawData();
        // Null means not known yet, which differs from false; callers must check the pointer
        // before OnServerTimeOK has run.
        EXPECT_EQ(withdraw.IsActivedToday(), nullptr);
        SyncServerClock();
        withdraw.OnServerTimeOK();
        EXPECT_EQ(withdraw.ContinuousActiveDayCount(), c.streak) << c.what;
        EXPECT_EQ(Stored("WithdrawData")["_continuousActiveDayCount"], c.streak) << c.what;
        ASSERT_NE(withdraw.IsActivedToday(), nullptr);
        // UTC midnight comes 15 hours after 09:00, so only the first case still falls on the day
        // of the last activation.
        EXPECT_EQ(withdraw.IsActivedToday()->Value(), c.startedAt < dayD + 15 * kHour) << c.what;
    }
}

TEST_F(PlayerTest, AnActivationCountsOncePerServerDay) {
    Launch();
    WithdrawData& withdraw = Storage().WithdrawData();
    withdraw.Active(); // before the server time is known: nothing
    EXPECT_EQ(withdraw.ContinuousActiveDayCount(), 0);

    SyncServerClock();
    withdraw.OnServerTimeOK();
    EXPECT_FALSE(withdraw.IsActivedToday()->Value());
    withdraw.Active();
    // The second call on the same server day changes nothing, so the streak stays at 1.
    withdraw.Active();
    EXPECT_EQ(withdraw.ContinuousActiveDayCount(), 1);
    EXPECT_TRUE(withdraw.IsActivedToday()->Value());
    EXPECT_EQ(withdraw.LastActiveTime().Value(), kMarch10Morning / 1000);
    EXPECT_EQ(Stored("WithdrawData"), (Json{{"_lastActiveTime", kMarch10Morning / 1000}, {"_continuousActiveDayCount", 1}}));

    // The page stays open past UTC midnight: the flag is re-evaluated only when the time changes.
    rt->Fake().Advance(15 * 3600);
    EXPECT_TRUE(withdraw.IsActivedToday()->Value());
    Leave();

    // Exactly one day later the streak continues, so this activation makes it 2 and does not start
    // again at 1.
    Launch(kMarch10Morning + kDay);
    SyncServerClock();
    Storage().WithdrawData().OnServerTimeOK();
    Storage().WithdrawData().Active();
    EXPECT_EQ(Storage().WithdrawData().ContinuousActiveDayCount(), 2);
    // The text is read straight after the launch, without the server clock, so it shows the stored
    // streak as it is. At 365 both halves are equal.
    for (int streak : {7, 365}) {
        Store("WithdrawData", Json{{"_continuousActiveDayCount", streak}});
        Launch();
        EXPECT_EQ(Storage().WithdrawData().ContinuousActiveDayCountText(), std::to_string(streak) + "/365");
    }
}
