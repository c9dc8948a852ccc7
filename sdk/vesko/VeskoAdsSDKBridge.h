#pragma once
// The advertisement bridge over the native SDK's ads module. The SDK's events become
// advertisement states by meaning (its "closed" is Closed, its "rewared" is Rewarded), so the
// rewarded-video close and reward handling of the base bridge works on real events.
#include <map>
#include <memory>
#include <string>

#include "sdk/bridge/AdsBaseBridge.h"
#include "sdk/vesko/AdsController.h"

namespace SDKBridge {

using OFramework::SdkBridge::AdsBaseBridge;
using OFramework::SdkBridge::AdSettings;
using OFramework::SdkBridge::AdsStateMessage;
using OFramework::SdkBridge::BridgeAdState;
using OFramework::SdkBridge::BridgeAdType;
using OFramework::SdkBridge::RectOffset;

class VeskoAdsSDKBridge : public AdsBaseBridge {
public:
    // Needs the native SDK object (Vesko::VeskoSDK::INSTANCE) to exist.
    VeskoAdsSDKBridge();
    ~VeskoAdsSDKBridge() override;

    bool IsInitialized() override;
    void ReceiveAdsMessage(const Vesko::AdMessage& message);

    static BridgeAdType ToBridgeAdType(Vesko::AdType type);
    static BridgeAdState ToBridgeAdState(Vesko::AdAction action);

protected:
    void LoadRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsRewardedVideoReady(const std::string& placement) override;
    void ShowRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void LoadInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void ShowBanner(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void RemoveBanner(const std::string& placement) override;
    void LoadNative(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsNativeReady(const std::string& placement) override;
    void ShowNative(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void RemoveNative(const std::string& placement) override;

private:
    std::shared_ptr<Vesko::AdsController> m_AdsController;
    std::map<std::string, AdSettings> m_NativeAdSettings;
    Engine::Subscription receiving_;
};

} // namespace SDKBridge
