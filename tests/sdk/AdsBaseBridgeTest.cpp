/*
 * Checks how an ads bridge turns SDK calls and queued states into messages for registered
 * listeners. States go into a queue through EnqueueAdState, or through ShowAd, LoadAd and CloseAd
 * on the default bridge, and reach the listeners when Update runs, which the fixture does once per
 * simulated frame. Two bridges go through the same fixture: DefaultAdsBridge, which produces its
 * own states, and a recording subclass that exposes the calls made to the SDK primitives. Time is
 * simulated, so the three second hold of a rewarded close and the ten second reload after an error
 * are tested by running frames.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "sdk/bridge/DefaultAdsBridge.h"
#include "tests/sdk/Printers.h"

using namespace OFramework::SdkBridge;
using Engine::FakeTimeRuntime;
using Lines = std::vector<std::string>;

namespace {

// DefaultAdsBridge has both placements ready for their own type. Registering a listener for such a
// pair therefore calls it with Ready at once, which is why many tests empty their record right
// after registering.
constexpr const char* RV = "ad_unifiedrv";
constexpr const char* IV = "ad_Interstitial";

// A bridge whose SDK only records what it was asked and is ready where told.
class RecordingBridge : public AdsBaseBridge {
public:
    // Starts true so that a test gets a working bridge by default; set it to false to see the base
    // class refuse work.
    bool initialized = true;
    // One set serves rewarded, interstitial and native queries alike. Inserting "p" makes "p"
    // ready for those three types together, while banners have no query here and depend on
    // `initialized`.
    std::set<std::string> ready;
    // Holds one "Operation placement" text per primitive call, in call order. The settings
    // argument is not recorded, so these tests cannot tell whether it was passed on.
    Lines calls;

    bool IsInitialized() override { return initialized; }

protected:
    void LoadRewardedVideo(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("LoadRewardedVideo " + p); }
    bool IsRewardedVideoReady(const std::string& p) override { return ready.count(p); }
    void ShowRewardedVideo(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("ShowRewardedVideo " + p); }
    void LoadInterstitial(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("LoadInterstitial " + p); }
    bool IsInterstitialReady(const std::string& p) override { return ready.count(p); }
    void ShowInterstitial(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("ShowInterstitial " + p); }
    void ShowBanner(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("ShowBanner " + p); }
    void RemoveBanner(const std::string& p) override { calls.push_back("RemoveBanner " + p); }
    void LoadNative(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("LoadNative " + p); }
    bool IsNativeReady(const std::string& p) override { return ready.count(p); }
    void ShowNative(const std::string& p, const std::optional<AdSettings>&) override { calls.push_back("ShowNative " + p); }
    void RemoveNative(const std::string& p) override { calls.push_back("RemoveNative " + p); }
};

// A bridge delivered once per frame, as the bridge manager does, with a record of every state
// each test listener heard ("placement State").
template <class Bridge>
class BridgeTest : public ::testing::Test {
protected:
    // Nothing is delivered until a test runs frames, so a test can look at the state between
    // queueing and delivery. The members' order matters: `rt` and `bridge` are declared before
    // `tick`, so they exist when the callback is added and are destroyed after it.
    BridgeTest() : tick(rt.Loop().AddCallback(Engine::PlayerLoopTiming::Update, [this] { bridge.Update(); })) {}

    // The name is captured by value because the callback outlives this call. It tells listeners
    // apart in the shared `heard` record, whose order then also shows the order in which they were
    // called.
    AdMessageCallback Recorder(const std::string& name) {
        return [this, name](const AdsStateMessage& m) { heard.push_back(name + ": " + m.placement + " " + ToString(m.adState)); };
    }
    // Error code 0 and an empty message stand for the fields these tests ignore; a test that needs
    // them builds the message itself.
    AdsStateMessage State(const std::string& placement, BridgeAdState state, BridgeAdType type = BridgeAdType::RewardedVideo) {
        return AdsStateMessage(type, state, placement, 0, "");
    }

    FakeTimeRuntime rt;
    Bridge bridge;
    Engine::Subscription tick;
    Lines heard;
};

using DefaultBridge = BridgeTest<DefaultAdsBridge>;
using Recording = BridgeTest<RecordingBridge>;

} // namespace

// ShowAd only queues: the record is still empty after the call, and one frame then brings the
// whole life of the video. Rewarded comes before Closed, so the close is not held and all six
// states fit in that frame.
TEST_F(DefaultBridge, ARewardedVideoDeliversItsStatesInOrderAtTheNextDelivery) {
    Engine::LogCapture log(true);
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, Recorder("rv"));
    heard.clear(); // the Ready of a ready placement
    bridge.ShowAd(RV, BridgeAdType::RewardedVideo, std::nullopt);
    EXPECT_TRUE(heard.empty());
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"rv: ad_unifiedrv WillShow", "rv: ad_unifiedrv Opened", "rv: ad_unifiedrv Shown",
                            "rv: ad_unifiedrv Playended", "rv: ad_unifiedrv Rewarded", "rv: ad_unifiedrv Closed"}));
    // Fifteen seconds is longer than both the three second hold and the ten second reload delay,
    // so a late extra state would show up in the count.
    rt.RunFor(15);
    EXPECT_EQ(heard.size(), 6u); // the reload after Closed finds the video ready: nothing more
    EXPECT_TRUE(log.Contains("placement ready = True"));
    EXPECT_TRUE(log.Contains("placement ad_unifiedrv,state WillShow"));
    EXPECT_TRUE(log.Contains("placement ad_unifiedrv,state Closed"));
}

// Pins which states each format produces: an interstitial has no Rewarded, and a banner has
// neither Playended nor Rewarded. The native band adds nothing on ShowAd because it is not ready,
// yet LoadAd queues a Ready. Its Closed triggers a reload whose Ready joins the queue during
// delivery and still arrives in the same frame.
TEST_F(DefaultBridge, OtherFormatsQueueWhatTheirSdkWouldReport) {
    bridge.RegesterAdState("", BridgeAdType::Unknown, Recorder("all"));
    bridge.ShowAd(IV, BridgeAdType::Interstitial, std::nullopt);
    bridge.ShowAd("band", BridgeAdType::Banner, std::nullopt);
    bridge.CloseAd("band", BridgeAdType::Banner);
    bridge.ShowAd("ad_native", BridgeAdType::Native, std::nullopt); // never ready here
    bridge.LoadAd("ad_native", BridgeAdType::Native, AdSettings(1152, 1920, 0, 1080));
    bridge.CloseAd("ad_native", BridgeAdType::Native);
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"all: ad_Interstitial WillShow", "all: ad_Interstitial Opened", "all: ad_Interstitial Shown",
                            "all: ad_Interstitial Playended", "all: ad_Interstitial Closed", "all: band WillShow",
                            "all: band Opened", "all: band Shown", "all: band Closed", "all: ad_native Ready",
                            "all: ad_native Closed", "all: ad_native Ready"})); // a closed native band reloads at once
}

// A rewarded Closed that arrives with no reward before it is kept back, so that listeners can hear
// Rewarded first. The hold ends with the reward or after three seconds, whichever comes first.
TEST_F(DefaultBridge, AHeldCloseWaitsThreeSecondsForItsReward) {
    struct Case {
        const char* name;
        double rewardAfter; // < 0: no reward
        Lines heard;
        double closeHeardAt;
    };
    // Times count from the close at 0. A reward at 1 s releases the close at 1 s, directly behind
    // the reward. Without a reward the close is heard at 3 s. A reward at 4 s finds the close
    // already delivered at 3 s, so it is heard second.
    const Case cases[] = {
        {"reward 1 s after the close", 1, {"rv: ad_unifiedrv Rewarded", "rv: ad_unifiedrv Closed"}, 1},
        {"no reward", -1, {"rv: ad_unifiedrv Closed"}, 3},
        {"reward after the hold", 4, {"rv: ad_unifiedrv Closed", "rv: ad_unifiedrv Rewarded"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own clock and bridge, so closeAt can be read as seconds since the
        // close was queued and no reward or held close leaks into the next case. The fixture's own
        // runtime and bridge stay idle here.
        FakeTimeRuntime runtime;
        DefaultAdsBridge b;
        Lines got;
        double closeAt = -1;
        auto sub = runtime.Loop().AddCallback(Engine::PlayerLoopTiming::Update, [&] { b.Update(); });
        b.RegesterAdState(RV, BridgeAdType::RewardedVideo, [&](const AdsStateMessage& m) {
            // Skips the answer to the registration, which would otherwise be the first entry in
            // each case.
            if (m.adState == BridgeAdState::Ready) return;
            got.push_back("rv: " + m.placement + " " + ToString(m.adState));
            if (m.adState == BridgeAdState::Closed) closeAt = runtime.Fake().RealtimeSinceStartup();
        });
        b.EnqueueAdState(State(RV, BridgeAdState::Closed));
        if (c.rewardAfter >= 0) {
            runtime.RunFor(c.rewardAfter);
            b.EnqueueAdState(State(RV, BridgeAdState::Rewarded));
        }
        // Long enough for the hold to run out in every case, counted from the last queued state.
        runtime.RunFor(6);
        EXPECT_EQ(got, c.heard);
        EXPECT_NEAR(closeAt, c.closeHeardAt, 0.05);
    }
}

// The bridge remembers a delivered reward across frames: Rewarded goes out in one frame and the
// Closed queued afterwards passes in the next, without the three second wait.
TEST_F(DefaultBridge, ARewardBeforeItsCloseLetsTheCloseThroughAtOnce) {
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, Recorder("rv"));
    heard.clear();
    bridge.EnqueueAdState(State(RV, BridgeAdState::Rewarded));
    rt.RunFrames(1);
    bridge.EnqueueAdState(State(RV, BridgeAdState::Closed));
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"rv: ad_unifiedrv Rewarded", "rv: ad_unifiedrv Closed"}));
    // The reward was used up by that close: the next close is held again.
    bridge.EnqueueAdState(State(RV, BridgeAdState::Closed));
    // Two frames are far less than three seconds, so the count staying at 2 shows that the second
    // close is being held.
    rt.RunFrames(2);
    EXPECT_EQ(heard.size(), 2u);
}

// Only one close is held at a time. The first is queued at 0 s and would wait until 3 s, but the
// second, queued at 1 s, pushes it out at 1 s and takes its place. The second then waits its own
// three seconds and is heard at 1 + 3 = 4 s.
TEST_F(DefaultBridge, ASecondCloseReleasesTheHeldOne) {
    std::vector<double> times;
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, [&](const AdsStateMessage&) {
        times.push_back(rt.Fake().RealtimeSinceStartup());
    });
    times.clear();
    // The codes 1 and 2 only mark which close is which, so that the order can be checked as well
    // as the times.
    bridge.EnqueueAdState(AdsStateMessage(BridgeAdType::RewardedVideo, BridgeAdState::Closed, RV, 1, "first"));
    rt.RunFor(1);
    bridge.EnqueueAdState(AdsStateMessage(BridgeAdType::RewardedVideo, BridgeAdState::Closed, RV, 2, "second"));
    std::vector<std::int32_t> codes;
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, [&](const AdsStateMessage& m) { codes.push_back(m.errorCode); });
    // Registering answered with a Ready of code 0, which would otherwise stand before the two
    // closes.
    codes.clear();
    rt.RunFor(5);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 1, 0.05);
    EXPECT_NEAR(times[1], 4, 0.05);
}

// Changes to the listener list made inside a callback take effect only after the running delivery.
// Opened and Shown are delivered in one pass, so the set of listeners is the same for both.
TEST_F(DefaultBridge, TokensJoinAtTheNextDeliveryAndLeaveAfterIt) {
    AdListenerTokenPtr early, late;
    early = bridge.RegesterAdState("", BridgeAdType::Unknown, [&](const AdsStateMessage& m) {
        heard.push_back("early: " + ToString(m.adState));
        // The check on `late` keeps a further Opened from registering a second time.
        if (m.adState == BridgeAdState::Opened && !late) {
            late = bridge.RegesterAdState("", BridgeAdType::Unknown, Recorder("late"));
            // Joined and left within the same delivery, so this listener is never called, not even
            // in the next one.
            bridge.UnRegisterAdState(bridge.RegesterAdState("", BridgeAdType::Unknown, Recorder("gone")));
            bridge.UnRegisterAdState(early);
        }
    });
    bridge.EnqueueAdState(State(IV, BridgeAdState::Opened, BridgeAdType::Interstitial));
    bridge.EnqueueAdState(State(IV, BridgeAdState::Shown, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    // Unregistered during the delivery: still hears its rest. Registered during it: not yet.
    EXPECT_EQ(heard, (Lines{"early: Opened", "early: Shown"}));
    bridge.EnqueueAdState(State(IV, BridgeAdState::Clicked, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"early: Opened", "early: Shown", "late: ad_Interstitial Clicked"}));
}

// A listener matches on placement and type together, and the placement is compared with its case.
// Only an empty placement combined with Unknown hears everything; an empty placement with a real
// type matches neither message here. Listeners that match the same message are called in the order
// they registered, "rv" before "all".
TEST_F(DefaultBridge, ListenersHearTheirPlacementAndTypeOrEverythingWhenCatchAll) {
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, Recorder("rv"));
    bridge.RegesterAdState(RV, BridgeAdType::Interstitial, Recorder("rv as interstitial"));
    bridge.RegesterAdState("", BridgeAdType::Unknown, Recorder("all"));
    bridge.RegesterAdState("", BridgeAdType::RewardedVideo, Recorder("empty placement, typed"));
    bridge.RegesterAdState("AD_UNIFIEDRV", BridgeAdType::RewardedVideo, Recorder("other case"));
    heard.clear();
    bridge.EnqueueAdState(State(IV, BridgeAdState::Shown, BridgeAdType::Interstitial));
    bridge.EnqueueAdState(State(RV, BridgeAdState::Opened));
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"all: ad_Interstitial Shown", "rv: ad_unifiedrv Opened", "all: ad_unifiedrv Opened"}));
}

// The answer comes from inside the registering call, with no frame run. It carries the type but an
// empty placement, even though the listener registered for a named one, so a listener cannot
// identify the advertisement by that message's placement.
TEST_F(DefaultBridge, RegisteringForAReadyPlacementAnswersReadyAtOnce) {
    std::vector<AdsStateMessage> got;
    bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, [&](const AdsStateMessage& m) { got.push_back(m); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], AdsStateMessage(BridgeAdType::RewardedVideo, BridgeAdState::Ready, "", 0, ""));
    bridge.RegesterAdState("ad_native", BridgeAdType::Native, [&](const AdsStateMessage& m) { got.push_back(m); });
    EXPECT_EQ(got.size(), 1u); // native advertisements are never ready here
    // A null callback for a ready placement is the hard case, since the immediate Ready would
    // otherwise call it.
    EXPECT_NO_THROW(bridge.RegesterAdState(RV, BridgeAdType::RewardedVideo, nullptr));
}

TEST_F(DefaultBridge, AFailingListenerIsLoggedAndTheOthersStillHear) {
    Engine::LogCapture log(true);
    bridge.RegesterAdState(IV, BridgeAdType::Interstitial, [](const AdsStateMessage& m) {
        // Ready is let through so that the exception comes from the frame's delivery and not from
        // the registration.
        if (m.adState != BridgeAdState::Ready) throw std::runtime_error("listener broke");
    });
    // Registered after the failing listener, so it is heard only if delivery goes on past the
    // exception.
    bridge.RegesterAdState(IV, BridgeAdType::Interstitial, Recorder("second"));
    heard.clear();
    bridge.EnqueueAdState(State(IV, BridgeAdState::Shown, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"second: ad_Interstitial Shown"}));
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "listener broke"));
}

// The pass runs until the queue is empty, not just over the states present at its start. Here the
// queue holds only Clicked; the callback's ShowAd adds five more, and the single frame delivers
// all six.
TEST_F(DefaultBridge, StatesQueuedDuringDeliveryArriveInTheSamePass) {
    bridge.RegesterAdState(IV, BridgeAdType::Interstitial, [&](const AdsStateMessage& m) {
        heard.push_back(ToString(m.adState));
        if (m.adState == BridgeAdState::Clicked) bridge.ShowAd(IV, BridgeAdType::Interstitial, std::nullopt);
    });
    heard.clear();
    bridge.EnqueueAdState(State(IV, BridgeAdState::Clicked, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"Clicked", "WillShow", "Opened", "Shown", "Playended", "Closed"}));
}

// A listener can be tied to a lifetime token. Once the owner has ended, the next delivery skips
// the callback and then drops it, which frees whatever it captured.
TEST_F(DefaultBridge, AListenerWhoseOwnerEndedIsSkippedAndReleased) {
    auto owner = std::make_unique<Engine::Lifetime>();
    auto held = std::make_shared<Lines>(); // what the listener keeps alive
    std::weak_ptr<Lines> kept = held;
    auto listener = [this, held](const AdsStateMessage& m) { heard.push_back("owned: " + ToString(m.adState)); };
    // Moving the callback matters: a copy left in this function would keep its own reference to
    // `held`, and the weak pointer could not expire.
    bridge.RegesterAdState(IV, BridgeAdType::Interstitial, std::move(listener), owner->Token());
    held.reset();
    heard.clear();
    rt.RunFrames(1);
    EXPECT_FALSE(kept.expired()); // its owner lives: the listener stays
    owner.reset();
    bridge.EnqueueAdState(State(IV, BridgeAdState::Shown, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(kept.expired()); // dropped after that delivery, with everything it held
}

// Maps each advertisement type to the SDK call behind load, show and close. An empty list means
// that the operation reaches no primitive, as for closing an interstitial or anything done with
// Offerwall or Unknown.
TEST_F(Recording, OperationsGoToThePrimitiveOfTheirType) {
    struct Case {
        BridgeAdType type;
        Lines load, show, close;
    };
    const Case cases[] = {
        {BridgeAdType::Banner, {}, {"ShowBanner p"}, {"RemoveBanner p"}},
        {BridgeAdType::Interstitial, {"LoadInterstitial p"}, {"ShowInterstitial p"}, {}},
        {BridgeAdType::RewardedVideo, {"LoadRewardedVideo p"}, {"ShowRewardedVideo p"}, {}},
        {BridgeAdType::Native, {"LoadNative p"}, {"ShowNative p"}, {"RemoveNative p"}},
        {BridgeAdType::Offerwall, {}, {}, {}},
        {BridgeAdType::Unknown, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        bridge.ready.clear();
        bridge.calls.clear();
        bridge.LoadAd("p", c.type, std::nullopt);
        EXPECT_EQ(bridge.calls, c.load);
        bridge.calls.clear();
        bridge.ShowAd("p", c.type, std::nullopt); // not ready (a banner is ready when initialised)
        EXPECT_EQ(bridge.calls, c.type == BridgeAdType::Banner ? c.show : Lines{});
        bridge.ready.insert("p");
        bridge.calls.clear();
        // LoadAd and ShowAd are recorded together, so comparing with c.show alone also proves that
        // the load was left out.
        bridge.LoadAd("p", c.type, std::nullopt); // ready: no load
        bridge.ShowAd("p", c.type, std::nullopt);
        EXPECT_EQ(bridge.calls, c.show);
        bridge.calls.clear();
        bridge.CloseAd("p", c.type);
        EXPECT_EQ(bridge.calls, c.close);
    }
}

// The placement is put in the ready set on purpose, so only the missing initialisation can explain
// the refusal. CloseAd is blocked as well, not just showing.
TEST_F(Recording, AnUninitialisedBridgeIsNeverReadyAndShowsNothing) {
    Engine::LogCapture log(true);
    bridge.initialized = false;
    bridge.ready.insert(RV);
    bridge.RegesterAdState("", BridgeAdType::Unknown, Recorder("all"));
    EXPECT_FALSE(bridge.IsReady(RV, BridgeAdType::RewardedVideo));
    EXPECT_FALSE(bridge.IsReady(RV, BridgeAdType::Banner));
    bridge.ShowAd(RV, BridgeAdType::RewardedVideo, std::nullopt);
    bridge.CloseAd(RV, BridgeAdType::Banner);
    rt.RunFrames(1);
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_TRUE(heard.empty()); // no WillShow either
    EXPECT_TRUE(log.Contains("placement ready = False"));
}

// The ready set is empty, so a reload is not cut short and shows up as a Load call. After the
// error, 9.9 s pass without a call and another 0.2 s cross the ten second mark. The closed native
// placement is loaded in the very frame that delivers its Closed.
TEST_F(Recording, AnErrorReloadsAfterTenSecondsAndACloseAtOnce) {
    bridge.EnqueueAdState(State(IV, BridgeAdState::Error, BridgeAdType::Interstitial));
    rt.RunFrames(1);
    EXPECT_TRUE(bridge.calls.empty());
    rt.RunFor(9.9);
    EXPECT_TRUE(bridge.calls.empty());
    rt.RunFor(0.2);
    EXPECT_EQ(bridge.calls, (Lines{"LoadInterstitial ad_Interstitial"}));
    bridge.calls.clear();
    bridge.EnqueueAdState(State("band", BridgeAdState::Closed, BridgeAdType::Native));
    rt.RunFrames(1);
    EXPECT_EQ(bridge.calls, (Lines{"LoadNative band"}));
}

// Nothing is compared at the end: the test is that twelve seconds, longer than both the reload
// delay and the close hold, pass without a delayed callback using the freed bridge.
TEST_F(Recording, DelayedWorkEndsWithTheBridge) {
    auto doomed = std::make_unique<RecordingBridge>();
    doomed->EnqueueAdState(State(IV, BridgeAdState::Error, BridgeAdType::Interstitial));
    // Called by hand because the fixture's frame callback serves only its own bridge. This
    // delivery is what starts the ten second reload timer.
    doomed->Update();
    doomed->EnqueueAdState(State(RV, BridgeAdState::Closed));
    doomed.reset();
    rt.RunFor(12); // neither the reload nor the held close runs against the destroyed bridge
    SUCCEED();
}
