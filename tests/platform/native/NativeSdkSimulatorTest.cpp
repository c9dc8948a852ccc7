/*
 * Tests NativeSdkSimulator by sending it JSON channel messages and comparing its direct answers,
 * later events, screen state and log lines. A request built by Message goes into Call, then the
 * probe's Run moves the fake clock and the probe records what arrives, with times. Events gives
 * those messages in short form, such as "ready 2 ad_unifiedrv", where the number is the ad format:
 * 1 interstitial, 2 rewarded video, 4 native. Order matters: a placement has to be loaded, and its
 * load delay has to pass, before a show can start. Tests whose rows need fresh state build their
 * own folder, clock, simulator and probe for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Log.h"
#include "tests/platform/native/SimulatorDriver.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using Json = nlohmann::ordered_json;
using Events = std::vector<std::string>;

namespace {

// Parameters become numbered keys beside the method name, counted from 0. Message(1,
// "getVariable", {"k", "d"}) gives method_params0 "k" and method_params1 "d" under
// module_call_method_data. The ordered JSON type keeps this key order, which the analytics log
// test depends on because it compares whole lines of text.
std::string Message(int module, const std::string& method, const std::vector<Json>& params = {}) {
    Json data{{"method_name", method}};
    for (size_t i = 0; i < params.size(); ++i) data["method_params" + std::to_string(i)] = params[i];
    return Json{{"module_name", module}, {"module_call_method_data", data}}.dump();
}

// The tests' time steps are worked out from these values: a load answers after 1 second, a
// rewarded video ends at 5 and its last event comes at 5 + 1 = 6, an interstitial ends at 3 and an
// authorisation answers at 0.5. Changing one means changing the Run calls and expected times too.
NativeSimulatorSettings Quick() {
    NativeSimulatorSettings s;
    s.loadDelaySeconds = 1;
    s.videoSeconds = 5;
    s.interstitialSeconds = 3;
    s.rewardGapSeconds = 1;
    s.authDelaySeconds = 0.5;
    return s;
}

// The order of the fields matters, since C++ builds them as declared and destroys them in reverse.
// The simulator needs the runtime's loop and a path in the folder, and the probe needs the
// simulator, so each one is built after what it uses and goes away before it.
class Simulator : public ::testing::Test {
protected:
    explicit Simulator(NativeSimulatorSettings settings = Quick())
        : sim(rt.Loop(), std::move(settings), dir / "data/native-analytics.jsonl"), probe(rt, sim) {}

    std::string Ads(const std::string& method, const std::vector<Json>& params) {
        return sim.Call(Message(0, method, params));
    }
    // Loads a placement and lets its "ready" arrive.
    void Loaded(const std::string& method, const std::vector<Json>& params) {
        // The 1 second step equals the load delay in Quick, so a test that lengthens the delay
        // can't rely on this helper. The answer may also be an "error", as in the fill rate test;
        // the helper doesn't check which one came.
        Ads(method, params);
        probe.Run(1);
    }
    // Events and messages run in parallel, so an index found in one is valid in the other. The
    // first match wins, which is why tests that repeat a show clear the messages first. An event
    // that never came gives -1, which the callers' 0.02 second tolerance turns into a failure.
    double TimeOf(const std::string& event) const {
        auto events = probe.Events();
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == event) return probe.messages[i].time;
        return -1;
    }

    StarTest::TempDir dir;
    FakeTimeRuntime rt;
    NativeSdkSimulator sim;
    StarTest::SimulatorProbe probe;
};

} // namespace

TEST_F(Simulator, ALoadReportsReadyFromItsOwnThreadAfterTheLoadDelay) {
    EXPECT_EQ(Ads("isInitSuccessful", {}), "true");
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "false");
    Ads("loadRewardedVideo", {"ad_unifiedrv"});
    // Stopping at 0.9 seconds proves that the load isn't answered early; the next 0.1 completes
    // the 1 second delay.
    probe.Run(0.9);
    EXPECT_TRUE(probe.messages.empty());
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "false");
    probe.Run(0.1);
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0].text,
              R"({"module_name":0,"module_call_method_data":{"method_name":"ready","method_params0":2,"method_params1":"ad_unifiedrv","method_params2":""}})");
    EXPECT_TRUE(probe.messages[0].offMainThread);
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "true");
    // Readiness belongs to the placement, not to the format it is asked about: the interstitial
    // query also says "true" for a placement loaded as a rewarded video. A placement that was
    // never loaded still answers "false".
    EXPECT_EQ(Ads("isInterstitialReady", {"ad_unifiedrv"}), "true");
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_Interstitial"}), "false");
}

TEST_F(Simulator, ASecondLoadWhileLoadingIsIgnoredAndALoadedPlacementAnswersReadyAgain) {
    Ads("loadInterstitial", {"ad_Interstitial"});
    // This call arrives while the first load is pending, so the pair yields a single "ready".
    // After that "ready" the state is loaded, and a third load is answered again, this time with
    // no Run in between.
    Ads("loadInterstitial", {"ad_Interstitial"});
    probe.Run(1);
    EXPECT_EQ(probe.Events(), (Events{"ready 1 ad_Interstitial"}));
    Ads("loadInterstitial", {"ad_Interstitial"});
    probe.Collect();
    EXPECT_EQ(probe.Events(), (Events{"ready 1 ad_Interstitial", "ready 1 ad_Interstitial"}));
}

TEST_F(Simulator, ARewardedVideoReportsItsEventsInTheConfiguredOrder) {
    struct Case {
        NativeRewardOrder order;
        Events events;
    };
    // Both orders run on one simulator, so the order setting is read from the live settings and
    // not fixed at construction. The two cases differ only in which of the last two events comes
    // first.
    for (const auto& c : {Case{NativeRewardOrder::RewardFirst, {"shown", "opened", "playended", "rewared", "closed"}},
                          Case{NativeRewardOrder::CloseFirst, {"shown", "opened", "playended", "closed", "rewared"}}}) {
        SCOPED_TRACE(static_cast<int>(c.order));
        probe.messages.clear();
        sim.Settings().rewardOrder = c.order;
        Loaded("loadRewardedVideo", {"ad_unifiedrv"});
        // Drops the "ready" of the load, so that only the events of the show are compared.
        probe.messages.clear();
        double start = rt.Fake().RealtimeSinceStartup();
        Ads("showRewardedVideo", {"ad_unifiedrv"});
        EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "false"); // a shown video is used up
        probe.Run(7);
        Events expected;
        for (auto& e : c.events) expected.push_back(e + " 2 ad_unifiedrv");
        EXPECT_EQ(probe.Events(), expected);
        EXPECT_NEAR(TimeOf("shown 2 ad_unifiedrv") - start, 0, 0.02);
        EXPECT_NEAR(TimeOf("playended 2 ad_unifiedrv") - start, 5, 0.02);
        // The last event, whether reward or close, follows the end of the video by the reward gap:
        // 5 + 1 = 6 seconds after the show. Run(7) above leaves a second to spare.
        EXPECT_NEAR(TimeOf(c.events[4] + " 2 ad_unifiedrv") - start, 6, 0.02);
        EXPECT_FALSE(sim.Screen().Value().overlay);
    }
}

TEST_F(Simulator, TheOverlayCountsDownAndClosingEarlySendsClosedWithoutAReward) {
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    probe.messages.clear();
    std::vector<std::int32_t> countdown;
    // Subscribing before the show is what lets the list catch the first value, 5. States without
    // an overlay are skipped because there is no countdown to read.
    auto watch = sim.Screen().Subscribe([&](const NativeScreen& s) {
        if (s.overlay) countdown.push_back(s.overlay->secondsLeft);
    });
    Ads("showRewardedVideo", {"ad_unifiedrv"});
    ASSERT_TRUE(sim.Screen().Value().overlay);
    EXPECT_EQ(*sim.Screen().Value().overlay, (NativeOverlay{NativeAdFormat::RewardedVideo, "ad_unifiedrv", 5}));
    probe.Run(2.5);
    // In 2.5 seconds the countdown shows 5 at the start, 4 after one second and 3 after two. The
    // exact list also proves that the screen isn't published again while the whole second stays
    // the same.
    EXPECT_EQ(countdown, (std::vector<std::int32_t>{5, 4, 3}));
    sim.CloseEarly();
    // Runs well past 5 and 6 seconds, where "playended" and "rewared" would have come, to prove
    // that closing early cancels the events still pending.
    probe.Run(10);
    EXPECT_EQ(probe.Events(), (Events{"shown 2 ad_unifiedrv", "opened 2 ad_unifiedrv", "closed 2 ad_unifiedrv"}));
    EXPECT_FALSE(sim.Screen().Value().overlay);
    sim.CloseEarly(); // nothing on screen: nothing happens
    probe.Collect();
    EXPECT_EQ(probe.messages.size(), 3u);
}

TEST_F(Simulator, AVideoLongerThanTheCountdownCanShowCountsFromItsLargestValue) {
    // 1e10 seconds is above 2147483647, the largest 32-bit signed value, and converting such a
    // double to that type is undefined in C++. The count must therefore be limited before the
    // conversion. One second later the remainder is still too large, so the limit still shows.
    sim.Settings().videoSeconds = 1e10; // a setting that means "never ends"
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    Ads("showRewardedVideo", {"ad_unifiedrv"});
    probe.Run(1);
    ASSERT_TRUE(sim.Screen().Value().overlay);
    EXPECT_EQ(sim.Screen().Value().overlay->secondsLeft, std::numeric_limits<std::int32_t>::max());
}

TEST_F(Simulator, AnInterstitialHasNoRewardAndOneAdShowsAtATime) {
    Loaded("loadInterstitial", {"ad_Interstitial"});
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    probe.messages.clear();
    Ads("showInterstitial", {"ad_Interstitial"});
    // The interstitial is still on screen, so this show is refused at once: its "error" comes
    // third, ahead of the interstitial's "playended". That position is why messages[2] is checked
    // for the busy code below.
    Ads("showRewardedVideo", {"ad_unifiedrv"});
    EXPECT_EQ(sim.Screen().Value().overlay->format, NativeAdFormat::Interstitial);
    probe.Run(3);
    EXPECT_EQ(probe.Events(), (Events{"shown 1 ad_Interstitial", "opened 1 ad_Interstitial", "error 2 ad_unifiedrv",
                                      "playended 1 ad_Interstitial", "closed 1 ad_Interstitial"}));
    EXPECT_EQ(probe.messages[2].json["module_call_method_data"]["method_params3"], NativeSdkSimulator::kBusyCode);
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "true"); // the refused show kept its video
}

TEST_F(Simulator, FailureModes) {
    struct Case {
        const char* name;
        NativeAdFailure failure;
        std::vector<std::string> placements;
        Events events;
        // The number separates the ways a show can go: 5 is a full play, 3 is "shown", "opened"
        // and "error", 1 is a refusal because nothing was loaded, and 0 is silence.
        size_t eventsOfAShow; // a refused show sends one "error"
    };
    // An empty placement list applies the failure to all placements, while a filled one leaves
    // others alone. With NeverAnswer for all, the load stays unanswered and so does the show,
    // hence 0 and not the single refusal that NoFill gives.
    const Case cases[] = {
        {"no fill everywhere", NativeAdFailure::NoFill, {}, {"error 2 ad_unifiedrv", "error 1 ad_Interstitial"}, 1},
        {"no fill for one placement", NativeAdFailure::NoFill, {"ad_unifiedrv"}, {"error 2 ad_unifiedrv", "ready 1 ad_Interstitial"}, 1},
        {"never answering", NativeAdFailure::NeverAnswer, {}, {}, 0},
        {"never answering for one placement", NativeAdFailure::NeverAnswer, {"ad_Interstitial"}, {"ready 2 ad_unifiedrv"}, 5},
        // Loads fill in the show-only modes; the show starts and fails, or is never answered.
        {"an error during the show", NativeAdFailure::ErrorDuringShow, {}, {"ready 2 ad_unifiedrv", "ready 1 ad_Interstitial"}, 3},
        {"a silent show", NativeAdFailure::SilentShow, {}, {"ready 2 ad_unifiedrv", "ready 1 ad_Interstitial"}, 0},
        {"a silent show of another placement", NativeAdFailure::SilentShow, {"ad_Interstitial"},
         {"ready 2 ad_unifiedrv", "ready 1 ad_Interstitial"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StarTest::TempDir folder;
        FakeTimeRuntime runtime;
        auto settings = Quick();
        settings.failure = c.failure;
        settings.failurePlacements = c.placements;
        NativeSdkSimulator simulator(runtime.Loop(), settings, folder / "log.jsonl");
        StarTest::SimulatorProbe listener(runtime, simulator);
        simulator.Call(Message(0, "loadRewardedVideo", {"ad_unifiedrv"}));
        simulator.Call(Message(0, "loadInterstitial", {"ad_Interstitial"}));
        // Two seconds cover the 1 second load delay, so a missing answer here means the load was
        // never answered, not that it is late.
        listener.Run(2);
        EXPECT_EQ(listener.Events(), c.events);
        for (auto& m : listener.messages) {
            auto& data = m.json["module_call_method_data"];
            if (data["method_name"] != "error") continue;
            EXPECT_EQ(data["method_params3"], 204);
            EXPECT_EQ(data["method_params4"], "no fill");
        }
        listener.messages.clear();
        simulator.Call(Message(0, "showRewardedVideo", {"ad_unifiedrv"}));
        // Ten seconds go past the 6 second end of a full show, so the count is final.
        listener.Run(10);
        EXPECT_EQ(listener.Events().size(), c.eventsOfAShow);
    }
}

TEST_F(Simulator, TheOutcomeOfOneShowCanBeChosenAheadOfIt) {
    struct Case {
        const char* name;
        const char* settings; // laid over the quick settings
        // With no value, the show follows the settings. A value overrides them, as in the row
        // where "closeFirst" is configured but the reward still comes first.
        std::optional<NativeShowOutcome> next;
        const char* show;
        Events events; // after "shown" and "opened"
        double lastAt; // seconds from the show to the last event
    };
    // A skip or an error comes after the interruption time: 2 seconds where the row sets it, 1
    // where it doesn't. The time is capped at the length of the video, so 60 becomes 5. An
    // interstitial given CloseFirst has no reward to move and just closes at its 3 seconds.
    const Case cases[] = {
        {"reward", "{}", NativeShowOutcome::Reward, "showRewardedVideo", {"playended", "rewared", "closed"}, 6},
        {"close first", "{}", NativeShowOutcome::CloseFirst, "showRewardedVideo", {"playended", "closed", "rewared"}, 6},
        {"over the settings' order", R"({"rewardOrder":"closeFirst"})", NativeShowOutcome::Reward, "showRewardedVideo",
         {"playended", "rewared", "closed"}, 6},
        {"skip", R"({"interruptSeconds":2})", NativeShowOutcome::Skip, "showRewardedVideo", {"closed"}, 2},
        {"error", "{}", NativeShowOutcome::Error, "showRewardedVideo", {"error"}, 1},
        {"error of an interstitial", "{}", NativeShowOutcome::Error, "showInterstitial", {"error"}, 1},
        {"an interstitial has no reward", "{}", NativeShowOutcome::CloseFirst, "showInterstitial", {"playended", "closed"}, 3},
        {"error from the settings", R"({"failure":"errorDuringShow"})", std::nullopt, "showRewardedVideo", {"error"}, 1},
        {"an interruption past the end comes at the end", R"({"failure":"errorDuringShow","interruptSeconds":60})",
         std::nullopt, "showRewardedVideo", {"error"}, 5},
        {"error for other placements", R"({"failure":"errorDuringShow","failurePlacements":["x"]})", std::nullopt,
         "showRewardedVideo", {"playended", "rewared", "closed"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StarTest::TempDir folder;
        FakeTimeRuntime runtime;
        NativeSdkSimulator simulator(runtime.Loop(), Quick(), folder / "log.jsonl");
        // Configure changes only what the text names, so "{}" leaves the values of Quick as they
        // are.
        ASSERT_TRUE(simulator.Configure(c.settings));
        StarTest::SimulatorProbe listener(runtime, simulator);
        const bool video = std::string(c.show) == "showRewardedVideo";
        const std::string tail = video ? " 2 ad_unifiedrv" : " 1 ad_Interstitial";
        simulator.Call(Message(0, video ? "loadRewardedVideo" : "loadInterstitial", {video ? "ad_unifiedrv" : "ad_Interstitial"}));
        listener.Run(1);
        listener.messages.clear();
        if (c.next) simulator.SetNextShowOutcome(*c.next);
        double start = runtime.Fake().RealtimeSinceStartup();
        simulator.Call(Message(0, c.show, {video ? "ad_unifiedrv" : "ad_Interstitial"}));
        // Eight seconds outlast the longest row, which ends at 6, so an extra late event would
        // show up in the comparison.
        listener.Run(8);
        Events expected{"shown" + tail, "opened" + tail};
        for (auto& e : c.events) expected.push_back(e + tail);
        EXPECT_EQ(listener.Events(), expected);
        // The last message's time tells apart outcomes with the same events, such as an error at 1
        // second and one held back to the end of the video at 5.
        EXPECT_NEAR(listener.messages.back().time - start, c.lastAt, 0.02);
        auto& last = listener.messages.back().json["module_call_method_data"];
        if (last["method_name"] == "error") {
            EXPECT_EQ(last["method_params3"], NativeSdkSimulator::kShowErrorCode);
            EXPECT_EQ(last["method_params4"], NativeSdkSimulator::kShowErrorMessage);
        }
        EXPECT_FALSE(simulator.Screen().Value().overlay);
    }
}

TEST_F(Simulator, AChosenOutcomeIsUsedByOneShowThatStartsAndASilentShowUsesUpTheVideo) {
    // The chosen outcome is spent by a show that starts, not by the next call. The refused show
    // below leaves it waiting, the following one uses it, and the last one plays normally.
    sim.SetNextShowOutcome(NativeShowOutcome::Silent);
    Ads("showRewardedVideo", {"ad_unifiedrv"}); // refused, not loaded: the outcome is kept
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    // Also removes the refusal's "error" and the load's "ready"; otherwise the silence check after
    // the show would fail.
    probe.messages.clear();
    Ads("showRewardedVideo", {"ad_unifiedrv"});
    probe.Run(10);
    EXPECT_TRUE(probe.messages.empty());
    EXPECT_FALSE(sim.Screen().Value().overlay);
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "false");
    Loaded("loadRewardedVideo", {"ad_unifiedrv"}); // loads still answer
    Ads("showRewardedVideo", {"ad_unifiedrv"});    // and the next show plays as the settings say
    probe.Run(7);
    EXPECT_EQ(probe.Events(), (Events{"ready 2 ad_unifiedrv", "shown 2 ad_unifiedrv", "opened 2 ad_unifiedrv",
                                      "playended 2 ad_unifiedrv", "rewared 2 ad_unifiedrv", "closed 2 ad_unifiedrv"}));

    struct Word {
        const char* text;
        std::optional<NativeShowOutcome> outcome;
    };
    // The words are matched exactly, including case: "Reward" and empty text give no outcome. The
    // form here is "close-first" with a hyphen, while the settings text uses "closeFirst".
    for (auto [text, outcome] : {Word{"reward", NativeShowOutcome::Reward}, Word{"close-first", NativeShowOutcome::CloseFirst},
                                 Word{"skip", NativeShowOutcome::Skip}, Word{"error", NativeShowOutcome::Error},
                                 Word{"silent", NativeShowOutcome::Silent}, Word{"Reward", std::nullopt}, Word{"", std::nullopt}})
        EXPECT_EQ(ParseShowOutcome(text), outcome) << text;
}

namespace {

// Fills of `placement` over `loads` loads (each filled one is used up by a silent show), with
// loads of `other` in between when it is given.
std::vector<bool> Fills(const std::string& settings, const std::string& placement, int loads, const std::string& other = {}) {
    StarTest::TempDir folder;
    FakeTimeRuntime runtime;
    auto quick = Quick();
    // With no load delay, Run(0) is enough to bring the answer, so hundreds of loads need no fake
    // time.
    quick.loadDelaySeconds = 0;
    // A loaded placement answers "ready" again without a new chance to fail, which would inflate
    // the count. A silent show uses up the fill and sends nothing that could mix with the next
    // load's single message.
    quick.failure = NativeAdFailure::SilentShow;
    NativeSdkSimulator simulator(runtime.Loop(), quick, folder / "log.jsonl");
    EXPECT_TRUE(simulator.Configure(settings));
    StarTest::SimulatorProbe listener(runtime, simulator);
    std::vector<bool> fills;
    for (int i = 0; i < loads; ++i) {
        // The other placement loads first in each round, so if both shared one random sequence,
        // the results of the measured placement would shift.
        for (const std::string& p : {other, placement}) {
            if (p.empty()) continue;
            listener.messages.clear();
            simulator.Call(Message(0, "loadRewardedVideo", {p}));
            listener.Run(0);
            EXPECT_EQ(listener.messages.size(), 1u);
            // Returns before the back() call below, which needs at least one event. The caller
            // then sees a list that is too short.
            if (listener.messages.empty()) return fills;
            bool filled = listener.Events().back() == "ready 2 " + p;
            if (filled) simulator.Call(Message(0, "showRewardedVideo", {p}));
            if (p == placement) fills.push_back(filled);
        }
    }
    return fills;
}

} // namespace

TEST(SimulatorFillRate, LoadsFillAtTheRateOfTheirPlacementInASeededSequence) {
    auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
    const auto half = Fills(R"({"fillRate":{"ad_unifiedrv":0.5},"fillSeed":7})", "ad_unifiedrv", 200);
    ASSERT_EQ(half.size(), 200u);
    // At a rate of 0.5, 200 loads give about 100 fills with a standard deviation near 7. The
    // limits of 70 and 130 lie more than four deviations away, so they check the rate without
    // depending on the exact sequence.
    EXPECT_GT(count(half), 70);
    EXPECT_LT(count(half), 130);
    // The same seed gives the same sequence, whatever other placements load in between.
    EXPECT_EQ(Fills(R"({"fillRate":{"ad_unifiedrv":0.5},"fillSeed":7})", "ad_unifiedrv", 200, "ad_Interstitial"), half);
    EXPECT_NE(Fills(R"({"fillRate":{"ad_unifiedrv":0.5},"fillSeed":8})", "ad_unifiedrv", 200), half);
    // A rate for every placement, one for the others ("*"), and the bounds.
    EXPECT_EQ(count(Fills(R"({"fillRate":0})", "ad_unifiedrv", 20)), 0);
    // A placement's own rate comes before "*", and "*" covers those not named: here ad_unifiedrv
    // gets 0. With neither entry, as in the last check, a placement always fills.
    EXPECT_EQ(count(Fills(R"({"fillRate":{"*":0,"ad_Interstitial":1}})", "ad_unifiedrv", 20)), 0);
    EXPECT_EQ(count(Fills(R"({"fillRate":{"*":0,"ad_unifiedrv":1}})", "ad_unifiedrv", 20)), 20);
    EXPECT_EQ(count(Fills(R"({"fillRate":{"ad_Interstitial":0}})", "ad_unifiedrv", 20)), 20);
}

TEST_F(Simulator, AnUnfilledLoadIsANoFillErrorAndTheRateCanChangeWhileRunning) {
    sim.SetFillRate("ad_unifiedrv", 0);
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    ASSERT_EQ(probe.Events(), (Events{"error 2 ad_unifiedrv"}));
    EXPECT_EQ(probe.messages[0].json["module_call_method_data"]["method_params3"], 204);
    EXPECT_EQ(probe.messages[0].json["module_call_method_data"]["method_params4"], "no fill");
    sim.SetFillRate("ad_unifiedrv", 1);
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    sim.SetFillRate("", 0); // every placement from now on; the loaded video stays ready
    // This load answers "ready" although the rate is now 0, because a loaded placement keeps its
    // video and no new fill is decided. The interstitial has nothing loaded, so it gets the no
    // fill error.
    Loaded("loadRewardedVideo", {"ad_unifiedrv"});
    Loaded("loadInterstitial", {"ad_Interstitial"});
    EXPECT_EQ(probe.Events(), (Events{"error 2 ad_unifiedrv", "ready 2 ad_unifiedrv", "ready 2 ad_unifiedrv", "error 1 ad_Interstitial"}));
    EXPECT_EQ(Ads("isRewardedVideoReady", {"ad_unifiedrv"}), "true");
}

// The refusal needs no passing of time: Collect alone finds it. Its code differs from the busy
// one, and no overlay appears.
TEST_F(Simulator, AShowWithoutALoadIsAnError) {
    Ads("showRewardedVideo", {"ad_unifiedrv"});
    probe.Collect();
    ASSERT_EQ(probe.Events(), (Events{"error 2 ad_unifiedrv"}));
    EXPECT_EQ(probe.messages[0].json["module_call_method_data"]["method_params3"], NativeSdkSimulator::kNotLoadedCode);
    EXPECT_FALSE(sim.Screen().Value().overlay);
}

TEST_F(Simulator, ANativeBandIsShownWhereItWasLoadedUntilRemoved) {
    EXPECT_EQ(Ads("isNativeReady", {"ad_native", ""}), "false");
    Loaded("loadNative", {"ad_native", "", 0, 1080, 1152, 1920});
    EXPECT_EQ(Ads("isNativeReady", {"ad_native", ""}), "true");
    // The show passes no position; the four numbers in the band are those given to loadNative, so
    // the simulator has to keep them from the load to the show.
    Ads("showNative", {"ad_native", ""});
    ASSERT_TRUE(sim.Screen().Value().band);
    EXPECT_EQ(*sim.Screen().Value().band, (NativeBand{"ad_native", 0, 1080, 1152, 1920}));
    Ads("removeNative", {"ad_native", ""});
    probe.Collect();
    // The game's bridge reports the band's close itself; the native side stays silent.
    EXPECT_EQ(probe.Events(), (Events{"ready 4 ad_native", "shown 4 ad_native"}));
    EXPECT_FALSE(sim.Screen().Value().band);
}

TEST_F(Simulator, WeChatAuthorisationAnswersWithADevelopmentCode) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        probe.messages.clear();
        sim.Settings().authFails = fails;
        // Call itself answers with empty text, and the result arrives as a message after the 0.5
        // second delay. Success fills method_params1 and leaves method_params2 empty; failure does
        // the opposite. The first and last parameters of the request, 1 and "bind", come back
        // unchanged either way.
        EXPECT_EQ(sim.Call(Message(2, "auth", {1, "snsapi_userinfo", "bind"})), "");
        probe.Run(0.5);
        ASSERT_EQ(probe.messages.size(), 1u);
        Json expected = Json::parse(fails ? R"({"method_name":"authWeChatResult","method_params0":1,"method_params1":"","method_params2":"user cancelled","method_params3":"bind"})"
                                          : R"({"method_name":"authWeChatResult","method_params0":1,"method_params1":"devwx-desktop-player","method_params2":"","method_params3":"bind"})");
        EXPECT_EQ(probe.messages[0].json["module_name"], 2);
        EXPECT_EQ(probe.messages[0].json["module_call_method_data"], expected);
    }
    probe.messages.clear();
    // A first parameter of 0 instead of 1 is answered with an error, without waiting for the
    // authorisation delay.
    sim.Call(Message(2, "auth", {0, "x", "ali"}));
    probe.Collect();
    EXPECT_EQ(probe.Events(), (Events{"authError 100 not implemented"}));
}

TEST_F(Simulator, StatsCallsAreAppendedToTheAnalyticsLog) {
    // Fixes the clock, so that the time written in each line is known and whole lines can be
    // compared.
    rt.Fake().SetUtcNow(1767225600123);
    sim.Call(Message(1, "logEvent", {"cus_taskreward_button_click", Json{{"uid", "7"}, {"cash", 30}}}));
    sim.Call(Message(1, "logAsCashOutUser"));
    EXPECT_EQ(sim.Call(Message(1, "getUserGroup")), "default");
    // The file is read while the simulator is still alive, so a line has to reach the file by the
    // time its Call returns, not when the simulator ends. Queries such as getUserGroup are logged
    // as well as answered.
    std::ifstream in(dir / "data/native-analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"time":1767225600123,"method_name":"logEvent","method_params0":"cus_taskreward_button_click","method_params1":{"uid":"7","cash":30}})",
                         R"({"time":1767225600123,"method_name":"logAsCashOutUser"})",
                         R"({"time":1767225600123,"method_name":"getUserGroup"})"}));
    // The mask keeps just the permission bits of owner, group and others. What is left must be
    // exactly read and write for the owner, so other users can't read the log.
    EXPECT_EQ(std::filesystem::status(dir / "data/native-analytics.jsonl").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Simulator, AnswersOfTheStatsAndToolModules) {
    sim.Settings().remoteConfig = R"({"level":3,"name":"star"})";
    sim.Settings().variables["vesko_key_vesko_id"] = "v-1";
    sim.Settings().environment["region"] = "cn";
    struct Case {
        int module;
        const char* method;
        std::vector<Json> params;
        const char* answer;
    };
    // The rows share one simulator and run in order: getUserId is empty until setUserId has stored
    // "u-42". For getRemoteConfig, no key returns the whole text, a string value comes without
    // quotes, a number comes as text, and an absent key returns the given default. Environment
    // names are looked up in the settings, not in the process, so HOME is empty.
    const Case cases[] = {
        {1, "getRemoteConfig", {}, R"({"level":3,"name":"star"})"},
        {1, "getRemoteConfig", {"name"}, "star"},
        {1, "getRemoteConfig", {"level"}, "3"},
        {1, "getRemoteConfig", {"missing", "9"}, "9"},
        {1, "getVariable", {"vesko_key_vesko_id", ""}, "v-1"},
        {1, "getVariable", {"vesko_key_oaid", "none"}, "none"},
        {1, "getSharedParameter", {"k", "d"}, "d"},
        {1, "logEvent", {"e", nullptr}, ""},
        {3, "getChannel", {}, "desktop"},
        {3, "getPayPlatform", {}, "2"},
        {3, "isInstallApp", {2}, "true"},
        {3, "isInstallApp", {1}, "false"},
        {3, "GetEnvironmentVariable", {"region"}, "cn"},
        {3, "GetEnvironmentVariable", {"HOME"}, ""},
        {3, "getUserId", {}, ""},
        {3, "setUserId", {"u-42"}, ""},
        {3, "getUserId", {}, "u-42"},
        {0, "showH5Ad", {"https://example.invalid"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(sim.Call(Message(c.module, c.method, c.params)), c.answer);
    }
}

TEST_F(Simulator, BadCallsAreLoggedAndAnsweredEmpty) {
    LogCapture log(true);
    // The five texts fail at different points: not JSON, not an object, no method data, a module
    // number given as a string, and no method name. Each gives an empty answer and an error that
    // repeats the text.
    for (const char* text : {"not json", "[1,2]", R"({"module_name":0})", R"({"module_name":"0","module_call_method_data":{"method_name":"x"}})",
                             R"({"module_name":0,"module_call_method_data":{"method_params0":"p"}})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(sim.Call(text), "");
        EXPECT_TRUE(log.ContainsFragment(LogType::Error, std::string("not a channel message: ") + text));
    }
    // This message is well formed, so it passes those checks and fails later, when the module is
    // chosen; the error names the module instead of the text.
    EXPECT_EQ(sim.Call(Message(7, "x")), "");
    EXPECT_TRUE(log.Contains(LogType::Error, "Native SDK simulator: unknown module 7"));
}

TEST_F(Simulator, AListenerCanReplaceItselfAndAnEmptyListenerStopsDelivery) {
    std::vector<std::string> second;
    std::mutex mutex;
    // The replacement happens inside a delivery, so the simulator must not hold a lock that
    // SetListener needs while it calls the listener. The first "ready" only installs the second
    // listener, and the next one is stored, hence a count of 1 after two loads.
    sim.SetListener([&](const std::string&) {
        sim.SetListener([&](const std::string& text) {
            std::lock_guard lock(mutex);
            second.push_back(text);
        });
    });
    Ads("loadRewardedVideo", {"a"});
    Ads("loadRewardedVideo", {"b"});
    StarTest::RunFlushing(rt, sim, 1);
    EXPECT_EQ(second.size(), 1u);
    // The load of "c" still becomes ready, but with no listener the count stays at 1.
    sim.SetListener({});
    Ads("loadRewardedVideo", {"c"});
    StarTest::RunFlushing(rt, sim, 1);
    EXPECT_EQ(second.size(), 1u);
}

TEST(SimulatorShutdown, AnEndedSimulatorNeverCallsItsListenerAgain) {
    StarTest::TempDir folder;
    FakeTimeRuntime runtime;
    auto settings = Quick();
    settings.loadDelaySeconds = 0;
    auto simulator = std::make_unique<NativeSdkSimulator>(runtime.Loop(), settings, folder / "log.jsonl");
    // The counter lives on the heap so that the test can free it while the process goes on; a late
    // delivery would then write to freed memory, which a memory checker can report.
    auto counter = std::make_unique<std::atomic<int>>(0);
    simulator->SetListener([count = counter.get()](const std::string&) { ++*count; });
    constexpr int kLoads = 500;
    // The placement names must differ, because repeated loads of one placement that is still
    // loading would give only one "ready" instead of 500.
    for (int i = 0; i < kLoads; ++i) simulator->Call(Message(0, "loadRewardedVideo", {"p" + std::to_string(i)}));
    runtime.RunFrames(1); // every "ready" is due: the simulator's thread starts handing them over
    simulator.reset();    // in the middle of those deliveries
    // Read after the simulator is gone, when the number can no longer change. It depends on thread
    // timing and may be anything from 0 to 500, so only the upper bound is checked.
    const int delivered = *counter;
    counter.reset(); // a delivery from here on would touch freed memory
    EXPECT_LE(delivered, kLoads);
}
