// The whole way of an advertisement: SdkBridgeManager -> native advertisement bridge -> ads
// module -> channel -> the desktop simulator on its own thread -> channel listener -> main
// thread -> state queue -> listener. The analytics way ends in the simulator's log.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Ossel.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/AuthController.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/sdk/Printers.h"
#include "tests/platform/native/SimulatorDriver.h"
#include "tests/support/TempDir.h"

using namespace OFramework;
using namespace OFramework::SdkBridge;

namespace {

// The placement that the rig registers its listener for. A test that loads or shows another
// placement leaves the rig's list of states empty.
constexpr const char* RV = "ad_unifiedrv";

// One delivered state with the fake clock's reading at that moment, so tests can compare the order
// of states and the seconds between them.
struct Heard {
    BridgeAdState state;
    double time;
    std::int32_t errorCode;
};

// The start-up of the desktop game: the simulator as the platform's native SDK, the bridge
// manager, the native SDK object and the native bridges installed on it. It records every state
// of the rewarded video placement, except the Ready of each load.
class Rig {
public:
    // The order of the steps matters. The data path, the mode and the settings file are in place
    // before the simulator is asked for. The SDK object exists before the ads bridge, because a
    // bridge built without one stays uninitialised. The native bridges go in after Initialize and
    // take the places of the defaults it filled. The listener comes last, because replacing an ads
    // bridge drops the listeners registered on it.
    explicit Rig(const std::string& simulatorSettings) {
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
        if (!Engine::Files::WriteAtomic(dir / "native-sdk.json", simulatorSettings)) throw std::runtime_error("cannot write the settings");
        sim = Engine::NativePlatform::Current().Simulator();
        if (!sim) throw std::runtime_error("the platform made no simulator");
        Ossel::CreateManager("OFramework.SdkBridge.SdkBridgeManager");
        Ossel::SdkMgr()->Initialize();
        sdk = std::make_unique<Vesko::VeskoSDK>();
        Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
        Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
        Ossel::RegesterAdState(RV, BridgeAdType::RewardedVideo, [this](const AdsStateMessage& m) {
            // The |= keeps the flag set once a single delivery has come from another thread,
            // however many correct ones follow.
            offMainThread |= std::this_thread::get_id() != mainThread;
            // A Ready only overwrites the time of the last one. Reloads bring further Readys,
            // which would otherwise end up in the sequences the tests compare.
            if (m.adState == BridgeAdState::Ready) lastReady = rt.Fake().RealtimeSinceStartup();
            else heard.push_back({m.adState, rt.Fake().RealtimeSinceStartup(), m.errorCode});
        });
    }
    // Loads the video and lets its Ready arrive.
    void Loaded() {
        Ossel::LoadAd(RV, BridgeAdType::RewardedVideo, std::nullopt);
        Run(1.1);
    }
    void Run(double seconds) { StarTest::RunFlushing(rt, *sim, seconds); }
    std::vector<BridgeAdState> States() const {
        std::vector<BridgeAdState> out;
        for (auto& h : heard) out.push_back(h.state);
        return out;
    }
    // Gives the time of the first delivery of the state, or -1 if it never came. Compare States()
    // as well, because a missing state reads as an early time here and would satisfy a "later
    // than" check.
    double TimeOf(BridgeAdState state) const {
        for (auto& h : heard)
            if (h.state == state) return h.time;
        return -1;
    }
    // What the game counts as a watched rewarded video.
    bool Watched() const {
        // One of the four is enough, so Shown alone already counts. WillShow, Opened and Error do
        // not.
        static const std::set<BridgeAdState> qualifying{BridgeAdState::Shown, BridgeAdState::Closed, BridgeAdState::Playended,
                                                        BridgeAdState::Rewarded};
        for (auto& h : heard)
            if (qualifying.count(h.state)) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the SDK object goes before the log and the
    // runtime. The folder with the settings and the analytics log goes after everything else.
    StarTest::TempDir dir;
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
    // Borrowed from the platform; the rig never deletes it.
    Engine::NativeSdkSimulator* sim = nullptr;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
    std::vector<Heard> heard;
    double lastReady = -1;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
};

using S = BridgeAdState;

} // namespace

// Runs the same video with three reward and close timings. The listener gets the reward before the
// close whenever the reward arrives within the three seconds for which a close is held.
TEST(NativeSdkChain, ARewardedVideoInEitherEventOrderReachesListenersRewardFirst) {
    struct Case {
        const char* settings;
        std::vector<BridgeAdState> states;
        double rewardAfterShow; // seconds from ShowAd to the delivered Rewarded
        double closeAfterShow;
    };
    // With a video of 5 seconds, the first case rewards at 5 and closes at 6, and nothing is held.
    // In the second the close comes at 5 and waits, the reward comes at 6, and both are delivered
    // at 6, reward first. In the third the close also comes at 5, its hold runs out at 8, and the
    // reward follows at 5 + 4 = 9.
    const Case cases[] = {
        {R"({"videoSeconds":5,"rewardOrder":"rewardFirst","rewardGapSeconds":1})",
         {S::WillShow, S::Shown, S::Opened, S::Playended, S::Rewarded, S::Closed}, 5, 6},
        // The close comes first and is held until the reward a second later.
        {R"({"videoSeconds":5,"rewardOrder":"closeFirst","rewardGapSeconds":1})",
         {S::WillShow, S::Shown, S::Opened, S::Playended, S::Rewarded, S::Closed}, 6, 6},
        // A reward later than the hold comes after the close.
        {R"({"videoSeconds":5,"rewardOrder":"closeFirst","rewardGapSeconds":4})",
         {S::WillShow, S::Shown, S::Opened, S::Playended, S::Closed, S::Rewarded}, 9, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // A new rig for each case, because the settings are written and the simulator fetched in
        // its constructor.
        Rig rig(c.settings);
        rig.Loaded();
        ASSERT_TRUE(rig.heard.empty());
        ASSERT_GT(rig.lastReady, 0);
        ASSERT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
        // Taken after the load, so the expected times count from ShowAd and not from the start of
        // the clock.
        double shownAt = rig.rt.Fake().RealtimeSinceStartup();
        Ossel::ShowAd(RV, BridgeAdType::RewardedVideo, std::nullopt);
        EXPECT_FALSE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo)); // the video is used up
        // Long enough for the latest reward at 9 seconds and for the Ready of the video loaded
        // after the close.
        rig.Run(12);
        EXPECT_EQ(rig.States(), c.states);
        EXPECT_NEAR(rig.TimeOf(S::Rewarded) - shownAt, c.rewardAfterShow, 0.1);
        EXPECT_NEAR(rig.TimeOf(S::Closed) - shownAt, c.closeAfterShow, 0.1);
        // The reload after the close brought the next video.
        EXPECT_GT(rig.lastReady, rig.TimeOf(S::Closed));
        EXPECT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
        EXPECT_FALSE(rig.offMainThread);
        EXPECT_FALSE(rig.sim->Screen().Value().overlay);
    }
}

