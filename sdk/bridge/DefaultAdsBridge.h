#pragma once
// The advertisement bridge that answers where no advertisement SDK is installed: everything but
// native advertisements is ready, and each operation queues the states a real SDK would report.
#include "sdk/bridge/AdsBaseBridge.h"

namespace OFramework::SdkBridge {

class DefaultAdsBridge : public AdsBaseBridge {
public:
    bool IsInitialized() override { return true; }

protected:
    void LoadRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsRewardedVideoReady(const std::string&) override { return true; }
    void ShowRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void LoadInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsInterstitialReady(const std::string&) override { return true; }
    void ShowInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void ShowBanner(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void RemoveBanner(const std::string& placement) override;
    void LoadNative(const std::string& placement, const std::optional<AdSettings>& settings) override;
    bool IsNativeReady(const std::string&) override { return false; }
    void ShowNative(const std::string& placement, const std::optional<AdSettings>& settings) override;
    void RemoveNative(const std::string& placement) override;

private:
    void Queue(BridgeAdType adType, const std::string& placement, std::initializer_list<BridgeAdState> states);
};

} // namespace OFramework::SdkBridge
