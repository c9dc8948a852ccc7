// Rewarded shows through the whole chain the desktop game uses: AdsManager -> SdkBridgeManager ->
// the native advertisement bridge -> the native SDK object -> the desktop simulator, whose own
// thread answers -> the main thread -> the bridge's state queue -> AdsManager's listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "game/earning/AdsManager.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Screen.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/framework/res/FrameworkFixture.h"
#include "tests/platform/native/SimulatorDriver.h"

using OFramework::Ossel;
using OFramework::SdkBridge::BridgeAdType;
using Star::Ads::AdsManager;

namespace {

constexpr const char* RV = AdsManager::AD_UNIFIEDRV;
constexpr const char* IV = AdsManager::AD_INTERSTITIAL;
constexpr const char* NATIVE = AdsManager::AD_NATIVE;

// The desktop game's start-up as far as advertisements go: the simulator as the native SDK, the
// bridge manager and the player records, the native SDK object and its two bridges, then
// LoadAds. With `loaded`, runs until every placement has had its load answered.
class AdsRig : public StarTest::FrameworkFixture {
public:
    explicit AdsRig(const std::string& simulatorSettings = "{}", bool loaded = true) {
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
        std::filesystem::create_directories(DataPath());
        if (!Engine::Files::WriteAtomic(DataPath() / "native-sdk.json", simulatorSettings))
            throw std::runtime_error("cannot write the simulator's settings");
        sim = Engine::NativePlatform::Current().Simulator();
        if (!sim) throw std::runtime_error("the platform made no simulator");
        Start({"OFramework.SdkBridge.SdkBridgeManager", "Star.Data.LocalStorage"});
        sdk = std::make_unique<Vesko::VeskoSDK>();
        auto adsBridge = std::make_shared<SDKBridge::VeskoAdsSDKBridge>();
        bridge = adsBridge.get();
        Ossel::SdkMgr()->SetAdsBridge(adsBridge);
        Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
        ads = AdsManager::Instance();
        ads->LoadAds();
        if (loaded) Run(2.1); // a second before loading, a second of loading
    }

    void Run(double seconds, double dt = 1.0 / 60.0) { StarTest::RunFlushing(runtime, *sim, seconds, dt); }
    double Now() { return runtime.Fake().RealtimeSinceStartup(); }
    // Runs until the show ends (at most `seconds`); the time it took.
    double Finish(Engine::Task<bool>& show, double seconds = 20, double dt = 1.0 / 60.0) {
        double start = Now();
        while (!show.IsCompleted() && Now() - start < seconds) Run(dt, dt);
        return Now() - start;
    }
    // The analytics events that reached the native side, in order.
    std::vector<std::string> Analytics() const {
        std::vector<std::string> keys;
        auto text = Engine::Files::ReadAll(DataPath() / "native-analytics.jsonl");
        if (!text) return keys;
        size_t start = 0;
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
            auto line = Engine::ParseJson(text->substr(start, end - start));
            if (line && line->value("method_name", "") == "logEvent") keys.push_back((*line)["method_params0"].get<std::string>());
        }
        return keys;
    }
    size_t LinesWith(const std::string& text) const {
        auto lines = log.Lines(Engine::LogType::Log);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }

    Engine::NativeSdkSimulator* sim = nullptr;
    SDKBridge::VeskoAdsSDKBridge* bridge = nullptr;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
    AdsManager* ads = nullptr;
};

} // namespace