// The player leaves after 2 of 5 seconds. The close is held in case a reward follows, so it is
// delivered about 3 seconds after leaving, and neither Playended nor Rewarded is heard.
TEST(NativeSdkChain, ClosingTheVideoEarlyGivesAHeldCloseAndNoReward) {
    Rig rig(R"({"videoSeconds":5})");
    rig.Loaded();
    Ossel::ShowAd(RV, BridgeAdType::RewardedVideo, std::nullopt);
    rig.Run(2);
    // Must be an ASSERT, since the next line reads through the overlay. After 2 of 5 seconds it
    // shows 3 left.
    ASSERT_TRUE(rig.sim->Screen().Value().overlay);
    EXPECT_EQ(rig.sim->Screen().Value().overlay->secondsLeft, 3);
    double closedAt = rig.rt.Fake().RealtimeSinceStartup();
    rig.sim->CloseEarly();
    // Goes 2 seconds past the hold, so a second Closed or a late reward would also be seen.
    rig.Run(5);
    EXPECT_EQ(rig.States(), (std::vector<BridgeAdState>{S::WillShow, S::Shown, S::Opened, S::Closed}));
    EXPECT_NEAR(rig.TimeOf(S::Closed) - closedAt, 3, 0.1); // held for a reward that never came
}

// A failed load gives an Error with the code from the settings and nothing that counts as watched,
// even though the game still calls ShowAd.
TEST(NativeSdkChain, ANoFillErrorIsNeverCountedAsAWatchedVideo) {
    Rig rig(R"({"failure":"noFill","noFillCode":204})");
    rig.Loaded();
    ASSERT_EQ(rig.heard.size(), 1u);
    EXPECT_EQ(rig.heard[0].state, S::Error);
    EXPECT_EQ(rig.heard[0].errorCode, 204);
    EXPECT_FALSE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
    Ossel::ShowAd(RV, BridgeAdType::RewardedVideo, std::nullopt); // not ready: nothing shows
    // The first error came within 1.1 seconds, so the reload starts by 11.1 and fails by 12.2.
    // This run ends at 12.6, long before a third error could follow the next ten-second wait.
    rig.Run(11.5);
    // The error reloaded after ten seconds, and failed again.
    EXPECT_EQ(rig.States(), (std::vector<BridgeAdState>{S::Error, S::Error}));
    EXPECT_FALSE(rig.Watched());
    EXPECT_TRUE(rig.log.Contains("placement ready = False"));
}

