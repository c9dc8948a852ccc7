/*
 * Tests a clock that is given one server timestamp and from then on follows the runtime's fake
 * clock. Each test creates its runtime first, moves time by hand with Advance and compares the
 * dates and second counts that come out. Together they cover the day change, a device zone ahead
 * of UTC, a clock that was never synchronised and stamps beyond the 32-bit range.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "server/SyncTime.h"

namespace StarTest {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Star::Server::ServerTimeResponse;
using Star::Server::SyncTime;

DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime(year, month, day, hour, minute, second, DateTimeKind::Utc);
}

TEST(SyncTime, RunsOnTheRealTimeClockFromTheMomentOfSynchronisation) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    // The fake clock does not start at zero here, so a clock that failed to subtract the local
    // time of synchronisation would run ten seconds ahead.
    rt.Fake().Advance(10.0);
    SyncTime clock;
    clock.SyncServerTime(ServerTimeResponse{86399}); // 1970-01-01 23:59:59 UTC
    EXPECT_TRUE(log.Contains("SeverTime 1970-01-01 23:59:59 86399"));
    EXPECT_EQ(clock.Record().timeStamp, 86399);
    EXPECT_DOUBLE_EQ(clock.Record().syncLocalTime, 10.0);

    rt.Fake().Advance(0.5);
    EXPECT_EQ(clock.Today(), Utc(1970, 1, 1));
    EXPECT_EQ(clock.NowStamp(), 86399); // 86399.5 s, toward zero
    rt.Fake().Advance(0.5);
    EXPECT_EQ(clock.Now(), Utc(1970, 1, 2));
    EXPECT_EQ(clock.Today(), Utc(1970, 1, 2));
    EXPECT_EQ(clock.Tomorrow(), Utc(1970, 1, 3));
    EXPECT_EQ(clock.NowStamp(), 86400);
}

TEST(SyncTime, TheDayChangesAtUtcMidnightWhateverTheLocalZone) {
    // The device is eight hours ahead of UTC; its own day turned long ago.
    Engine::FakeTimeRuntime rt(0, 8 * 3600);
    Engine::LogCapture log(true);
    SyncTime clock;
    clock.SyncServerTime(ServerTimeResponse{1767225600 - 2}); // 2025-12-31 23:59:58 UTC
    EXPECT_EQ(clock.Today(), Utc(2025, 12, 31));
    // 23:59:58 plus 1.9 s is 23:59:59.9, still the old day; the next 0.1 s reaches midnight.
    rt.Fake().Advance(1.9);
    EXPECT_EQ(clock.Today(), Utc(2025, 12, 31));
    rt.Fake().Advance(0.1);
    EXPECT_EQ(clock.Today(), Utc(2026, 1, 1));
    EXPECT_EQ(clock.Today().Kind(), DateTimeKind::Utc);
}

TEST(SyncTime, AnEmptyClockStandsAtTheZeroDateAndSaturatesItsStamp) {
    Engine::FakeTimeRuntime rt;
    rt.Fake().Advance(5);
    SyncTime clock;
    EXPECT_FALSE(clock.IsSynced());
    EXPECT_EQ(clock.Record().timeStamp, 0);
    EXPECT_EQ(clock.Now(), DateTime(1, 1, 1, 0, 0, 5));
    // Five seconds into year 1 is -62135596795 s from 1970, far below the 32-bit minimum.
    EXPECT_EQ(clock.NowStamp(), -2147483648LL);
}

TEST(SyncTime, StampsPastTheYear2038SaturateAtTheUpperLimit) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    SyncTime clock;
    clock.SyncServerTime(ServerTimeResponse{2147483647});
    EXPECT_EQ(clock.NowStamp(), 2147483647);
    // Unclamped, the stamp would now be 2147483647 + 3600 = 2147487247.
    rt.Fake().Advance(3600);
    EXPECT_EQ(clock.NowStamp(), 2147483647);
}

} // namespace
} // namespace StarTest
