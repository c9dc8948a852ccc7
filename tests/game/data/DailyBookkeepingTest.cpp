#include <gtest/gtest.h>

#include <string>

#include "game/data/GameUtil.h"
#include "game/data/TaskUtil.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Object.h"
#include "tests/game/data/PlayerFixture.h"

using namespace StarTest;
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