// Unlike the rig's own listener, this one also records Ready, so the reload after the close is
// visible in the sequence.
TEST(NativeSdkChain, RemovingTheNativeBandDeliversOneClosedAndOneReload) {
    Rig rig("{}");
    std::vector<BridgeAdState> band;
    Ossel::RegesterAdState("ad_native", BridgeAdType::Native, [&](const AdsStateMessage& m) { band.push_back(m.adState); });
    // The settings given here are kept for the placement. The show below and the reload after the
    // close pass none and depend on them.
    Ossel::LoadAd("ad_native", BridgeAdType::Native, AdSettings(1152, 1920, 0, 1080));
    rig.Run(1.1);
    Ossel::ShowAd("ad_native", BridgeAdType::Native, std::nullopt);
    rig.Run(0.1);
    ASSERT_TRUE(rig.sim->Screen().Value().band);
    Ossel::CloseAd("ad_native", BridgeAdType::Native);
    // Longer than one load needs, so that a repeated Closed or a second reload would lengthen the
    // list.
    rig.Run(3);
    EXPECT_FALSE(rig.sim->Screen().Value().band);
    EXPECT_EQ(band, (std::vector<BridgeAdState>{S::Ready, S::WillShow, S::Shown, S::Closed, S::Ready}));
}

// The calls write their lines at once, so the file is read without running a frame. Both lines
// carry the same time because the fake clock does not move in between.
TEST(NativeSdkChain, AnalyticsEventsReachTheSimulatorsLog) {
    Rig rig("{}");
    Ossel::LogEvent("cus_ad_click_rv_nocoin", EventObject::Fields(Engine::Json{{"uid", "7"}}), EventPlatform::All);
    // Addressed to FB alone, this event leaves no line; the expected text goes straight from the
    // first event to the cash-out call.
    Ossel::LogEvent("cus_fb_only", EventObject(), EventPlatform::FB);
    rig.sdk->stats->MarkAsCashOutUser();
    auto text = Engine::Files::ReadAll(rig.dir / "native-analytics.jsonl");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"time":1767225600000,"method_name":"logEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":{"uid":"7"}})"
                     "\n"
                     R"({"time":1767225600000,"method_name":"logAsCashOutUser"})"
                     "\n");
}

// The answer is due after 0.5 seconds and the run lasts 0.6. The configured id comes back with
// "devwx-" in front, and the "bind" given to the request returns in the message, which lets a
// caller match the two.
TEST(NativeSdkChain, WeChatAuthorisationAnswersOnTheMainThread) {
    Rig rig(R"({"wechatOpenId":"p-42","authDelaySeconds":0.5})");
    std::vector<Vesko::AuthMessage> got;
    bool off = false;
    auto sub = rig.sdk->auth->authResultCallback.Subscribe([&](const Vesko::AuthMessage& m) {
        got.push_back(m);
        off |= std::this_thread::get_id() != rig.mainThread;
    });
    rig.sdk->auth->authWechat("snsapi_userinfo", "bind");
    rig.Run(0.6);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Vesko::AuthMessage{200, "devwx-p-42", "OK", "bind", ""}));
    EXPECT_FALSE(off);
}
