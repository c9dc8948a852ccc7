#pragma once
// The game's one entry to advertisements. It knows the three placements, keeps them loaded, shows
// a rewarded video (or the interstitial in its place) and answers whether the player earned the
// reward; it also shows and removes the native band of the reward popups.
//
// A rewarded show ends when its own placement reports Closed or Error. It succeeds exactly when
// that placement reported Rewarded (or Playended) first: a video closed early, or an error, pays
// nothing. An interstitial shown in the video's place succeeds when it closes after it was shown
// or opened. States of the other placements, the native band's included, never end a show.
// A show that hears none of a show's states from its placement within 30 s (a Ready is a load's,
// not the show's), or has not ended after 10 minutes (both real time), ends on its own:
// successful if the reward already arrived.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/PlainSingleton.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"
#include "sdk/bridge/AdTypes.h"

namespace Star::Ads {

using OFramework::SdkBridge::AdListenerTokenPtr;
using OFramework::SdkBridge::AdSettings;
using OFramework::SdkBridge::AdsStateMessage;
using OFramework::SdkBridge::BridgeAdState;
using OFramework::SdkBridge::BridgeAdType;

class AdsManager : public OFramework::PlainSingleton<AdsManager> {
public:
    static constexpr const char* AD_UNIFIEDRV = "ad_unifiedrv";
    static constexpr const char* AD_INTERSTITIAL = "ad_Interstitial";
    static constexpr const char* AD_NATIVE = "ad_native";

    // The wait for the first state of the shown placement, and for the whole show (real time).
    static constexpr double kFirstStateSeconds = 30;
    static constexpr double kShowSeconds = 10 * 60;
    // How long LoadAds waits before it loads (game time).
    static constexpr double kLoadDelaySeconds = 1;

    enum class AdRewardResultType : std::int32_t { Waiting = 0, Sucess = 1, Failed = 2 };

    // Fills the placements and starts LoadAds.
    AdsManager();
    // Unregisters every listener it registered.
    ~AdsManager();

    // After a second, asks the bridge to load every placement that is not ready, and listens to
    // each placement's states (one listener per placement for the manager's life).
    void LoadAds();
    // Shows a rewarded video, or the interstitial when no video is ready; true when the reward is
    // earned. False at once when nothing is ready (a reload starts), while another show is still
    // waiting, or when anything goes wrong.
    Engine::Task<bool> ShowAd(std::string placement, std::string source);
    // Shows the native band when it is ready, then reloads.
    void ShowNativeAd(const std::string& placement);
    // Removes the placement's ad (the native band); an unknown placement is ignored.
    void CloseAd(const std::string& placement);
    // The listener of every placement.
    void OnAdsStateChanged(const AdsStateMessage& adMessage);
    // A full-width band at the bottom of the screen: 3/4 of the width high, at most 40 % of the
    // height.
    static AdSettings GetNativeAdSettings();

    // The placements in their order, with their types.
    const std::vector<std::pair<std::string, BridgeAdType>>& AdsInfo() const { return adsInfo; }
    BridgeAdState AdState() const { return _adState; }
    AdRewardResultType AdRewardResult() const { return _adRewardResult; }
    // Whether a show is waiting for its end.
    bool IsShowing() const { return _show.has_value(); }

private:
    // The show in progress.
    struct Show {
        std::string placement;
        BridgeAdType adType = BridgeAdType::Unknown;
        double startedAt = 0;  // real time
        bool started = false;  // its WillShow arrived: later states of the placement are its own
        bool heard = false;    // the placement reported something after its WillShow
        bool earned = false;   // a reward (video) or a shown interstitial
    };

    Engine::Task<void> LoadAdsAsync();
    // The type of a known placement; throws std::invalid_argument for any other.
    BridgeAdType TypeOf(const std::string& placement) const;
    bool IsListening(const std::string& placement) const;
    // Ends the show when a time limit has passed; true when it did.
    bool TimeLimitReached();

    std::vector<std::pair<std::string, BridgeAdType>> adsInfo;
    std::vector<AdListenerTokenPtr> tokens;
    BridgeAdState _adState = BridgeAdState::Unknown;
    AdRewardResultType _adRewardResult = AdRewardResultType::Waiting;
    std::optional<Show> _show;
    // Last member: the delayed loads and the waits of shows end before anything they touch.
    Engine::Lifetime lifetime_;
};

std::string ToString(AdsManager::AdRewardResultType result);

} // namespace Star::Ads
