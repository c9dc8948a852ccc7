/*
 * Steps a FakeTimeRuntime frame by frame to pin down what a frame does: the order of phases and of
 * callbacks within a phase, the movement of the clocks, and the way startup hooks, pause and quit
 * notices and log captures are delivered. Callbacks write to a local trace or counter, the test
 * runs a set number of frames, and the result is compared with the exact expected sequence. No
 * frame passes by itself, so the counts and times are exact apart from floating-point rounding.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/Time.h"
#include "tests/support/TempDir.h"

using namespace Engine;

TEST(FrameLoop, PhasesRunInOrderWithSystemsFirst) {
    FakeTimeRuntime rt;
    std::vector<std::string> trace;
    auto& loop = rt.Loop();
    // The callbacks are registered out of phase order, so the expected trace can only come from
    // the loop's own ordering.
    auto a = loop.AddCallback(PlayerLoopTiming::PostLateUpdate, [&] { trace.push_back("post"); });
    auto b = loop.AddCallback(PlayerLoopTiming::Update, [&] { trace.push_back("update"); });
    // Registered after "update" in the same phase, yet expected before it: the ComponentStart
    // order outranks registration order.
    auto c = loop.AddCallback(PlayerLoopTiming::Update, [&] { trace.push_back("system"); }, LoopOrder::ComponentStart);
    auto d = loop.AddCallback(PlayerLoopTiming::LateUpdate, [&] { trace.push_back("late"); });
    auto e = loop.AddCallback(PlayerLoopTiming::Initialization, [&] { trace.push_back("events"); });
    // Posted work falls between the two kinds of Update callback, after "system" and before
    // "update", although it is queued last.
    loop.Post(PlayerLoopTiming::Update, [&] { trace.push_back("posted"); });
    rt.RunFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"events", "system", "posted", "update", "late", "post"}));
}

TEST(FrameLoop, CallbacksAddedOrRemovedDuringAPhase) {
    FakeTimeRuntime rt;
    auto& loop = rt.Loop();
    std::vector<std::string> trace;
    // An empty Subscription counts as disposed, which the check on added below relies on.
    Subscription second, added;
    auto first = loop.AddCallback(PlayerLoopTiming::Update, [&] {
        trace.push_back("first");
        second.Dispose(); // removed before it runs this frame
        // The check keeps this to one registration, as first runs again in the second frame. A
        // callback added during a phase waits for the next frame, so the first frame's trace holds
        // only "first".
        if (added.IsDisposed()) added = loop.AddCallback(PlayerLoopTiming::Update, [&] { trace.push_back("added"); });
    });
    second = loop.AddCallback(PlayerLoopTiming::Update, [&] { trace.push_back("second"); });
    rt.RunFrames(1);
    EXPECT_EQ(trace, std::vector<std::string>{"first"});
    rt.RunFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(FrameLoop, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    FakeTimeRuntime rt;
    LogCapture log(true);
    int after = 0;
    auto bad = rt.Loop().AddCallback(PlayerLoopTiming::Update, [] { throw std::runtime_error("bad update"); });
    auto good = rt.Loop().AddCallback(PlayerLoopTiming::Update, [&] { ++after; });
    rt.RunFrames(2);
    // good is registered after bad, so its two runs show that the throw ended neither the phase
    // nor the loop.
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(log.Contains(LogType::Error, "Exception in frame callback: bad update"));
}

TEST(FrameLoop, ClocksAdvanceTogether) {
    // The arguments are the starting UTC time in milliseconds and the local offset in seconds,
    // here 28800.
    FakeTimeRuntime rt(1767225600000, 8 * 3600);
    rt.RunFrames(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60, 1e-6);
    // 60 frames of 1/60 s make one second, so the UTC clock has gained exactly 1000 ms.
    EXPECT_EQ(Time::UtcNowMilliseconds(), 1767225601000);
    EXPECT_EQ(Time::LocalOffsetSeconds(), 8 * 3600);
    Time::SetTimeScale(2);
    rt.RunFrames(1);
    EXPECT_NEAR(Time::deltaTime(), 2.0 / 60, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
    rt.Fake().SetUtcNow(1767312000000); // jump to the next day; real time unaffected
    EXPECT_EQ(Time::UtcNowMilliseconds(), 1767312000000);
    // 61 frames have run, about 1.0167 s. The day added to the UTC clock must not show up here.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 61.0 / 60, 1e-5);
}

TEST(FrameLoop, PostFromAnotherThreadRunsOnTheMainThread) {
    FakeTimeRuntime rt;
    auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    // Joining before the frame runs means the post is already queued and its thread has ended, so
    // only the main thread is left to run it.
    std::thread([&] { rt.Loop().Post(PlayerLoopTiming::Update, [&] { ranOn = std::this_thread::get_id(); }); }).join();
    rt.RunFrames(1);
    EXPECT_EQ(ranOn, mainThread);
}

TEST(Application, StartupHooksRunOncePerEngineInOrder) {
    // Static because the registered hooks refer to it for the rest of the process, beyond this
    // test's return.
    static std::vector<std::string> trace;
    // The static initializer registers the hooks once per process, even if the test is repeated;
    // the clear below then drops the trace of an earlier pass.
    static bool registered = [] {
        // The last argument sets the order, lowest first: -10 runs before 10 although it is
        // registered second.
        Application::RegisterStartupHook("late", [] { trace.push_back("late"); }, 10);
        Application::RegisterStartupHook("early", [] { trace.push_back("early"); }, -10);
        return true;
    }();
    ASSERT_TRUE(registered);
    trace.clear();
    FakeTimeRuntime rt;
    StarTest::TempDir data; // the hooks open the game's log file there
    Application::SetPersistentDataPath(data.Path().string());
    rt.RunStartupHooks();
    // The second call on the same engine must add nothing, or "early" and "late" would each appear
    // twice.
    rt.RunStartupHooks();
    // Hooks registered by other parts of the program may run too; ours come in order, once.
    std::vector<std::string> ours;
    for (auto& t : trace)
        if (t == "early" || t == "late") ours.push_back(t);
    EXPECT_EQ(ours, (std::vector<std::string>{"early", "late"}));
}

TEST(Application, PauseAndQuitNotices) {
    FakeTimeRuntime rt;
    std::vector<bool> pauses;
    int quits = 0;
    auto p = Application::OnPause([&](const bool& paused) { pauses.push_back(paused); });
    auto q = Application::OnQuit([&](const Unit&) { ++quits; });
    Application::NotifyPause(true);
    EXPECT_TRUE(Application::IsPaused());
    Application::NotifyPause(false);
    Application::NotifyQuit();
    // A repeated quit notice is swallowed, so the count below stays at 1.
    Application::NotifyQuit();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Application::IsQuitting());
}

TEST(Log, NestedCapturesSeeEveryLineAndKeepTheConsoleQuietUntilTheLastEnds) {
    LogCapture outer(true);
    {
        LogCapture inner(true);
        Debug::LogWarning("inside");
        EXPECT_TRUE(inner.Contains(LogType::Warning, "inside"));
    }
    // Logged after the inner capture has ended, to show that the outer one is still listening. N0
    // groups thousands and drops decimals, so 1234 becomes "1,234".
    Debug::LogFormat("after {0:N0}", 1234);
    EXPECT_TRUE(outer.Contains(LogType::Warning, "inside"));
    EXPECT_TRUE(outer.Contains(LogType::Log, "after 1,234"));
}
