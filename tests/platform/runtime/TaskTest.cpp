/*
 * Checks the coroutine tasks: when they start and resume, how results, exceptions and cancellation
 * travel to whoever awaits, and when suspended frames are destroyed. A task runs at once up to its
 * first real suspension, and the frame loop of a FakeTimeRuntime then drives it on, so tests count
 * frames to know where it stands. A forgotten task can be tied to a Lifetime, whose end destroys
 * the frame instead of resuming it. The harder cases end an owner, or finish a source, while
 * another coroutine is running, where a wrong order would resume a dead frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"

using namespace Engine;

namespace {

// Finishes inside the call itself, so the caller receives a completed task.
Task<int> Immediate(int v) { co_return v; }

Task<int> AfterFrames(int frames, int v) {
    co_await DelayFrame(frames);
    co_return v;
}

// Suspends before throwing, so the exception arises during a later frame and must be carried by
// the task, not by the call that made it.
Task<void> Throwing() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

// Placed as a local in a coroutine, it records when that coroutine's frame is unwound, by
// finishing or by being destroyed. The trace it points to must outlive the frame.
struct Probe {
    std::vector<std::string>* trace;
    std::string name;
    ~Probe() { trace->push_back("~" + name); }
};

} // namespace

TEST(Task, StartsEagerlyAndResumesOnLaterFrames) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    // State goes in as a parameter, not a capture: parameters are copied into the coroutine frame,
    // while this temporary closure is gone before the first resume and its captures with it.
    auto task = [](std::vector<std::string>* trace) -> Task<void> {
        trace->push_back("start");
        co_await NextFrame();
        trace->push_back("frame");
    }(&trace);
    EXPECT_EQ(trace, std::vector<std::string>{"start"});
    rt.RunFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "frame"}));
    EXPECT_TRUE(task.IsCompleted());
}

TEST(Task, AwaitingAFinishedTaskDoesNotSuspend) {
    FakeTimeRuntime rt;
    // 100,000 awaits that finish at once: neither a suspension nor stack growth per step.
    auto loop = []() -> Task<long> {
        long sum = 0;
        for (int i = 0; i < 100000; ++i) sum += co_await Immediate(1);
        co_return sum;
    }();
    // No frame has been run, so the loop can only be complete if none of its awaits suspended.
    ASSERT_TRUE(loop.IsCompleted());
    EXPECT_EQ(loop.Result(), 100000);
}

TEST(Task, ResultsAndExceptionsReachTheAwaiter) {
    FakeTimeRuntime rt;
    std::string caught;
    auto outer = [](std::string* caught) -> Task<int> {
        try {
            co_await Throwing();
        } catch (const std::runtime_error& e) {
            *caught = e.what();
        }
        // Starts after Throwing has failed on frame 1 and waits two more, hence the three frames
        // run below.
        co_return co_await AfterFrames(2, 7);
    }(&caught);
    rt.RunFrames(3);
    ASSERT_TRUE(outer.IsCompleted());
    EXPECT_EQ(caught, "boom");
    EXPECT_EQ(outer.Result(), 7);
}

TEST(Task, ForgottenTaskLogsItsException) {
    FakeTimeRuntime rt;
    LogCapture log(true);
    Throwing().Forget();
    rt.RunFrames(1);
    EXPECT_TRUE(log.Contains(LogType::Error, "Unhandled exception in a task: boom"));
}

TEST(Task, ForgottenCancellationIsNotAnError) {
    FakeTimeRuntime rt;
    LogCapture log(true);
    CancellationTokenSource cts;
    [](CancellationToken t) -> Task<void> { co_await Delay(10, t); }(cts.Token()).Forget();
    cts.Cancel();
    rt.RunFrames(2);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST(Task, DestroyingAPendingTaskDestroysItsChainWithoutResuming) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto inner = [](std::vector<std::string>* trace) -> Task<void> {
        Probe p{trace, "inner"};
        co_await Delay(1);
        trace->push_back("inner resumed");
    };
    {
        // inner is passed by value, and the task it returns lives in outer's frame. Created after
        // p, that task is destroyed before it, which gives "~inner" ahead of "~outer".
        auto outer = [](std::vector<std::string>* trace, auto inner) -> Task<void> {
            Probe p{trace, "outer"};
            co_await inner(trace);
            trace->push_back("outer resumed");
        }(&trace, inner);
        // Two frames are far short of the one-second delay, so both coroutines are still suspended
        // when the scope destroys the outer task.
        rt.RunFrames(2);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"~inner", "~outer"}));
    // Runs past the time the delay would have ended, to show that no timer still points at the
    // destroyed frames.
    rt.RunFor(2);
    EXPECT_EQ(trace.size(), 2u);
}

TEST(Task, OwnerEndCleansUpSuspendedCoroutinesWithoutResumingThem) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto owner = std::make_unique<Lifetime>();
    for (int i = 0; i < 3; ++i) {
        [](std::vector<std::string>* trace, int i) -> Task<void> {
            Probe p{trace, std::to_string(i)};
            auto never = [] { return false; };
            co_await WaitUntil(never);
            trace->push_back("resumed");
        }(&trace, i).Forget(*owner);
    }
    rt.RunFrames(1);
    owner.reset();
    // The owner destroys its coroutines newest first, the reverse of the order in which they were
    // forgotten.
    EXPECT_EQ(trace, (std::vector<std::string>{"~2", "~1", "~0"}));
    rt.RunFrames(5);
    EXPECT_EQ(trace.size(), 3u);
}

TEST(Task, OwnerEndedFromInsideItsOwnCoroutineWaitsUntilTheCoroutineSuspends) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto owner = std::make_unique<Lifetime>();
    [](std::vector<std::string>* trace, std::unique_ptr<Lifetime>* owner) -> Task<void> {
        Probe p{trace, "task"};
        co_await NextFrame();
        (*owner)->Terminate(); // the frame is on the stack now: destroyed once it suspends
        trace->push_back("still running");
        co_await NextFrame();
        trace->push_back("resumed after end");
    }(&trace, &owner).Forget(*owner);
    rt.RunFrames(3);
    // Termination lets the running step finish, then destroys the frame at its next suspension.
    // The remaining frames must not bring "resumed after end".
    EXPECT_EQ(trace, (std::vector<std::string>{"still running", "~task"}));
}

// A coroutine whose owner ended while another coroutine was running is only destroyed once that
// resume returns; until then nothing may wake it, however it waits.
namespace {

// The ways the victim can be waiting when its owner ends: on the signal itself, or through one or
// more tasks in between.
enum class WaitForm { Source, InnerTask, WhenAllBranch, WhenAnyBranch };

Task<void> Never() {
    auto never = [] { return false; };
    co_await WaitUntil(never);
}

// The signal is passed by value; copies of a TaskCompletionSource share one state, so a result set
// through one copy wakes waiters on another.
Task<void> Inner(std::vector<std::string>* trace, TaskCompletionSource<void> signal) {
    co_await signal;
    trace->push_back("inner resumed");
}

Task<void> Victim(std::vector<std::string>* trace, TaskCompletionSource<void> signal, WaitForm form) {
    Probe p{trace, "victim"};
    switch (form) {
    case WaitForm::Source: co_await signal; break;
    case WaitForm::InnerTask: co_await Inner(trace, signal); break;
    // With Never as a branch this can't complete, so a wrong wake-up would show as "inner
    // resumed". In the WhenAny form below, the victim could be woken as well.
    case WaitForm::WhenAllBranch: co_await WhenAll(Never(), Inner(trace, signal)); break;
    case WaitForm::WhenAnyBranch: co_await WhenAny(Never(), Inner(trace, signal)); break;
    }
    trace->push_back("victim resumed");
}

// Both steps must happen in the same resume. With a frame in between, the victim would already be
// destroyed and the signal would have nobody left to wake.
Task<void> EndOwnerThenSignal(std::unique_ptr<Lifetime>* owner, TaskCompletionSource<void> signal) {
    co_await NextFrame();
    owner->reset();
    signal.TrySetResult();
}

} // namespace

TEST(Task, ACoroutineOfAnEndedOwnerIsNeverWokenBeforeItIsDestroyed) {
    for (auto form : {WaitForm::Source, WaitForm::InnerTask, WaitForm::WhenAllBranch, WaitForm::WhenAnyBranch}) {
        SCOPED_TRACE(static_cast<int>(form));
        FakeTimeRuntime rt;
        std::vector<std::string> trace;
        TaskCompletionSource<void> signal;
        auto owner = std::make_unique<Lifetime>();
        // Started first, so the victim is already suspended on the signal when the other coroutine
        // acts.
        Victim(&trace, signal, form).Forget(*owner);
        // Forgotten without an owner, since it has to outlive the one it ends.
        EndOwnerThenSignal(&owner, signal).Forget();
        rt.RunFrames(2);
        EXPECT_EQ(trace, std::vector<std::string>{"~victim"});
    }
}

// The other way round: the task a forgotten coroutine awaits ends that coroutine's owner itself,
// then finishes. Its end must not hand control back to the abandoned awaiter.
namespace {

Task<void> EndOwnerThenFinish(std::vector<std::string>* trace, std::unique_ptr<Lifetime>* owner) {
    co_await NextFrame();
    // Called from within the child that the parent's frame holds. That frame has to stay alive
    // until this coroutine finishes, which the trace entry after it confirms.
    owner->reset();
    trace->push_back("child ended the owner");
}

Task<void> AwaitOwnerEndingChild(std::vector<std::string>* trace, std::unique_ptr<Lifetime>* owner) {
    Probe p{trace, "parent"};
    auto child = EndOwnerThenFinish(trace, owner);
    co_await child;
    trace->push_back("parent resumed");
}

} // namespace

TEST(Task, AChildThatEndsItsParentsOwnerThenFinishesNeverResumesTheParent) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto owner = std::make_unique<Lifetime>();
    AwaitOwnerEndingChild(&trace, &owner).Forget(*owner);
    rt.RunFrames(3);
    // The child runs to its end first, and only then is the parent destroyed, without being
    // resumed.
    EXPECT_EQ(trace, (std::vector<std::string>{"child ended the owner", "~parent"}));
}

TEST(Task, ForgetOnAnEndedOwnerDestroysAtOnce) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    Lifetime owner;
    owner.Terminate();
    // The body still runs eagerly up to its first await. Forget then finds the owner already ended
    // and destroys the frame, with no frame of the loop needed.
    [](std::vector<std::string>* trace) -> Task<void> {
        Probe p{trace, "task"};
        co_await NextFrame();
        trace->push_back("resumed");
    }(&trace).Forget(owner);
    EXPECT_EQ(trace, std::vector<std::string>{"~task"});
}

TEST(Task, FinishedForgottenTaskLeavesNoRegistrationOnItsOwner) {
    FakeTimeRuntime rt;
    Lifetime owner;
    int runs = 0;
    for (int i = 0; i < 100; ++i) [](int* runs) -> Task<void> {
            co_await NextFrame();
            ++*runs;
        }(&runs).Forget(owner);
    rt.RunFrames(1);
    EXPECT_EQ(runs, 100);
    owner.Terminate(); // nothing left to destroy; must not touch freed frames
}

struct AwaitableCase {
    const char* name;
    // A factory rather than a task, because the task starts when made and needs the runtime
    // created for its own case.
    std::function<Task<void>()> make;
    int framesUntilDone; // at 60 fps
};

TEST(Task, FrameAwaitablesFinishOnTheExpectedFrame) {
    std::vector<AwaitableCase> cases = {
        {"NextFrame", [] { return []() -> Task<void> { co_await NextFrame(); }(); }, 1},
        {"DelayFrame(3)", [] { return []() -> Task<void> { co_await DelayFrame(3); }(); }, 3},
        {"DelayFrame(0)", [] { return []() -> Task<void> { co_await DelayFrame(0); }(); }, 0},
        {"Delay(0.5)", [] { return []() -> Task<void> { co_await Delay(0.5); }(); }, 30},
        {"Delay(0.5, realtime)", [] { return []() -> Task<void> { co_await Delay(0.5, DelayType::Realtime); }(); }, 30},
        {"WaitUntil(true)", [] { return []() -> Task<void> {
             auto always = [] { return true; };
             co_await WaitUntil(always);
         }(); }, 0},
    };
    for (auto& c : cases) {
        FakeTimeRuntime rt;
        auto task = c.make();
        int frames = 0;
        // The cap turns a task that never ends into a failed count instead of a hang. A count of 0
        // means the task finished inside make().
        while (!task.IsCompleted() && frames < 1000) {
            rt.RunFrames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilDone) << c.name;
    }
}

TEST(Task, GameTimeDelayFollowsTimeScaleAndIgnoresLongPauses) {
    FakeTimeRuntime rt;
    auto scaled = []() -> Task<void> { co_await Delay(1); }();
    auto unscaled = []() -> Task<void> { co_await Delay(1, DelayType::UnscaledDeltaTime); }();
    rt.Loop().SetTimeScale(0.5);
    // At half speed, 1.1 s of real time is 0.55 s of game time: short of the scaled delay but past
    // the unscaled one.
    rt.RunFor(1.1);
    EXPECT_FALSE(scaled.IsCompleted());
    EXPECT_TRUE(unscaled.IsCompleted());
    rt.Loop().SetTimeScale(1);
    // A ten-minute pause is one capped step of game time.
    auto paused = []() -> Task<void> { co_await Delay(5); }();
    // Runs one frame that lasts 600 seconds.
    rt.RunFrames(1, 600);
    EXPECT_FALSE(paused.IsCompleted());
}

TEST(Task, CanceledTokenResumesWithOperationCanceledOnTheNextFrame) {
    FakeTimeRuntime rt;
    CancellationTokenSource cts;
    bool canceled = false;
    auto task = [](CancellationToken token, bool* canceled) -> Task<void> {
        try {
            co_await Delay(100, token);
        } catch (const OperationCanceledException&) {
            *canceled = true;
        }
    }(cts.Token(), &canceled);
    cts.Cancel();
    EXPECT_FALSE(canceled); // never from inside Cancel
    rt.RunFrames(1);
    EXPECT_TRUE(canceled);
}

TEST(Task, WhenAllWaitsForEveryTaskAndRethrowsTheFirstFailure) {
    FakeTimeRuntime rt;
    std::vector<Task<int>> list;
    list.push_back(AfterFrames(3, 1));
    list.push_back(AfterFrames(1, 2));
    list.push_back(Immediate(3));
    auto all = WhenAll(std::move(list));
    rt.RunFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    rt.RunFrames(1);
    ASSERT_TRUE(all.IsCompleted());
    // Results follow the order of the list, not of finishing: the third task was done at once, the
    // second on frame 1 and the first on frame 3.
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

    bool slowDone = false;
    auto failing = WhenAll(Throwing(), [](bool* slowDone) -> Task<void> {
        co_await DelayFrame(3);
        *slowDone = true;
    }(&slowDone));
    rt.RunFrames(3);
    ASSERT_TRUE(failing.IsCompleted());
    // The failure comes on frame 1, but WhenAll holds it until the slower task ends on frame 3,
    // and only then lets Result throw.
    EXPECT_TRUE(slowDone);
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST(Task, WhenAnyFinishesWithTheFirstAndDestroysTheRest) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto slow = [](std::vector<std::string>* trace) -> Task<int> {
        Probe p{trace, "slow"};
        co_await DelayFrame(10);
        co_return 1;
    };
    std::vector<Task<int>> list;
    list.push_back(slow(&trace));
    list.push_back(AfterFrames(2, 42));
    auto any = WhenAny(std::move(list));
    rt.RunFrames(2);
    ASSERT_TRUE(any.IsCompleted());
    auto result = any.Result();
    EXPECT_EQ(result.index, 1);
    EXPECT_EQ(result.result, 42);
    any = {};
    // The loser is destroyed, not left to run: its frame unwinds eight frames before its delay
    // would have ended.
    EXPECT_EQ(trace, std::vector<std::string>{"~slow"});

    // The second task is complete from the start, so WhenAny finishes without a frame and Throwing
    // never reaches its throw. For void tasks the result is just the winner's index.
    auto already = WhenAny(Throwing(), []() -> Task<void> { co_return; }());
    ASSERT_TRUE(already.IsCompleted());
    EXPECT_EQ(already.Result(), 1);
}

namespace {

// Completes another source while its own frame is being unwound, so that a waiter is signalled in
// the middle of a destruction.
struct FinishOnDestroy {
    TaskCompletionSource<void> other;
    ~FinishOnDestroy() { other.TrySetResult(); }
};

Task<void> FinishesOtherWhenDestroyed(TaskCompletionSource<void> other) {
    FinishOnDestroy finisher{other};
    co_await Never();
}

} // namespace

TEST(Task, WhenAnyDestroyedWhilePendingIsNotCalledBackByItsTasks) {
    FakeTimeRuntime rt;
    TaskCompletionSource<void> second;
    // Neither task can finish by itself. Destroying the first completes the second, at a moment
    // when WhenAny must no longer react to its tasks.
    auto any = WhenAny(FinishesOtherWhenDestroyed(second), second.GetTask());
    rt.RunFrames(1);
    ASSERT_FALSE(any.IsCompleted());
    any = {}; // the first task's end finishes the second while the tasks are being destroyed
    EXPECT_TRUE(second.IsCompleted());
}

TEST(Task, CompletionSourceWakesEveryWaiterOnce) {
    FakeTimeRuntime rt;
    TaskCompletionSource<std::string> tcs;
    auto a = tcs.GetTask();
    auto b = tcs.GetTask();
    EXPECT_TRUE(tcs.TrySetResult("done"));
    // The first result wins; later attempts return false and change nothing.
    EXPECT_FALSE(tcs.TrySetResult("again"));
    EXPECT_EQ(a.Result(), "done");
    EXPECT_EQ(b.Result(), "done");

    TaskCompletionSource<void> failed;
    auto c = failed.GetTask();
    { auto dropped = failed.GetTask(); } // a destroyed waiter leaves the list
    failed.TrySetException(std::make_exception_ptr(std::runtime_error("no")));
    EXPECT_THROW(c.Result(), std::runtime_error);
}

TEST(Task, WithCancellationEndsOnTheToken) {
    FakeTimeRuntime rt;
    CancellationTokenSource cts;
    auto task = WithCancellation([]() -> Task<void> { co_await Delay(100); }(), cts.Token());
    cts.Cancel();
    // Two frames are enough for the token to end the wrapper, though the inner delay still has
    // almost 100 seconds to go.
    rt.RunFrames(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), OperationCanceledException);
}