TEST(AdsManager, ARewardedVideoPaysExactlyWhenItsRewardCameBeforeItsClose) {
    struct Case {
        const char* name;
        const char* settings;
        double closeEarlyAt; // seconds into the video; 0: watched to the end; -1: skipped by the native side
        bool earned;
        double endsAfter;    // seconds from the show
    };
    const Case cases[] = {
        {"reward then close", R"({"videoSeconds":5,"rewardOrder":"rewardFirst","rewardGapSeconds":0.5})", 0, true, 5.5},
        // The bridge holds the close until the reward a second later.
        {"close then reward", R"({"videoSeconds":5,"rewardOrder":"closeFirst","rewardGapSeconds":1})", 0, true, 6},
        // Closed before its end: no reward, and the close arrives after its 3 s hold.
        {"closed early", R"({"videoSeconds":5})", 2, false, 5},
        {"skipped after a second", R"({"videoSeconds":5,"interruptSeconds":1})", -1, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRig rig(c.settings);
        ASSERT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
        if (c.closeEarlyAt < 0) rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Skip);
        auto show = rig.ads->ShowAd(RV, "nocoin");
        EXPECT_TRUE(rig.ads->IsShowing());
        if (c.closeEarlyAt > 0) {
            rig.Run(c.closeEarlyAt);
            ASSERT_TRUE(rig.sim->Screen().Value().overlay);
            rig.sim->CloseEarly();
        }
        double took = rig.Finish(show) + std::max(c.closeEarlyAt, 0.0);
        ASSERT_TRUE(show.IsCompleted());
        EXPECT_EQ(show.Result(), c.earned);
        EXPECT_NEAR(took, c.endsAfter, 0.1);
        EXPECT_FALSE(rig.ads->IsShowing());
        EXPECT_EQ(rig.Analytics(), (std::vector<std::string>{"cus_ad_click_rv_nocoin", "cus_ad_view_rv_nocoin",
                                                             c.earned ? "cus_ad_success_rv_nocoin" : "cus_ad_failed_rv_nocoin"}));
        EXPECT_TRUE(rig.log.Contains("------>>IsReady ad_unifiedrv"));
        EXPECT_TRUE(rig.log.Contains("------>>WaitingForClosed"));
        EXPECT_TRUE(rig.log.Contains("------>>CLosed"));
        EXPECT_TRUE(rig.log.Contains(c.earned ? "ShowAd结果Sucess" : "ShowAd结果Failed"));
        // The video used up is loaded again.
        rig.Run(2.5);
        EXPECT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
    }
}

TEST(AdsManager, AnErrorOfTheShownVideoFailsAtOnce) {
    struct Case {
        const char* name;
        bool interstitialOnScreen; // else the video fails while it plays
        double endsAfter;
        const char* warning;
    };
    const Case cases[] = {
        {"error during the show", false, 1, "ShowAd ad_unifiedrv: error 2003"},
        {"refused: another ad is on screen", true, 0, "ShowAd ad_unifiedrv: error 2002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRig rig(R"({"interruptSeconds":1})");
        if (c.interstitialOnScreen) {
            Ossel::ShowAd(IV, BridgeAdType::Interstitial, std::nullopt);
            rig.Run(0.1);
        } else {
            rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Error);
        }
        auto show = rig.ads->ShowAd(RV, "");
        double took = rig.Finish(show);
        ASSERT_TRUE(show.IsCompleted());
        EXPECT_FALSE(show.Result());
        EXPECT_NEAR(took, c.endsAfter, 0.1);
        EXPECT_TRUE(rig.log.ContainsFragment(Engine::LogType::Warning, c.warning));
        EXPECT_EQ(rig.ads->AdRewardResult(), AdsManager::AdRewardResultType::Failed);
    }
}

TEST(AdsManager, AShowWithoutAnEndEndsAtItsTimeLimit) {
    struct Case {
        const char* name;
        const char* settings;
        bool silent;       // the native side takes the show and never answers
        double limit;      // when the show ends
        bool earned;
        const char* warning;
    };
    const Case cases[] = {
        {"no state at all", "{}", true, AdsManager::kFirstStateSeconds, false,
         "ShowAd ad_unifiedrv: no state from the placement within 30 s"},
        {"a video that never ends", R"({"videoSeconds":5000})", false, AdsManager::kShowSeconds, false,
         "ShowAd ad_unifiedrv: the show has not ended within 600 s"},
        {"a close that never comes after the reward", R"({"videoSeconds":5,"rewardGapSeconds":5000})", false,
         AdsManager::kShowSeconds, true, "ShowAd ad_unifiedrv: the show has not ended within 600 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRig rig(c.settings);
        if (c.silent) rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Silent);
        auto show = rig.ads->ShowAd(RV, "");
        rig.Run(c.limit - 0.5, 0.25);
        EXPECT_FALSE(show.IsCompleted());
        rig.Run(1, 0.25);
        ASSERT_TRUE(show.IsCompleted());
        EXPECT_EQ(show.Result(), c.earned);
        EXPECT_TRUE(rig.log.Contains(Engine::LogType::Warning, c.warning));
        EXPECT_FALSE(rig.ads->IsShowing());
    }
}

