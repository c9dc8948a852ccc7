#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "game/data/GameUtil.h"
#include "game/data/TaskUtil.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Object.h"
#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
using Engine::Json;
using Engine::LogType;
using Engine::PlayerPrefs;
using Star::GameUtil;
using Star::TaskUtil;

TEST_F(PlayerTest, GoingToTheBackgroundStoresTheLocalTime) {
    Launch(kMarch10Morning + 5 * kMinute + 7'250, 8 * 3600); // 17:05:07.25 in the player's zone
    log.Clear();
    Engine::Application::NotifyPause(false);
    EXPECT_FALSE(PlayerPrefs::HasKey("OutlineTimeKey")) << "coming back stores nothing";
    Leave();
    EXPECT_EQ(PlayerPrefs::GetString("OutlineTimeKey"), "2026-03-10 17:05:07");
    // and the instant, on the server clock (set to the whole second at the launch)
    EXPECT_EQ(PlayerPrefs::GetString("OutlineTimeUtcMs"), std::to_string(kMarch10Morning + 5 * kMinute + 7000));
    EXPECT_EQ(log.Lines(LogType::Log), (std::vector<std::string>{"Pause"}));

    Launch(kMarch10Morning + kHour, 8 * 3600);
    EXPECT_EQ(PlayerPrefs::GetString("OutlineTimeKey"), "2026-03-10 17:05:07") << "kept on disk at once";
}

TEST_F(PlayerTest, TheFirstLoginOfTheDayGoesByTheLocalDate) {
    struct Case {
        const char* what;
        std::int64_t pausedAt;
        std::int64_t unpackedAt;
        std::int32_t offset;
        bool daily;
    };
    const std::int64_t morning = kMarch10Morning;
    for (const Case c : {
             Case{"the same day, hours later", morning, morning + 12 * kHour, 0, false},
             Case{"the next calendar day, minutes later", morning + 14 * kHour + 50 * kMinute, morning + 15 * kHour + 10 * kMinute, 0, true},
             // 23:50 and 00:10 in UTC+8, one UTC date.
             Case{"local midnight, not UTC's", morning + 6 * kHour + 50 * kMinute, morning + 7 * kHour + 10 * kMinute, 8 * 3600, true},
             Case{"days later, the same time of day", morning, morning + 3 * kDay, 0, true},
             Case{"the clock set back a day", morning, morning - kDay, 0, true},
         }) {
        Launch(c.pausedAt, c.offset);
        Leave();
        Launch(c.unpackedAt, c.offset);
        EXPECT_EQ(GameUtil::Instance()->IsFirstLoginDaily(), c.daily) << c.what;
        PlayerPrefs::DeleteKey("OutlineTimeKey");
        PlayerPrefs::DeleteKey("OutlineTimeUtcMs");
        EXPECT_TRUE(GameUtil::Instance()->IsFirstLoginDaily()) << "never paused";
    }
}

TEST_F(PlayerTest, AnUnreadablePauseTimeCountsAsNeverPaused) {
    Launch();
    PlayerPrefs::SetString("OutlineTimeKey", "10/03/2026 09:00");
    EXPECT_EQ(GameUtil::Instance()->GetAddRecruitNumOutline(), 0);
    EXPECT_TRUE(GameUtil::Instance()->IsFirstLoginDaily());
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "\"10/03/2026 09:00\", which is no time"));
}

TEST_F(PlayerTest, ADestroyedGameUtilHearsNoMorePauses) {
    Launch();
    Engine::Object::Destroy(&GameUtil::Instance()->GetNode());
    rt->RunFrames(1);
    Leave();
    EXPECT_FALSE(PlayerPrefs::HasKey("OutlineTimeKey"));
}

TEST_F(PlayerTest, ClaimedTasksAreBitsOfAStoredMask) {
    Launch();
    EXPECT_FALSE(TaskUtil::IsGained(1)) << "no stored mask: nothing claimed";
    TaskUtil::SetItemGainedState(33);
    EXPECT_TRUE(TaskUtil::IsGained(1)) << "bit numbers are taken modulo 32";
    TaskUtil::SetItemGainedState(31);
    EXPECT_EQ(PlayerPrefs::GetInt("taskStateKey"), static_cast<int>(0x80000002u));
    EXPECT_TRUE(TaskUtil::IsGained(63));
    EXPECT_FALSE(TaskUtil::IsGained(0));

    Launch(kMarch10Morning + kMinute); // the mask was stored at the claim
    EXPECT_TRUE(TaskUtil::IsGained(1));
    EXPECT_TRUE(TaskUtil::IsGained(31));
}

// Bit 0 is the daily login: the first unpacking of a day clears it in memory only, so a later
// start on the same day sees the stored mask again.
TEST_F(PlayerTest, TheDailyLoginFlagClearsOnlyInMemoryAtTheFirstStartOfADay) {
    Launch();
    TaskUtil::SetItemGainedState(0);
    TaskUtil::SetItemGainedState(4);
    Leave();

    Launch(kMarch10Morning + kDay); // the next day
    EXPECT_FALSE(TaskUtil::IsGained(0)) << "the login can be claimed again";
    EXPECT_TRUE(TaskUtil::IsGained(4));
    EXPECT_EQ(PlayerPrefs::GetInt("taskStateKey"), 0x11) << "the stored mask is not rewritten";
    Leave();

    Launch(kMarch10Morning + kDay + kHour); // again that day, without a claim
    EXPECT_TRUE(TaskUtil::IsGained(0));

    TaskUtil::ResetLoginFlag();
    EXPECT_FALSE(TaskUtil::IsGained(0));
    TaskUtil::SetItemGainedState(0);
    EXPECT_TRUE(TaskUtil::IsGained(0));
}

