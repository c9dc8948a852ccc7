/*
 * Passes ad requests to the native ads controller and turns the controller's messages into
 * advertisement states. The constructor takes a share in the controller and subscribes to its
 * messages; each one runs through the two mapping functions and is queued with EnqueueAdState.
 * Requests go the other way through the overridden primitives, which hand the placement straight
 * on. Only banners and native ads use the settings, and native settings are remembered per
 * placement. The controller is looked up once, at construction, so a bridge made before the native
 * SDK object stays without one.
 */
#include "sdk/vesko/VeskoAdsSDKBridge.h"

#include "platform/runtime/Log.h"
#include "sdk/vesko/VeskoSDK.h"

namespace SDKBridge {

using Vesko::AdAction;
using Vesko::AdType;

VeskoAdsSDKBridge::VeskoAdsSDKBridge() {
    // Copying the shared pointer keeps the controller alive even if the SDK object is destroyed
    // before this bridge.
    if (auto* sdk = Vesko::VeskoSDK::INSTANCE) m_AdsController = sdk->ads;
    if (!m_AdsController) {
        Engine::Debug::LogError("VeskoAdsSDKBridge: the native SDK object does not exist");
        return;
    }
    // The callback captures this, so it must not run once the bridge is gone. receiving_ is
    // declared last and is therefore destroyed before the settings and the controller pointer.
    receiving_ = m_AdsController->messageActionReceiver.Subscribe([this](const Vesko::AdMessage& m) { ReceiveAdsMessage(m); });
}

VeskoAdsSDKBridge::~VeskoAdsSDKBridge() = default;

bool VeskoAdsSDKBridge::IsInitialized() { return m_AdsController && m_AdsController->IsInitSuccessful(); }

BridgeAdType VeskoAdsSDKBridge::ToBridgeAdType(AdType type) {
    switch (type) {
    case AdType::BANNER: return BridgeAdType::Banner;
    case AdType::INTERSTITIAL: return BridgeAdType::Interstitial;
    case AdType::REWARDVIDEO: return BridgeAdType::RewardedVideo;
    case AdType::NATIVE: return BridgeAdType::Native;
    default: return BridgeAdType::Unknown; // SPLASH, FLOAT, UNKNOWN
    }
}

// Mapped case by case, not by casting the number, so the two enums may be ordered differently. An
// action without a case here arrives as Unknown.
BridgeAdState VeskoAdsSDKBridge::ToBridgeAdState(AdAction action) {
    switch (action) {
    case AdAction::READY: return BridgeAdState::Ready;
    case AdAction::SHOWN: return BridgeAdState::Shown;
    case AdAction::OPENED: return BridgeAdState::Opened;
    case AdAction::CLICKED: return BridgeAdState::Clicked;
    case AdAction::CLOSED: return BridgeAdState::Closed;
    case AdAction::ERROR: return BridgeAdState::Error;
    case AdAction::PLAYENDED: return BridgeAdState::Playended;
    case AdAction::REWARDED: return BridgeAdState::Rewarded;
    default: return BridgeAdState::Unknown;
    }
}

void VeskoAdsSDKBridge::ReceiveAdsMessage(const Vesko::AdMessage& message) {
    // The message's id is not passed on; type and placement are what identify the ad from here.
    EnqueueAdState(AdsStateMessage(ToBridgeAdType(message.type), ToBridgeAdState(message.action), message.adPlacement,
                                   message.errorCode, message.errorMessage));
}

// Without a controller every primitive does nothing (and IsInitialized is false, so none is asked).
void VeskoAdsSDKBridge::LoadRewardedVideo(const std::string& p, const std::optional<AdSettings>&) {
    if (m_AdsController) m_AdsController->LoadRewardedVideo(p);
}
bool VeskoAdsSDKBridge::IsRewardedVideoReady(const std::string& p) { return m_AdsController && m_AdsController->IsRewardedVideoReady(p); }
void VeskoAdsSDKBridge::ShowRewardedVideo(const std::string& p, const std::optional<AdSettings>&) {
    if (m_AdsController) m_AdsController->ShowRewardedVideo(p);
}
void VeskoAdsSDKBridge::LoadInterstitial(const std::string& p, const std::optional<AdSettings>&) {
    if (m_AdsController) m_AdsController->LoadInterstitial(p);
}
bool VeskoAdsSDKBridge::IsInterstitialReady(const std::string& p) { return m_AdsController && m_AdsController->IsInterstitialReady(p); }
void VeskoAdsSDKBridge::ShowInterstitial(const std::string& p, const std::optional<AdSettings>&) {
    if (m_AdsController) m_AdsController->ShowInterstitial(p);
}

void VeskoAdsSDKBridge::ShowBanner(const std::string& p, const std::optional<AdSettings>& settings) {
    if (!m_AdsController) return;
    // Only the height is taken from the settings; without settings it is left to the controller.
    if (settings) m_AdsController->ShowBanner(p, settings->bannerHeight);
    else m_AdsController->ShowBanner(p);
}
void VeskoAdsSDKBridge::RemoveBanner(const std::string& p) {
    if (m_AdsController) m_AdsController->RemoveBanner(p);
}

void VeskoAdsSDKBridge::LoadNative(const std::string& p, const std::optional<AdSettings>& settings) {
    if (!m_AdsController) return;
    // New settings replace the stored ones, and a load without settings reuses them: after a load
    // with left = 10, a second load of the same placement with none sends 10 again. A first load
    // without settings stops below with a log entry and queues no state.
    if (settings) m_NativeAdSettings.insert_or_assign(p, *settings);
    auto stored = m_NativeAdSettings.find(p);
    if (stored == m_NativeAdSettings.end()) {
        Engine::Debug::LogError("LoadNative " + p + ": no settings given or stored for this placement");
        return;
    }
    const RectOffset& rect = stored->second.nativeRect;
    m_AdsController->loadNativeAd(p, "", rect.left, rect.right, rect.top, rect.bottom);
}
bool VeskoAdsSDKBridge::IsNativeReady(const std::string& p) { return m_AdsController && m_AdsController->isNativeAdReady(p, ""); }
// Settings given here are ignored; a new rectangle reaches the controller only through LoadNative.
void VeskoAdsSDKBridge::ShowNative(const std::string& p, const std::optional<AdSettings>&) {
    if (m_AdsController) m_AdsController->showNativeAd(p, "");
}
void VeskoAdsSDKBridge::RemoveNative(const std::string& p) {
    if (!m_AdsController) return;
    m_AdsController->removeNativeAd(p, "");
    // Closed is queued here instead of waiting for a native message, so it follows the removal
    // whether or not an ad was showing.
    EnqueueAdState(AdsStateMessage(BridgeAdType::Native, BridgeAdState::Closed, p, 0, ""));
}

} // namespace SDKBridge