// After a show's error the bridge loads that placement again 10 s later on its own. A silent
// show made meanwhile hears that load's Ready, which is no answer of the show: the 30 s limit
// still holds.
TEST(AdsManager, AReloadsReadyDuringASilentShowIsNoAnswerOfTheShow) {
    AdsRig rig(R"({"interruptSeconds":1})");
    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Error);
    auto failed = rig.ads->ShowAd(RV, "");
    rig.Finish(failed);
    ASSERT_TRUE(failed.IsCompleted());
    rig.Run(2.5); // the manager's own reload has the video ready again
    ASSERT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));

    rig.sim->SetNextShowOutcome(Engine::NativeShowOutcome::Silent);
    auto silent = rig.ads->ShowAd(RV, "");
    const auto shownAt = static_cast<std::ptrdiff_t>(rig.log.Lines(Engine::LogType::Log).size());
    rig.Run(AdsManager::kFirstStateSeconds - 0.5, 0.25);
    EXPECT_FALSE(silent.IsCompleted());
    const auto lines = rig.log.Lines(Engine::LogType::Log);
    EXPECT_NE(std::find(lines.begin() + shownAt, lines.end(), "------>>State:Ready"), lines.end())
        << "the bridge's reload answered during the show";
    rig.Run(1, 0.25);
    ASSERT_TRUE(silent.IsCompleted());
    EXPECT_FALSE(silent.Result());
    EXPECT_TRUE(rig.log.Contains(Engine::LogType::Warning, "ShowAd ad_unifiedrv: no state from the placement within 30 s"));
}

