/*
 * Simulates an advertisement SDK by turning each load, show or remove request into a fixed series
 * of state messages. All requests pass through Queue, which hands the messages to EnqueueAdState;
 * nothing is displayed and the settings argument is ignored.
 */
#include "sdk/bridge/DefaultAdsBridge.h"

namespace OFramework::SdkBridge {

using S = BridgeAdState;
using T = BridgeAdType;

// Messages are enqueued in list order, each with code 0 and an empty error text.
void DefaultAdsBridge::Queue(BridgeAdType adType, const std::string& placement, std::initializer_list<BridgeAdState> states) {
    for (auto state : states) EnqueueAdState(AdsStateMessage(adType, state, placement, 0, ""));
}

void DefaultAdsBridge::LoadRewardedVideo(const std::string& p, const std::optional<AdSettings>&) { Queue(T::RewardedVideo, p, {S::Ready}); }
void DefaultAdsBridge::LoadInterstitial(const std::string& p, const std::optional<AdSettings>&) { Queue(T::Interstitial, p, {S::Ready}); }
void DefaultAdsBridge::LoadNative(const std::string& p, const std::optional<AdSettings>&) { Queue(T::Native, p, {S::Ready}); }

void DefaultAdsBridge::ShowRewardedVideo(const std::string& p, const std::optional<AdSettings>&) {
    // Rewarded is queued before Closed; the interstitial list below is the same without it.
    Queue(T::RewardedVideo, p, {S::Opened, S::Shown, S::Playended, S::Rewarded, S::Closed});
}
void DefaultAdsBridge::ShowInterstitial(const std::string& p, const std::optional<AdSettings>&) {
    Queue(T::Interstitial, p, {S::Opened, S::Shown, S::Playended, S::Closed});
}
// A shown banner queues no Closed of its own; that state comes from RemoveBanner.
void DefaultAdsBridge::ShowBanner(const std::string& p, const std::optional<AdSettings>&) { Queue(T::Banner, p, {S::Opened, S::Shown}); }
void DefaultAdsBridge::ShowNative(const std::string& p, const std::optional<AdSettings>&) { Queue(T::Native, p, {S::Opened, S::Shown}); }
void DefaultAdsBridge::RemoveBanner(const std::string& p) { Queue(T::Banner, p, {S::Closed}); }
void DefaultAdsBridge::RemoveNative(const std::string& p) { Queue(T::Native, p, {S::Closed}); }

} // namespace OFramework::SdkBridge
