/*
 * Tests the timers behind the Ossel facade on a fake clock, where a frame can be as long as a test
 * wants. Entries are scheduled through the facade, run by a timer component as frames pass, and
 * removed when they finish, are used up or lose their owner. An interval callback receives 0 on
 * its first call and afterwards the number of intervals that passed since the previous one. Many
 * steps are multiples of 0.25, which floating point holds exactly, so boundary cases do not depend
 * on rounding.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/timers/TimerManager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"

using namespace OFramework;
using namespace OFramework::Timers;

namespace {

class TimerTest : public testing::Test {
protected:
    // The manager has to exist and be initialised before a test schedules anything. A fatal
    // failure here makes GoogleTest skip the test body.
    void SetUp() override {
        auto* manager = Ossel::CreateManager("OFramework.Timers.TimerManager");
        ASSERT_NE(manager, nullptr);
        manager->Initialize();
    }

    // One frame of `seconds` (the app may have been suspended that long).
    void Frame(double seconds) { rt.RunFrames(1, seconds); }

    Engine::FakeTimeRuntime rt;
    std::vector<int> fired;
    Ossel::IntervalCallback record = [this](int n) { fired.push_back(n); };
};

} // namespace

TEST_F(TimerTest, AnIntervalFiresZeroFirstThenOncePerIntervalAndCatchesUpInOneCall) {
    Ossel::Interval(60, record);
    Frame(1.0 / 60);
    EXPECT_EQ(fired, std::vector<int>{0});
    // With the first frame this makes about 59.92 s, just short of the interval; the 0.2 s that
    // follow carry it past 60.
    rt.RunFor(59.9);
    EXPECT_EQ(fired, std::vector<int>{0});
    rt.RunFor(0.2);
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));

    fired.clear();
    // About 0.12 s were left over, so 600.12 / 60 gives 10 whole intervals, reported in one call
    // instead of ten.
    Frame(600); // ten minutes suspended
    EXPECT_EQ(fired, std::vector<int>{10});
}

// The limit counts intervals, and the opening call with 0 uses up none. After 0.1 + 2.4 = 2.5 s
// two of the three are spent, so the entry is still alive.
TEST_F(TimerTest, ALimitedIntervalCountsTheIntervalsOfALongStep) {
    auto entry = Ossel::Interval(1, record, 3);
    Frame(0.1);
    Frame(2.4);
    EXPECT_EQ(fired, (std::vector<int>{0, 2}));
    EXPECT_FALSE(entry->IsDisposed());
    rt.RunFor(0.6); // with the 0.5 left over: one more, and the last
    EXPECT_EQ(fired, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(entry->IsDisposed());
    EXPECT_EQ(Ossel::GetTimer()->InfoCount(), 0);
    EXPECT_FALSE(Ossel::GetTimer()->IsTiming()); // stops without entries
}

// After 2.25 s the delay is over and the opening 0 is sent. At 2.5 s the callback gets 2, because
// the elapsed time is measured from scheduling and not from the end of the delay.
TEST_F(TimerTest, TimeSpentInTheDelayCountsTowardTheFirstInterval) {
    Ossel::Interval(1, 2, record);
    rt.RunFrames(8, 0.25); // exactly 2 s: not yet past the delay
    EXPECT_TRUE(fired.empty());
    Frame(0.25);
    EXPECT_EQ(fired, std::vector<int>{0});
    Frame(0.25);
    EXPECT_EQ(fired, (std::vector<int>{0, 2}));
}

// Two frames of 0.25 s reach exactly 0.5 s, which is not enough; the third makes 0.75 s and fires.
// A finished entry can still be read, with an interval of 0 and a delay of -1.
TEST_F(TimerTest, ADelayFiresOnceStrictlyAfterItsTimeAndIsRemoved) {
    int calls = 0;
    auto entry = Ossel::Delay(0.5, [&] { ++calls; });
    rt.RunFrames(2, 0.25);
    EXPECT_EQ(calls, 0);
    Frame(0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(entry->IsDisposed());
    rt.RunFrames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ossel::GetTimer()->InfoCount(), 0);
    EXPECT_EQ(entry->Interval(), 0);
    EXPECT_EQ(entry->Delay(), -1);
}

TEST_F(TimerTest, APerFrameEntryReportsTheTimeSinceItsPreviousCall) {
    std::vector<float> steps;
    Ossel::IntervalFrame(0, [&](float dt) { steps.push_back(dt); }, 3);
    Frame(0.25);
    EXPECT_TRUE(steps.empty());
    // Four frames for three calls: the last frame must add nothing, since the limit of 3 is used
    // up.
    rt.RunFrames(4, 0.25);
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 0.25f, 0.25f})); // the first counts from the start
    EXPECT_EQ(Ossel::GetTimer()->InfoCount(), 0);
}

TEST_F(TimerTest, DelayTaskEndsOnTheFirstFrameAfterItsTime) {
    auto task = Ossel::DelayTask(Engine::TimeSpan::FromSeconds(1));
    rt.RunFrames(4, 0.25);
    EXPECT_FALSE(task.IsCompleted());
    Frame(0.25);
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(TimerTest, NamedTimersAreComponentsOnTheManagersObject) {
    auto* object = Ossel::TimerMgr()->gameObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "Ossel.TimerManager");
    EXPECT_TRUE(Engine::SceneGraph::Current().IsDontDestroyOnLoad(*object->GetScene()));

    auto* fast = Ossel::GetTimer("fast");
    EXPECT_EQ(fast->timerName, "fast");
    EXPECT_EQ(Ossel::GetTimer("fast"), fast);
    EXPECT_NE(Ossel::GetTimer(), fast);
    // The unnamed timer and "fast" make two; asking for "fast" again added none.
    EXPECT_EQ(object->GetComponents<Timer>().size(), 2u);
    EXPECT_EQ(&fast->GetNode(), object);
}

TEST_F(TimerTest, APausedTimerKeepsItsEntriesAndDoesNotCountThePause) {
    auto* timer = Ossel::GetTimer("ui");
    // The entry is added while the timer is paused. It is accepted and counted at once, but its
    // clock starts only when the timer is active again.
    timer->SetIsActive(false);
    Ossel::Interval(1, record, -1, "ui");
    EXPECT_EQ(timer->InfoCount(), 1);
    rt.RunFor(5);
    EXPECT_TRUE(fired.empty());

    timer->SetIsActive(true);
    Frame(0.5);
    Frame(0.7);
    EXPECT_EQ(fired, (std::vector<int>{0, 1})); // 1.2 s after the restart, not 6.2 s
    timer->SetIsActive(false);
    Frame(3);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimerTest, TimeScaleMultipliesTheStep) {
    auto* timer = Ossel::GetTimer();
    timer->timeScale = 3;
    Ossel::Interval(1, record);
    // Scaled by 3, the steps become 0.3 s and 3 s. Their sum of 3.3 s holds three whole intervals,
    // hence the 3.
    Frame(0.1);
    Frame(1);
    EXPECT_EQ(fired, (std::vector<int>{0, 3}));
}

// The two kinds of entry treat an exception differently. An interval that throws is still counted,
// so its limit of 2 is reached at 2.1 s. A per-frame entry is not, so with the same limit it is
// called in four of the five frames, all but the first, and stays scheduled.
TEST_F(TimerTest, AThrowingCallbackIsIgnoredAndTheScheduleGoesOn) {
    Engine::LogCapture log(true);
    std::vector<std::string> calls;
    Ossel::Interval(1, [&](int n) {
        calls.push_back("interval " + std::to_string(n));
        throw std::runtime_error("interval");
    }, 2);
    int frameCalls = 0;
    auto frames = Ossel::IntervalFrame(0, [&](float) {
        ++frameCalls;
        throw std::runtime_error("frame");
    }, 2);
    Ossel::Delay(0.05, [&] { calls.push_back("delay"); });

    Frame(0.1);
    Frame(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"interval 0", "delay", "interval 1"}));
    rt.RunFrames(3, 1.0);
    EXPECT_EQ(calls.back(), "interval 1");
    EXPECT_EQ(calls.size(), 4u); // the second interval, then the entry is done
    EXPECT_EQ(frameCalls, 4);    // a per-frame entry that throws never counts down
    EXPECT_FALSE(frames->IsDisposed());
    EXPECT_EQ(log.Entries().size(), 0u); // ignored without a log line
}

TEST_F(TimerTest, AnEntryBoundToAnOwnerEndsWithIt) {
    auto* owner = Engine::Node::Create("page");
    Ossel::Interval(1, record)->AddTo(owner->GetCancellationTokenOnDestroy());
    Frame(0.1);
    Frame(1.0);
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    Engine::Object::Destroy(owner);
    Frame(0.1); // the destroy happens at the end of this frame
    // Five more intervals would be due by now if the entry had outlived its owner.
    Frame(5);
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    EXPECT_EQ(Ossel::GetTimer()->InfoCount(), 0);
}

TEST_F(TimerTest, EntriesScheduledDuringAStepRunInThatStep) {
    // The inner delay is added while the timer is going through its entries. A pass over only the
    // entries present at its start would put the 99 off to the next frame.
    Ossel::Delay(0.1, [&] { Ossel::Delay(0.1, [&] { fired.push_back(99); }); });
    Frame(0.5);
    EXPECT_EQ(fired, std::vector<int>{99});
}

// Uses no fixture, so no timer manager is made. A call without one throws instead of silently
// dropping the callback.
TEST(TimerWithoutManager, FacadeCallsFailAtOnce) {
    Engine::FakeTimeRuntime rt;
    EXPECT_EQ(Ossel::TimerMgr(), nullptr);
    EXPECT_THROW(Ossel::Delay(1, [] {}), NullReferenceException);
}
