/*
 * Tests the native ads bridge against a scripted channel, in both directions. Calls on the bridge
 * become method texts that the channel records, and the answers set by method name decide what the
 * bridge does next, for example whether a load is sent. Native event texts come back through the
 * SDK object, are queued as states and reach the listeners when the bridge's Update runs. The
 * fixture ties Update to the frame loop, so tests must run frames before they look for states. One
 * test leaves the SDK object out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "tests/sdk/Printers.h"
#include "tests/sdk/VeskoFixture.h"

using namespace OFramework::SdkBridge;
using SDKBridge::VeskoAdsSDKBridge;
using StarTest::NativeMessage;
using Lines = std::vector<std::string>;

namespace {

class NativeAds : public StarTest::VeskoFixture {
protected:
    // No manager runs here, so the fixture calls Update itself on each frame. The readiness
    // answers are set to "false" because a method without an answer returns an empty text, which
    // the SDK logs as an error.
    NativeAds() : tick(rt.Loop().AddCallback(Engine::PlayerLoopTiming::Update, [this] { bridge.Update(); })) {
        for (const char* ready : {"isRewardedVideoReady", "isInterstitialReady", "isNativeReady"}) channel->answers[ready] = "false";
        channel->answers["isInitSuccessful"] = "true";
    }
    // The ads module's messages without the initialisation question, which the bridge asks along
    // with other operations and which would clutter the expected lists.
    std::vector<std::string> SentAds() const {
        std::vector<std::string> out;
        for (auto& m : channel->SentMethods(0))
            if (m["method_name"] != "isInitSuccessful") out.push_back(Engine::ToJsonText(m));
        return out;
    }

    // Built after the base fixture, whose SDK object the bridge needs in its constructor. The tick
    // below is destroyed before the bridge it calls.
    VeskoAdsSDKBridge bridge;
    Engine::Subscription tick;
};

} // namespace

// The native type numbers 0, 1, 2 and 4 map to banner, interstitial, rewarded video and native.
// The other numbers become Unknown, but their states are still delivered. "rewared" is the
// spelling used in the native messages and must stay.
TEST_F(NativeAds, SdkEventsBecomeStatesByMeaning) {
    struct Case {
        const char* event;
        int type;
        BridgeAdState state;
        BridgeAdType adType;
    };
    const Case cases[] = {
        {"ready", 1, BridgeAdState::Ready, BridgeAdType::Interstitial},
        {"shown", 1, BridgeAdState::Shown, BridgeAdType::Interstitial},
        {"opened", 0, BridgeAdState::Opened, BridgeAdType::Banner},
        {"clicked", 4, BridgeAdState::Clicked, BridgeAdType::Native},
        {"closed", 1, BridgeAdState::Closed, BridgeAdType::Interstitial},
        {"error", 1, BridgeAdState::Error, BridgeAdType::Interstitial},
        {"playended", 2, BridgeAdState::Playended, BridgeAdType::RewardedVideo},
        {"rewared", 2, BridgeAdState::Rewarded, BridgeAdType::RewardedVideo},
        {"shown", 3, BridgeAdState::Shown, BridgeAdType::Unknown}, // SPLASH
        {"shown", 5, BridgeAdState::Shown, BridgeAdType::Unknown}, // FLOAT
        {"shown", 6, BridgeAdState::Shown, BridgeAdType::Unknown},
        {"shown", 9, BridgeAdState::Shown, BridgeAdType::Unknown},
        {"shown", -1, BridgeAdState::Shown, BridgeAdType::Unknown},
    };
    channel->answers["isInterstitialReady"] = "true"; // the reload after "closed" asks
    std::vector<AdsStateMessage> heard;
    // An empty placement with the Unknown type hears every placement and type.
    bridge.RegesterAdState("", BridgeAdType::Unknown, [&](const AdsStateMessage& m) { heard.push_back(m); });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.type));
        heard.clear();
        // A code and a text go along with each event, to show that they are kept for an error and
        // replaced by 0 and an empty text otherwise.
        Receive(NativeMessage(0, c.event, {c.type, "p", "", 204, "no fill"}));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].adState, c.state);
        EXPECT_EQ(heard[0].adType, c.adType);
        EXPECT_EQ(heard[0].placement, "p");
        EXPECT_EQ(heard[0].errorCode, c.state == BridgeAdState::Error ? 204 : 0);
        EXPECT_EQ(heard[0].errorMessage, c.state == BridgeAdState::Error ? "no fill" : "");
    }
}

// The bridge asks before it acts: ShowAd repeats the readiness question that IsReady has just
// sent, and LoadAd sends a load because the interstitial is not ready. Banners are shown without
// such a question, and their height is left out when no settings are given.
TEST_F(NativeAds, ReadinessAndShowsGoToTheAdsModule) {
    channel->answers["isRewardedVideoReady"] = "True";
    EXPECT_TRUE(bridge.IsInitialized());
    EXPECT_TRUE(bridge.IsReady("ad_unifiedrv", BridgeAdType::RewardedVideo));
    bridge.ShowAd("ad_unifiedrv", BridgeAdType::RewardedVideo, std::nullopt);
    bridge.LoadAd("ad_Interstitial", BridgeAdType::Interstitial, std::nullopt); // not ready: loads
    bridge.ShowAd("band", BridgeAdType::Banner, AdSettings(90));
    bridge.ShowAd("band", BridgeAdType::Banner, std::nullopt);
    bridge.CloseAd("band", BridgeAdType::Banner);
    EXPECT_EQ(SentAds(), (Lines{R"({"method_name":"isRewardedVideoReady","method_params0":"ad_unifiedrv"})",
                                R"({"method_name":"isRewardedVideoReady","method_params0":"ad_unifiedrv"})",
                                R"({"method_name":"showRewardedVideo","method_params0":"ad_unifiedrv"})",
                                R"({"method_name":"isInterstitialReady","method_params0":"ad_Interstitial"})",
                                R"({"method_name":"loadInterstitial","method_params0":"ad_Interstitial"})",
                                R"({"method_name":"showBanner","method_params0":"band","method_params1":90})",
                                R"({"method_name":"showBanner","method_params0":"band"})",
                                R"({"method_name":"removeBanner","method_params0":"band"})"}));
    // The video still answers "True", but an uninitialised SDK makes the placement not ready.
    channel->answers["isInitSuccessful"] = "false";
    EXPECT_FALSE(bridge.IsReady("ad_unifiedrv", BridgeAdType::RewardedVideo));
}

// Banners have no readiness method of their own, so the answer to the initialisation question
// decides.
TEST_F(NativeAds, ABannerIsReadyWhenTheSdkIsInitialised) {
    channel->sent.clear();
    EXPECT_TRUE(bridge.IsReady("band", BridgeAdType::Banner));
    EXPECT_EQ(channel->sent.size(), 1u); // "isInitSuccessful", asked once
    channel->answers["isInitSuccessful"] = "false";
    EXPECT_FALSE(bridge.IsReady("band", BridgeAdType::Banner));
}

// Settings given with one load are stored for that placement and used again when a later load
// brings none. They belong to one placement: "other" gets as far as the readiness question and
// then logs an error. The position is sent before the size, so AdSettings(1152, 1920, 0, 1080)
// becomes 0, 1080, 1152, 1920.
TEST_F(NativeAds, NativeLoadsKeepTheirSettingsPerPlacement) {
    Engine::LogCapture log(true);
    bridge.LoadAd("ad_native", BridgeAdType::Native, AdSettings(1152, 1920, 0, 1080));
    bridge.LoadAd("ad_native", BridgeAdType::Native, std::nullopt); // uses the stored settings
    bridge.LoadAd("other", BridgeAdType::Native, std::nullopt);     // none stored: nothing loads
    bridge.ShowAd("ad_native", BridgeAdType::Native, std::nullopt); // not ready: nothing shows
    EXPECT_EQ(SentAds(), (Lines{R"({"method_name":"isNativeReady","method_params0":"ad_native","method_params1":""})",
                                R"({"method_name":"loadNative","method_params0":"ad_native","method_params1":"","method_params2":0,"method_params3":1080,"method_params4":1152,"method_params5":1920})",
                                R"({"method_name":"isNativeReady","method_params0":"ad_native","method_params1":""})",
                                R"({"method_name":"loadNative","method_params0":"ad_native","method_params1":"","method_params2":0,"method_params3":1080,"method_params4":1152,"method_params5":1920})",
                                R"({"method_name":"isNativeReady","method_params0":"other","method_params1":""})",
                                R"({"method_name":"isNativeReady","method_params0":"ad_native","method_params1":""})"}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "LoadNative other: no settings given or stored for this placement"));
}

// The channel sends no event here. The bridge itself queues the Closed when it removes the band,
// and the listener hears it on the next frame.
TEST_F(NativeAds, RemovingANativeBandQueuesItsClose) {
    std::vector<AdsStateMessage> heard;
    bridge.RegesterAdState("ad_native", BridgeAdType::Native, [&](const AdsStateMessage& m) { heard.push_back(m); });
    channel->sent.clear();
    bridge.CloseAd("ad_native", BridgeAdType::Native);
    EXPECT_EQ(SentAds(), (Lines{R"({"method_name":"removeNative","method_params0":"ad_native","method_params1":""})"}));
    // Created after CloseAd, so the error found below comes from the reload during the frame.
    Engine::LogCapture log(true);
    rt.RunFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], AdsStateMessage(BridgeAdType::Native, BridgeAdState::Closed, "ad_native", 0, ""));
    // The reload after the close has no settings for this placement.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "LoadNative ad_native: no settings given or stored for this placement"));
}

// After 5 seconds the error has been heard and nothing has been sent. At 10.1 seconds the wait is
// over, and the bridge asks for readiness and then loads.
TEST_F(NativeAds, AnErrorIsNoCloseAndReloadsAfterTenSeconds) {
    std::vector<BridgeAdState> heard;
    bridge.RegesterAdState("ad_unifiedrv", BridgeAdType::RewardedVideo, [&](const AdsStateMessage& m) { heard.push_back(m.adState); });
    channel->sent.clear();
    Receive(NativeMessage(0, "error", {2, "ad_unifiedrv", "", 204, "no fill"}));
    rt.RunFor(5);
    EXPECT_EQ(heard, std::vector<BridgeAdState>{BridgeAdState::Error}); // not held, never a Closed
    EXPECT_TRUE(SentAds().empty());
    rt.RunFor(5.1);
    EXPECT_EQ(SentAds(), (Lines{R"({"method_name":"isRewardedVideoReady","method_params0":"ad_unifiedrv"})",
                                R"({"method_name":"loadRewardedVideo","method_params0":"ad_unifiedrv"})"}));
}

// Built without an SDK object, the bridge logs one error and stays usable: a show is only logged
// as not ready, and a close does nothing.
TEST(NativeAdsWithoutSdk, TheBridgeIsNotInitialisedAndDoesNothing) {
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log(true);
    VeskoAdsSDKBridge bridge;
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "VeskoAdsSDKBridge: the native SDK object does not exist"));
    EXPECT_FALSE(bridge.IsInitialized());
    bridge.ShowAd("ad_unifiedrv", BridgeAdType::RewardedVideo, std::nullopt);
    bridge.CloseAd("ad_native", BridgeAdType::Native);
    EXPECT_TRUE(log.Contains("placement ready = False"));
}
