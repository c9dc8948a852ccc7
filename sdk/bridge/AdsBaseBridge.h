#pragma once
// The shared machinery of the advertisement bridges: a queue of state messages that concrete
// bridges fill as their SDK reports events, the reordering of a rewarded video's close and
// reward, reloads after a close or an error, and the once-per-frame delivery to listeners.
//
// Rewarded videos: a close is held back up to 3 seconds of game time in case the reward is
// still on its way, so a listener sees Rewarded before Closed whenever both come.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Task.h"
#include "sdk/bridge/IAdsBridge.h"

namespace OFramework::SdkBridge {

class AdsBaseBridge : public IAdsBridge {
public:
    static constexpr double kHeldCloseSeconds = 3;
    static constexpr double kReloadAfterErrorSeconds = 10;

    AdsBaseBridge() = default;
    ~AdsBaseBridge() override = default;
    AdsBaseBridge(const AdsBaseBridge&) = delete;
    AdsBaseBridge& operator=(const AdsBaseBridge&) = delete;

    bool IsReady(const std::string& placement, BridgeAdType adType) override;
    void LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) override;
    void ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) override;
    void CloseAd(const std::string& placement, BridgeAdType adType) override;
    AdListenerTokenPtr RegesterAdState(const std::string& placement, BridgeAdType adType, AdMessageCallback onAdMessage,
                                       Engine::CancellationToken owner = {}) override;
    void UnRegisterAdState(const AdListenerTokenPtr& token) override;
    void Update() override;
    bool IsInitialized() override = 0;

    // Loads after `delaySeconds` of game time; ends with the bridge.
    void LoadAd(const std::string& placement, BridgeAdType adType, double delaySeconds);
    // Every state goes through here, whoever produces it. Main thread: the native channel hands
    // its messages over before they arrive here; the lock still guards the queue.
    void EnqueueAdState(AdsStateMessage adsStateMessage);

protected:
    // What each concrete bridge's SDK does per format.
    virtual void LoadRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual bool IsRewardedVideoReady(const std::string& placement) = 0;
    virtual void ShowRewardedVideo(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual void LoadInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowInterstitial(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual void ShowBanner(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual void RemoveBanner(const std::string& placement) = 0;
    virtual void LoadNative(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual bool IsNativeReady(const std::string& placement) = 0;
    virtual void ShowNative(const std::string& placement, const std::optional<AdSettings>& settings) = 0;
    virtual void RemoveNative(const std::string& placement) = 0;

private:
    Engine::Task<void> DelayForCloseState(std::shared_ptr<AdsStateMessage> adsStateMessage);
    Engine::Task<void> DelayedLoad(std::string placement, BridgeAdType adType, double delaySeconds);
    void AddTokensInMainLoop();
    void RemoveTokensInMainLoop();
    void InvokeTokenListeners();

    // Guards the queue and the rewarded-video flags; re-entrant because listeners queue states
    // (a show, the reload after a close) while delivery holds it.
    std::recursive_mutex _lock;
    std::deque<AdsStateMessage> _adMessageQueue;
    std::vector<AdListenerTokenPtr> _adListenerTokens;
    std::vector<AdListenerTokenPtr> _additionTokens;
    std::vector<AdListenerTokenPtr> _removalTokens;
    std::shared_ptr<AdsStateMessage> _closeState; // a held rewarded-video close
    bool _isRewarded = false;
    // Last member, so the delayed loads and held closes end before anything they touch.
    Engine::Lifetime lifetime_;
};

// Calls a listener; an error it raises is logged and goes no further.
void InvokeAdListener(const AdMessageCallback& onAdMessage, const AdsStateMessage& message);

} // namespace OFramework::SdkBridge