TEST(AdsManager, TheInterstitialSucceedsWhenItClosesAfterItWasShown) {
    struct Case {
        const char* name;
        const char* placement;
        const char* settings;
        bool closeEarly;
    };
    const Case cases[] = {
        // No video to be had: the interstitial is shown in its place.
        {"in the video's place", RV, R"({"failure":"noFill","failurePlacements":["ad_unifiedrv"]})", false},
        // The early film completion asks for the interstitial itself; closing it is watching it.
        {"asked for, closed early", IV, "{}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRig rig(c.settings);
        auto show = rig.ads->ShowAd(c.placement, "");
        rig.Run(0.5);
        ASSERT_TRUE(rig.sim->Screen().Value().overlay);
        EXPECT_EQ(rig.sim->Screen().Value().overlay->format, Engine::NativeAdFormat::Interstitial);
        if (c.closeEarly) rig.sim->CloseEarly();
        rig.Finish(show);
        ASSERT_TRUE(show.IsCompleted());
        EXPECT_TRUE(show.Result());
        EXPECT_TRUE(rig.log.Contains("------>>IsReady ad_Interstitial"));
    }
}

TEST(AdsManager, TheNativeBandsStatesNeverEndARewardedWait) {
    AdsRig rig(R"({"videoSeconds":5})");
    rig.ads->ShowNativeAd(NATIVE);
    rig.Run(0.2);
    ASSERT_TRUE(rig.sim->Screen().Value().band);
    auto show = rig.ads->ShowAd(RV, "");
    rig.Run(1);
    rig.ads->CloseAd(NATIVE); // Shown and Closed of the band have now come during the wait
    rig.Run(1);
    EXPECT_FALSE(rig.sim->Screen().Value().band);
    EXPECT_FALSE(show.IsCompleted());
    rig.sim->CloseEarly();
    rig.Finish(show);
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_FALSE(show.Result());
}

TEST(AdsManager, AStateQueuedBeforeTheShowBelongsToAnEarlierOne) {
    AdsRig rig;
    // The close of an earlier interstitial, still waiting for this frame's delivery.
    rig.bridge->EnqueueAdState({BridgeAdType::Interstitial, OFramework::SdkBridge::BridgeAdState::Closed, IV, 0, ""});
    auto show = rig.ads->ShowAd(IV, "");
    rig.Run(0.5);
    EXPECT_FALSE(show.IsCompleted());
    rig.Finish(show);
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_TRUE(show.Result());
}

TEST(AdsManager, ASecondShowWhileOneWaitsAnswersFalseAtOnceAndLeavesTheFirstAlone) {
    AdsRig rig;
    auto first = rig.ads->ShowAd(RV, "");
    rig.Run(1);
    auto second = rig.ads->ShowAd(RV, "nocoin");
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FALSE(second.Result());
    EXPECT_TRUE(rig.log.Contains(Engine::LogType::Warning, "ShowAd ad_unifiedrv: another advertisement is still showing"));
    EXPECT_TRUE(rig.Analytics().empty());
    rig.Finish(first);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_TRUE(first.Result());
}

TEST(AdsManager, AShowItsCallerDroppedLetsTheNextOneStart) {
    AdsRig rig;
    {
        auto dropped = rig.ads->ShowAd(RV, ""); // its page closed during the video
        rig.Run(1);
    }
    EXPECT_FALSE(rig.ads->IsShowing());
    rig.Run(6);
    auto next = rig.ads->ShowAd(RV, "");
    rig.Finish(next);
    ASSERT_TRUE(next.IsCompleted());
    EXPECT_TRUE(next.Result());
}

TEST(AdsManager, WithNothingReadyTheShowFailsAtOnceAndTheLoadsFollowASecondLater) {
    AdsRig rig(R"({"failure":"noFill","loadDelaySeconds":1})");
    ASSERT_FALSE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
    // From now on loads succeed; the bridge's own reload after the errors waits 10 s.
    rig.sim->Settings().failure = Engine::NativeAdFailure::None;
    auto show = rig.ads->ShowAd(RV, "doubleredbag");
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_FALSE(show.Result());
    EXPECT_EQ(rig.Analytics(), std::vector<std::string>{"cus_ad_click_rv_nocoin"});
    rig.Run(1.9); // the reload asked at 1 s, answered a second later
    EXPECT_FALSE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
    rig.Run(0.2);
    EXPECT_TRUE(Ossel::IsAdReady(RV, BridgeAdType::RewardedVideo));
    EXPECT_TRUE(Ossel::IsAdReady(IV, BridgeAdType::Interstitial));
}

TEST(AdsManager, EveryLoadListensOncePerPlacement) {
    AdsRig rig;
    rig.ads->LoadAds();
    rig.ads->LoadAds();
    rig.Run(1.1);
    auto show = rig.ads->ShowAd(RV, "");
    rig.Finish(show);
    ASSERT_TRUE(show.Result());
    EXPECT_EQ(rig.LinesWith("------>>State:Shown"), 1u);
    EXPECT_EQ(rig.LinesWith("------>>State:Rewarded"), 1u);
    EXPECT_EQ(rig.LinesWith("------>>State:Closed"), 1u);
}

TEST(AdsManager, AnUnknownPlacementFailsThroughTheErrorGuard) {
    AdsRig rig;
    auto show = rig.ads->ShowAd("ad_banner", "");
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_FALSE(show.Result());
    EXPECT_TRUE(rig.log.ContainsFragment(Engine::LogType::Error, "unknown placement \"ad_banner\""));
    EXPECT_FALSE(rig.ads->IsShowing());
    auto next = rig.ads->ShowAd(RV, ""); // the guard left nothing behind
    rig.Finish(next);
    EXPECT_TRUE(next.Result());
}

TEST(AdsManager, TheNativeBandFillsTheBottomOfTheScreen) {
    struct Case {
        int width, height, top;
    };
    const Case cases[] = {
        {1080, 1920, 1152}, // 1920 x 0.4 = 768 is below 1080 x 3 / 4 = 810
        {1080, 2400, 1590}, // 810
        {720, 1280, 768},   // 512 is below 540
        {1920, 1080, 648},  // landscape: 432
    };
    Engine::FakeTimeRuntime runtime;
    for (const auto& c : cases) {
        Engine::Screen::SetSize(c.width, c.height);
        auto settings = AdsManager::GetNativeAdSettings();
        EXPECT_EQ(settings.nativeRect, (OFramework::SdkBridge::RectOffset{0, c.width, c.top, c.height})) << c.width << "x" << c.height;
    }
}
