/*
 * Checks tweens and sequences by running frames of a chosen length and comparing the values
 * written with ones worked out by hand. A tween reads its start through a getter when it begins to
 * move, writes through a setter each frame, and calls its update and complete callbacks. A
 * CancellationToken from a Lifetime decides how long it may live. Later tests cover what may
 * happen in the middle of a frame, such as kills, new tweens and exceptions, then the timeline of
 * a sequence, and finally awaiting a tween from a coroutine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/anim/TweenManager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"

using namespace Engine;

namespace {

// A float that records every value a tween gives it.
struct Probe {
    float value = 0;
    std::vector<float> written;

    // The getter and setter hold `this`, so the probe must stay at its address for as long as the
    // tween can still run.
    Tweener To(const CancellationToken& owner, float end, float duration) {
        return Tween::To<float>(
            owner, [this] { return value; },
            [this](const float& v) {
                value = v;
                written.push_back(v);
            },
            end, duration);
    }
};

// Frames of exactly representable steps, so sampled values are exact.
constexpr double kQuarter = 0.25;

class TweenTest : public testing::Test {
protected:
    FakeTimeRuntime rt;
    // Declared after the runtime and therefore destroyed before it: tweens still running at the
    // end of a test are ended while the runtime exists.
    Lifetime owner;
};

} // namespace

TEST_F(TweenTest, LinearTweenReadsItsStartOnTheFirstFrameAndEndsExactly) {
    Probe p;
    int completed = 0, updates = 0;
    auto tween = p.To(owner, 10, 1).OnComplete([&] { ++completed; }).OnUpdate([&] { ++updates; });
    p.value = 2; // set after making the tween, before its first frame: this is its start
    EXPECT_TRUE(p.written.empty());

    rt.RunFrames(1, kQuarter);
    // A quarter of the way from 2 to 10: 2 + 8 * 0.25. Had the start been read when the tween was
    // made, this would be 2.5.
    EXPECT_FLOAT_EQ(p.value, 4);
    rt.RunFrames(2, kQuarter);
    EXPECT_FLOAT_EQ(p.value, 8);
    EXPECT_TRUE(tween.IsActive());
    rt.RunFrames(1, kQuarter);
    // Compared exactly, since the last frame must give the end value itself and not a rounded
    // interpolation.
    EXPECT_EQ(p.value, 10.f);
    EXPECT_EQ(completed, 1);
    // The frame that completes the tween counts as an update too.
    EXPECT_EQ(updates, 4);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());

    rt.RunFrames(3, kQuarter);
    EXPECT_EQ(p.written.size(), 4u);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(TweenTest, OutBackOvershootsOnTheWayAndSnapsToItsEnd) {
    Probe p;
    p.To(owner, 1, 0.1f).SetEase(Ease::OutBack);
    rt.RunFrames(4, 0.025);
    ASSERT_EQ(p.written.size(), 4u);
    // Steps of 0.025 are not exact in binary, hence the tolerance for the three values on the way;
    // the last one is compared exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.written[i], Evaluate(Ease::OutBack, (i + 1) / 4.f), 1e-4f);
    EXPECT_GT(p.written[1], 1.f); // halfway the scale is past full size
    EXPECT_EQ(p.written.back(), 1.f);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItEnds) {
    Probe p;
    p.To(owner, 1, 0.5f).SetDelay(0.5f);
    rt.RunFrames(1, kQuarter);
    EXPECT_TRUE(p.written.empty());
    p.value = 0.5f; // changed during the delay: the tween starts from here
    rt.RunFrames(1, kQuarter);
    // The delay ends exactly on this frame, so the tween reads its start and writes it with no
    // progress yet.
    EXPECT_EQ(p.written, std::vector<float>{0.5f});
    rt.RunFrames(1, kQuarter);
    // Halfway from 0.5 to 1.
    EXPECT_FLOAT_EQ(p.value, 0.75f);
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(p.value, 1.f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndOnTheRightSide) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> expected; // one value per quarter second
    };
    // A frame that lands on the border of two loops shows the end of the earlier one, so Restart
    // writes 1 there and not 0. An even number of Yoyo loops finishes back at the start, an odd
    // number at the end.
    const Case cases[] = {
        {LoopType::Restart, 2, {0.5f, 1, 0.5f, 1}},
        {LoopType::Yoyo, 2, {0.5f, 1, 0.5f, 0}},
        {LoopType::Yoyo, 3, {0.5f, 1, 0.5f, 0, 0.5f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        Probe p;
        int completed = 0;
        p.To(owner, 1, 0.5f).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
        // The two extra frames show that nothing is written after the last loop.
        rt.RunFrames(static_cast<int>(c.expected.size()) + 2, kQuarter);
        EXPECT_EQ(p.written, c.expected);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilledAndKillCompleteSnapsToTheEnd) {
    Probe p;
    int completed = 0;
    auto tween = p.To(owner, 1, 0.5f).SetLoops(-1).OnComplete([&] { ++completed; });
    rt.RunFrames(41, kQuarter); // 20 loops and a half
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FLOAT_EQ(p.value, 0.5f);
    EXPECT_TRUE(std::isinf(tween.Duration()));

    // An endless tween has no end in time, but completing it still snaps to the end value and
    // calls OnComplete once.
    tween.Kill(true);
    EXPECT_EQ(p.value, 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(tween.IsComplete());
}

TEST_F(TweenTest, OneLongFrameEndsATweenExactly) {
    // The limit on a frame's length is raised so that the 3 seconds below can pass in a single
    // step.
    rt.Loop().SetMaximumDeltaTime(10);
    Probe p;
    int completed = 0;
    p.To(owner, 1, 0.1f).SetEase(Ease::OutBack).OnComplete([&] { ++completed; });
    rt.RunFrames(1, 3.0);
    // One write only: the overshoot of OutBack is jumped over, not shown.
    EXPECT_EQ(p.written, std::vector<float>{1.f});
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleUnlessTheTweenIgnoresIt) {
    rt.Loop().SetTimeScale(0.5);
    Probe scaled, unscaled;
    scaled.To(owner, 1, 1);
    unscaled.To(owner, 1, 1).SetIgnoreTimeScale();
    rt.RunFrames(2, kQuarter);
    // Two frames of 0.25 at half speed give 0.25 of game time, while the other tween counts the
    // full 0.5.
    EXPECT_FLOAT_EQ(scaled.value, 0.25f);
    EXPECT_FLOAT_EQ(unscaled.value, 0.5f);
}

TEST_F(TweenTest, KillStopsWithoutCallbacksAndKillCompleteFinishes) {
    Probe a, b;
    int completedA = 0, completedB = 0;
    auto tweenA = a.To(owner, 1, 1).OnComplete([&] { ++completedA; });
    auto tweenB = b.To(owner, 1, 1).OnComplete([&] { ++completedB; });
    rt.RunFrames(1, kQuarter);

    tweenA.Kill();
    // Kill(true) writes the end value and calls OnComplete right away, as the checks before the
    // next frame show.
    tweenB.Kill(true);
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_EQ(b.value, 1.f);
    rt.RunFrames(4, kQuarter);
    // The single write dates from before the kill, so a plain Kill leaves the value where it was.
    EXPECT_EQ(a.written.size(), 1u);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    EXPECT_FALSE(tweenA.IsComplete());
    EXPECT_TRUE(tweenB.IsComplete());

    tweenB.Kill(true); // twice is harmless
    EXPECT_EQ(completedB, 1);
}

TEST_F(TweenTest, AnEndingOwnerKillsItsTweensWithoutAnotherCallback) {
    Probe p, other;
    auto dying = std::make_unique<Lifetime>();
    int calls = 0;
    p.To(*dying, 1, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    other.To(owner, 1, 1);
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(calls, 1);

    // Ending the owner acts like a plain Kill: no jump to the end and no OnComplete. The tween
    // with the other owner runs on.
    dying.reset();
    rt.RunFrames(8, kQuarter);
    EXPECT_EQ(p.written.size(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other.value, 1.f);

    Lifetime ended;
    ended.Terminate();
    Probe never;
    // A tween made for an owner that has already ended is inactive from the start and never
    // writes.
    auto late = never.To(ended, 1, 1);
    EXPECT_FALSE(late.IsActive());
    rt.RunFrames(2, kQuarter);
    EXPECT_TRUE(never.written.empty());
}

TEST_F(TweenTest, CallbacksMayKillMakeAndEndTweensDuringTheFrame) {
    Probe a, b, c, made;
    // Declared ahead of the tweens because the callback below refers to both, and it runs only
    // after tweenB has been assigned.
    Tweener tweenB, tweenMade;
    // a's first update kills b (later in the same frame) and makes a new tween.
    a.To(owner, 1, 1).OnUpdate([&] {
        // tweenMade is invalid until it is assigned, so this happens on the first update only;
        // otherwise each update would make another tween.
        if (!tweenMade.IsValid()) {
            tweenB.Kill();
            tweenMade = made.To(owner, 1, 1);
        }
    });
    // Made after a's tween and so updated after it, which lets the kill arrive before b has
    // written anything.
    tweenB = b.To(owner, 1, 1);
    // c's setter ends c's own owner while c is running.
    auto cOwner = std::make_unique<Lifetime>();
    Tween::To<float>(
        *cOwner, [&] { return c.value; },
        [&](const float& v) {
            c.value = v;
            // This destroys the owner of the tween whose setter is running. The value just written
            // stays, and the second frame must not write again.
            cOwner.reset();
        },
        1.f, 1);

    rt.RunFrames(1, kQuarter);
    EXPECT_TRUE(b.written.empty());
    EXPECT_TRUE(made.written.empty()); // made during the frame: first moves on the next one
    EXPECT_FLOAT_EQ(c.value, 0.25f);
    rt.RunFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(made.value, 0.25f);
    EXPECT_FLOAT_EQ(c.value, 0.25f);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
    LogCapture log(true);
    Probe bad, good;
    auto tween = bad.To(owner, 1, 1).OnUpdate([] { throw std::runtime_error("boom"); });
    good.To(owner, 1, 1);
    rt.RunFrames(4, kQuarter);
    EXPECT_TRUE(log.Contains(LogType::Error, "Exception in a tween callback: boom"));
    EXPECT_FALSE(tween.IsActive());
    // The value is written before OnUpdate is called, so the frame that throws still leaves one
    // write.
    EXPECT_EQ(bad.written.size(), 1u);
    EXPECT_EQ(good.value, 1.f);
}

TEST_F(TweenTest, SequencePlaysStepsIntervalsAndCallbacksInOrder) {
    Probe p;
    std::vector<std::string> trace;
    // Both steps move the same probe. The second reads its start when its turn comes, so it goes
    // from 1 to 3 and not from 0.
    auto seq = Sequence::Create(owner)
                   .Append(p.To(owner, 1, 0.5f))
                   .AppendInterval(0.25f)
                   .AppendCallback([&] { trace.push_back("callback at " + std::to_string(p.value)); })
                   .Append(p.To(owner, 3, 0.5f));
    seq.OnComplete([&] { trace.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);

    // At 0.75 the interval ends and the second step begins without progress, which gives the
    // second 1 in a row.
    const float expected[] = {0.5f, 1, 1, 2, 3};
    for (float value : expected) {
        rt.RunFrames(1, kQuarter);
        EXPECT_FLOAT_EQ(p.value, value);
    }
    // The callback sees the value the first step left, as the step after it has not moved yet.
    EXPECT_EQ(trace, (std::vector<std::string>{"callback at 1.000000", "done"}));
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(TweenTest, OneLongFrameReachesEveryStepsEndInOrder) {
    rt.Loop().SetMaximumDeltaTime(10);
    Probe p;
    std::vector<float> seenByCallbacks;
    Sequence::Create(owner)
        .Append(p.To(owner, 1, 0.1f).SetEase(Ease::OutBack))
        .AppendCallback([&] { seenByCallbacks.push_back(p.value); })
        .Append(p.To(owner, 5, 0.1f))
        .AppendCallback([&] { seenByCallbacks.push_back(p.value); })
        .Append(p.To(owner, 2, 0.1f));
    // Two seconds cover the 0.3 of the sequence, so the steps and callbacks are all played out
    // within this one frame.
    rt.RunFrames(1, 2.0);
    // Each step starts where the one before ended; each end is shown, exactly.
    EXPECT_EQ(p.written, (std::vector<float>{1, 5, 2}));
    EXPECT_EQ(seenByCallbacks, (std::vector<float>{1, 5}));
}

TEST_F(TweenTest, JoinAndInsertPlaceStepsOnTheTimeline) {
    Probe a, b, c;
    // Join starts b together with a, the step appended before it, and Insert puts c at 0.25. The
    // duration is the latest end, here b's at 1 second.
    auto seq = Sequence::Create(owner)
                   .Append(a.To(owner, 1, 0.5f))
                   .Join(b.To(owner, 2, 1))
                   .Insert(0.25f, c.To(owner, 1, 0.25f));
    EXPECT_FLOAT_EQ(seq.Duration(), 1);
    rt.RunFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    EXPECT_FLOAT_EQ(c.value, 0); // starts at 0.25: read its start, no way made yet
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(a.value, 1.f);
    EXPECT_EQ(c.value, 1.f);
    rt.RunFrames(2, kQuarter);
    EXPECT_EQ(b.value, 2.f);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(TweenTest, ALoopingSequenceRewindsItsStepsAndRepeatsItsCallbacks) {
    Probe p;
    int calls = 0;
    // A start other than 0 tells a rewind to the original value apart from a reset to zero.
    p.value = 1;
    auto seq = Sequence::Create(owner)
                   .AppendCallback([&] { ++calls; })
                   .Append(p.To(owner, 2, 0.5f))
                   .Append(p.To(owner, 4, 0.5f))
                   .SetLoops(2);
    // The second round begins from 1 again, not from the 4 where the first round ended: halfway to
    // 2 is 1.5.
    const float expected[] = {1.5f, 2, 3, 4, 1.5f, 2, 3, 4};
    for (float value : expected) {
        rt.RunFrames(1, kQuarter);
        EXPECT_FLOAT_EQ(p.value, value);
    }
    // The callback stands at time 0 and still runs once for each loop.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(TweenTest, KillingASequenceStopsItsStepsAndAnOwnedStepEndsAlone) {
    Probe a, b;
    int calls = 0;
    auto stepOwner = std::make_unique<Lifetime>();
    // The first step belongs to an owner of its own, separate from the sequence's.
    auto seq = Sequence::Create(owner).Append(a.To(*stepOwner, 1, 0.5f)).Join(b.To(owner, 1, 0.5f)).AppendCallback([&] {
        ++calls;
    });
    rt.RunFrames(1, kQuarter);
    stepOwner.reset(); // a's owner ends: a stops, the sequence goes on
    rt.RunFrames(2, kQuarter);
    EXPECT_EQ(a.written.size(), 1u);
    EXPECT_EQ(b.value, 1.f);
    // The stopped step keeps its place in time, and the callback at 0.5 still runs.
    EXPECT_EQ(calls, 1);

    Probe c;
    auto second = Sequence::Create(owner).Append(c.To(owner, 1, 1)).AppendCallback([&] { ++calls; });
    rt.RunFrames(1, kQuarter);
    second.Kill();
    rt.RunFrames(4, kQuarter);
    EXPECT_EQ(c.written.size(), 1u);
    // Still the 1 from the first sequence: the killed one never reaches its callback.
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ASequenceRefusesStepsItCannotTake) {
    LogCapture log(true);
    Probe p;
    auto started = p.To(owner, 1, 1);
    rt.RunFrames(1, kQuarter);
    // A tween that has already run a frame is refused, and the sequence stays empty.
    auto seq = Sequence::Create(owner).Append(started);
    EXPECT_TRUE(log.Contains(LogType::Error, "Tween: a sequence step must be a new tween that no sequence holds"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0);

    auto fresh = p.To(owner, 2, 1);
    auto other = Sequence::Create(owner).Append(fresh);
    seq.Append(fresh); // already held by `other`
    EXPECT_EQ(log.Count(LogType::Error), 2u);

    Probe endless;
    seq.Append(endless.To(owner, 1, 0.5f).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Tween: an endless tween plays once in a sequence"));
    // Only one round of the endless tween counts, since an infinite step would leave the sequence
    // without an end.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);

    // This frame starts the sequence, which fixes its timeline; the interval added next is refused
    // and the duration does not change.
    rt.RunFrames(1, kQuarter);
    seq.AppendInterval(1);
    EXPECT_TRUE(log.Contains(LogType::Error, "Tween: steps can only be added to a sequence before it starts"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
}

TEST_F(TweenTest, AwaitingATweenResumesInTheFrameItEndsAndThrowsWhenItIsKilled) {
    Probe p;
    std::vector<std::string> trace;
    // The tween and the trace are parameters because a coroutine keeps its parameters in its own
    // frame, while captures would stay in the lambda object.
    auto wait = [](Tween tween, std::vector<std::string>* trace) -> Task<void> {
        try {
            co_await tween;
            trace->push_back("completed");
        } catch (const OperationCanceledException&) {
            trace->push_back("killed");
        }
    };
    auto completing = p.To(owner, 1, 0.5f);
    auto task = wait(completing, &trace);
    rt.RunFrames(2, kQuarter);
    // The tween ends on the second frame and the waiting code has already resumed by the end of
    // it.
    EXPECT_EQ(trace, std::vector<std::string>{"completed"});
    EXPECT_TRUE(task.IsCompleted());

    auto killed = p.To(owner, 0, 1);
    auto second = wait(killed, &trace);
    // One tween can have two waiters at once: the coroutine and this task both learn of the kill.
    auto asTask = killed.ToTask();
    rt.RunFrames(1, kQuarter);
    killed.Kill();
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(trace, (std::vector<std::string>{"completed", "killed"}));
    ASSERT_TRUE(asTask.IsCompleted());
    EXPECT_THROW(asTask.Result(), OperationCanceledException);

    // Finished already: no wait at all.
    auto done = wait(completing, &trace);
    // Awaiting a completed tween goes straight on, so the task is done without another frame.
    EXPECT_TRUE(done.IsCompleted());
}