// A game closed in the foreground (the desktop window closed) gets no pause notice: the quit
// notice stores the moment, so the next start that day neither pays the login again nor forgets
// the time away.
TEST_F(PlayerTest, QuittingWithoutAPauseStoresTheMomentAsLeavingDoes) {
    Launch();
    TaskUtil::SetItemGainedState(0);
    Engine::Application::NotifyQuit();
    EXPECT_EQ(PlayerPrefs::GetString("OutlineTimeUtcMs"), std::to_string(kMarch10Morning));

    Launch(kMarch10Morning + kHour);
    EXPECT_TRUE(TaskUtil::IsGained(0)) << "the same day's login is claimed already";
    ASSERT_TRUE(Star::GameUtil::Instance()->OutlineTime());
    EXPECT_EQ(Star::GameUtil::Instance()->GetAddRecruitNumOutline(), 12) << "a recruit per 5 minutes away";
}

// ---- The day's rules on the game's clock ------------------------------------------------------

namespace {

// What a start grants: recruits, the daily login claimable again, the day's shootings.
struct Grants {
    int recruits;
    bool loginAgain;
    int shootings;
    bool operator==(const Grants&) const = default;
};

void PrintTo(const Grants& g, std::ostream* os) {
    *os << "{recruits " << g.recruits << ", login again " << g.loginAgain << ", shootings " << g.shootings << "}";
}

} // namespace

TEST_F(PlayerTest, MovingTheTimeZoneOrTheDeviceClockGrantsNothing) {
    struct Case {
        const char* what;
        std::int64_t deviceAt;                  // the second start, device clock
        std::int32_t offset;                    // its time zone
        std::optional<std::int64_t> serverAt;   // the back end's time; none: never reached
        bool oldPauseText;                      // the pause stored as local text only, as before
        Grants grants;
    };
    const std::int64_t pause = kMarch10Morning; // 09:00 UTC, in UTC
    const Case cases[] = {
        {"a minute later in UTC+8", pause + kMinute, 8 * 3600, pause + kMinute, false, {5, false, 3}},
        {"the device a day ahead, the back end a minute", pause + kDay, 0, pause + kMinute, false, {5, false, 3}},
        {"the device a day behind, the back end a minute", pause - kDay, 0, pause + kMinute, false, {5, false, 3}},
        {"a day later by the back end", pause + kMinute, 0, pause + kDay, false, {20, true, 10}},
        {"12 minutes later", pause + 12 * kMinute, 0, pause + 12 * kMinute, false, {7, false, 3}},
        {"a day ahead, the back end never reached", pause + kDay, 0, std::nullopt, false, {20, true, 10}},
        {"a pause stored as local text, 12 minutes later", pause + 12 * kMinute, 0, pause + 12 * kMinute, true, {7, false, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir device; // a fresh install for each case
        Relocate(device.Path());
        Store("EconomyData", Json{{"lastRestTime", pause - kHour}, {"dayCount", 3}, {"dayCountRc", {{"value", 3}}}});
        Launch(pause);
        Info().RecruitNum() = 5;
        TaskUtil::SetItemGainedState(0);
        Leave();
        if (c.oldPauseText) PlayerPrefs::DeleteKey("OutlineTimeUtcMs");
        PlayerPrefs::Save();

        LaunchBeforeServerTime(c.deviceAt, c.offset);
        EXPECT_EQ(PlayerPrefs::GetString("OutlineTimeKey"), "2026-03-10 09:00:00") << "the local text stays for other readers";
        SetServerClock(c.serverAt);
        EXPECT_EQ((Grants{Info().RecruitNum().Value(), !TaskUtil::IsGained(0), Storage().EconomyData().DayCountRc().Value()}), c.grants);
        EXPECT_EQ(Stored("PlayerInfo")["_recruitNum"], c.grants.recruits);
        EXPECT_EQ(Stored("EconomyData")["dayCount"], c.grants.shootings);
    }
}

TEST_F(PlayerTest, TheDaysRulesWaitForTheServerClockAndJudgeTheAbsenceBeforeIt) {
    Store("EconomyData", Json{{"lastRestTime", kMarch10Morning}, {"dayCount", 3}, {"dayCountRc", {{"value", 3}}}});
    Launch();
    Info().RecruitNum() = 5;
    TaskUtil::SetItemGainedState(0);
    Leave();

    LaunchBeforeServerTime(kMarch10Morning + kDay);
    rt->RunFrames(30);
    EXPECT_EQ((Grants{Info().RecruitNum().Value(), !TaskUtil::IsGained(0), Storage().EconomyData().DayCountRc().Value()}),
              (Grants{5, false, 3}))
        << "nothing before the server clock is known";
    Leave(); // sent away again during the loading screen
    SetServerClock(kMarch10Morning + kDay);
    EXPECT_EQ((Grants{Info().RecruitNum().Value(), !TaskUtil::IsGained(0), Storage().EconomyData().DayCountRc().Value()}),
              (Grants{20, true, 10}))
        << "judged on the absence the start found";
    SetServerClock(kMarch10Morning + 2 * kDay); // a later synchronisation: the rules ran once
    EXPECT_EQ(Storage().EconomyData().DayCountRc().Value(), 10);
    Storage().EconomyData().DayCountRc() = 4;
    SetServerClock(kMarch10Morning + 3 * kDay);
    EXPECT_EQ(Storage().EconomyData().DayCountRc().Value(), 4);
}
