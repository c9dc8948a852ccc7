/*
 * Runs one rewarded show at a time as a coroutine that waits on a shared result. ShowAd records
 * the show in _show, asks for the advertisement and polls _adRewardResult every Update;
 * OnAdsStateChanged, fed by the registered listeners, moves that result from Waiting to Sucess or
 * Failed, and TimeLimitReached does so when the states fail to come. LoadAds both requests missing
 * advertisements and registers the listeners, so a show depends on it having run. Everything
 * asynchronous is bound to lifetime_, which ends with the manager.
 */
#include "game/earning/AdsManager.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Time.h"
#include "sdk/bridge/SdkBridgeManager.h"

namespace Star::Ads {

using OFramework::ODebug;
using OFramework::Ossel;
using OFramework::SdkBridge::SdkBridgeManager;

namespace {

// The two sources whose shows are counted by the analytics (both under the same names).
bool IsTagged(const std::string& source) { return source == "nocoin" || source == "doubleredbag"; }

// Real time, so a paused or slowed game clock does not stretch the limits of a show.
double Now() { return Engine::Time::realtimeSinceStartupAsDouble(); }

// The states a show reports. A Ready is a load's: the bridge reloads a placement on its own (10 s
// after an error), so one may arrive while a show of that placement is on screen.
bool IsShowState(BridgeAdState state) {
    switch (state) {
    case BridgeAdState::Shown:
    case BridgeAdState::Opened:
    case BridgeAdState::Clicked:
    case BridgeAdState::Closed:
    case BridgeAdState::Error:
    case BridgeAdState::Playended:
    case BridgeAdState::Rewarded: return true;
    default: return false;
    }
}

} // namespace

std::string ToString(AdsManager::AdRewardResultType result) {
    switch (result) {
    case AdsManager::AdRewardResultType::Waiting: return "Waiting";
    case AdsManager::AdRewardResultType::Sucess: return "Sucess";
    case AdsManager::AdRewardResultType::Failed: return "Failed";
    }
    return std::to_string(static_cast<std::int32_t>(result));
}

AdsManager::AdsManager()
    : adsInfo{{AD_UNIFIEDRV, BridgeAdType::RewardedVideo},
              {AD_INTERSTITIAL, BridgeAdType::Interstitial},
              {AD_NATIVE, BridgeAdType::Native}} {
    LoadAds();
}

AdsManager::~AdsManager() {
    // The bridge may already be gone when the manager is destroyed, in which case there is nothing
    // to unregister from.
    if (auto* sdk = SdkBridgeManager::Instance())
        for (auto& token : tokens) sdk->UnRegisterAdState(token);
}

void AdsManager::LoadAds() { LoadAdsAsync().Forget(lifetime_); }

Engine::Task<void> AdsManager::LoadAdsAsync() {
    co_await Engine::Delay(kLoadDelaySeconds);
    for (const auto& [placement, type] : adsInfo) {
        if (!Ossel::IsAdReady(placement, type)) {
            std::optional<AdSettings> settings;
            // Only the native band needs a screen rectangle; the other two types are loaded with
            // empty settings.
            if (type == BridgeAdType::Native) settings = GetNativeAdSettings();
            Ossel::LoadAd(placement, type, settings);
        }
        // Registered once: every further listener would hear each state once more.
        if (!IsListening(placement)) {
            auto listener = [this](const AdsStateMessage& message) { OnAdsStateChanged(message); };
            // The token is kept both for IsListening, which looks placements up in this list, and
            // for the destructor, which unregisters it.
            tokens.push_back(Ossel::RegesterAdState(placement, type, listener, lifetime_.Token()));
        }
    }
}

bool AdsManager::IsListening(const std::string& placement) const {
    return std::any_of(tokens.begin(), tokens.end(), [&](const AdListenerTokenPtr& t) { return t->placement == placement; });
}

BridgeAdType AdsManager::TypeOf(const std::string& placement) const {
    for (const auto& [name, type] : adsInfo)
        if (name == placement) return type;
    throw std::invalid_argument("unknown placement \"" + placement + "\"");
}

void AdsManager::OnAdsStateChanged(const AdsStateMessage& adMessage) {
    ODebug::Log("------>>State:{0}", OFramework::SdkBridge::ToString(adMessage.adState));
    _adState = adMessage.adState;
    // Once the result is decided later states change nothing: an Error that follows Closed cannot
    // undo a success.
    if (!_show || _adRewardResult != AdRewardResultType::Waiting) return;
    Show& show = *_show;
    // A rewarded show may run while the native band also reports, so both the placement and the
    // type must match the show in progress.
    if (adMessage.placement != show.placement || adMessage.adType != show.adType) return;
    // The bridge queues WillShow before it asks the SDK, so what the placement reported before
    // it belongs to an earlier show.
    if (adMessage.adState == BridgeAdState::WillShow) {
        show.started = true;
        return;
    }
    if (!show.started || !IsShowState(adMessage.adState)) return;
    // Any show state lifts the 30 s limit; from here on only the 10 minute limit applies.
    show.heard = true;
    const bool video = show.adType == BridgeAdType::RewardedVideo;
    switch (adMessage.adState) {
    case BridgeAdState::Rewarded:
    case BridgeAdState::Playended:
        // A reward only marks the show as earned. The result waits for Closed, so the caller does
        // not go on while the video still covers the game.
        if (video) show.earned = true;
        break;
    case BridgeAdState::Shown:
    case BridgeAdState::Opened:
        // An interstitial has no reward state to wait for, so appearing on screen is what earns
        // it; for a video the same states earn nothing.
        if (!video) show.earned = true;
        break;
    case BridgeAdState::Closed:
        // A video reporting WillShow, Shown, Rewarded, Closed ends as Sucess; without Rewarded or
        // Playended in between, the same Closed gives Failed.
        _adRewardResult = show.earned ? AdRewardResultType::Sucess : AdRewardResultType::Failed;
        break;
    case BridgeAdState::Error:
        ODebug::LogWarning("ShowAd {0}: error {1} {2}", show.placement, adMessage.errorCode, adMessage.errorMessage);
        _adRewardResult = AdRewardResultType::Failed;
        break;
    default: break;
    }
}

bool AdsManager::TimeLimitReached() {
    // Requires a show in progress. ShowAd's wait is the caller, and it sets _show before it starts
    // waiting.
    const Show& show = *_show;
    const double elapsed = Now() - show.startedAt;
    if (!show.heard && elapsed >= kFirstStateSeconds)
        ODebug::LogWarning("ShowAd {0}: no state from the placement within {1} s", show.placement, kFirstStateSeconds);
    else if (elapsed >= kShowSeconds)
        ODebug::LogWarning("ShowAd {0}: the show has not ended within {1} s", show.placement, kShowSeconds);
    else
        return false;
    // After the 30 s limit this is Failed, since earned is set only once heard is true. After 10
    // minutes it can be Sucess, when the reward came but Closed did not.
    _adRewardResult = show.earned ? AdRewardResultType::Sucess : AdRewardResultType::Failed;
    return true;
}

Engine::Task<bool> AdsManager::ShowAd(std::string placement, std::string source) {
    // This refusal comes before endShow exists; otherwise the refused call would clear the running
    // show on its way out.
    if (_show) {
        ODebug::LogWarning("ShowAd {0}: another advertisement is still showing", placement);
        co_return false;
    }
    const Engine::CancellationToken alive = lifetime_.Token();
    // However the show ends (its caller may drop it mid-wait), the next one may start.
    struct EndShow {
        AdsManager* manager;
        Engine::CancellationToken alive;
        ~EndShow() {
            // A cancelled token means the manager is being or has been destroyed, so its members
            // must not be touched.
            if (!alive.IsCancellationRequested()) manager->_show.reset();
        }
    } endShow{this, alive};
    const bool tagged = IsTagged(source);
    // Declared outside the try, so an exception thrown after the result was read, for example by
    // the reload, does not lose the reward.
    bool earned = false;
    try {
        // The previous show's result must be cleared before the wait, or the wait would end at
        // once with the old answer.
        _adRewardResult = AdRewardResultType::Waiting;
        if (tagged) Data::LocalStorage::LogGameEvent("cus_ad_click_rv_nocoin");
        BridgeAdType type = TypeOf(placement);
        // From here on the placement really shown counts: the state listener compares against it,
        // not against the one the caller asked for.
        std::string shown = placement;
        if (Ossel::IsAdReady(placement, type)) {
            ODebug::Log("------>>IsReady " + placement);
        } else if (Ossel::IsAdReady(AD_INTERSTITIAL, BridgeAdType::Interstitial)) {
            ODebug::Log(std::string("------>>IsReady ") + AD_INTERSTITIAL);
            shown = AD_INTERSTITIAL;
            type = BridgeAdType::Interstitial;
        } else {
            // Nothing can be shown now, so a load is started for a later attempt and the caller
            // gets its answer without waiting.
            LoadAds();
            co_return false;
        }
        // Set before the bridge is asked, so that states arriving from the request onward find a
        // show to belong to and the time limits count from the request.
        _show = Show{shown, type, Now()};
        Ossel::ShowAd(shown, type, std::nullopt);
        if (tagged) Data::LocalStorage::LogGameEvent("cus_ad_view_rv_nocoin");

        ODebug::Log("------>>WaitingForClosed");
        // The time limit is tested only while the result is still Waiting, so a result from the
        // listener takes precedence.
        auto ended = [this] { return _adRewardResult != AdRewardResultType::Waiting || TimeLimitReached(); };
        co_await Engine::WaitUntil(ended, Engine::PlayerLoopTiming::Update, alive);
        ODebug::Log("------>>CLosed");
        earned = _adRewardResult == AdRewardResultType::Sucess;
        if (tagged) Data::LocalStorage::LogGameEvent(earned ? "cus_ad_success_rv_nocoin" : "cus_ad_failed_rv_nocoin");
        ODebug::Log("ShowAd结果{0}", ToString(_adRewardResult));
        // The shown advertisement is used up, so the next one is requested before the caller gets
        // its answer.
        LoadAds();
    } catch (const Engine::OperationCanceledException&) {
        co_return false; // the manager has ended: nothing of it is left to touch
    } catch (const std::exception& e) {
        ODebug::LogError("ShowAd {0} failed: {1}", placement, e.what());
    }
    co_return earned;
}

void AdsManager::ShowNativeAd(const std::string& placement) {
    if (Ossel::IsAdReady(placement, BridgeAdType::Native)) Ossel::ShowAd(placement, BridgeAdType::Native, std::nullopt);
    LoadAds();
}

void AdsManager::CloseAd(const std::string& placement) {
    for (const auto& [name, type] : adsInfo)
        if (name == placement) return Ossel::CloseAd(placement, type);
}

AdSettings AdsManager::GetNativeAdSettings() {
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    // At 1080 x 1920 three quarters of the width is 810, above 40 % of the height, so the band is
    // 768 high and spans 1152 to 1920. At 1080 x 2400 the limit is 960, so it stays 810 and starts
    // at 1590.
    int band = width * 3 / 4;
    if (height * 0.4 < band) band = static_cast<int>(height * 0.4);
    return AdSettings(height - band, height, 0, width);
}

} // namespace Star::Ads
