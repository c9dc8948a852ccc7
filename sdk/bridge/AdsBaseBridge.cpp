/*
 * Carries ad requests to the per-format calls of a concrete bridge, and ad states back to
 * listeners. States enter through EnqueueAdState, which may hold back a rewarded video's close;
 * Update then drains the queue, starts reloads and calls the matching listeners. Listeners that
 * come or go are noted in separate lists and merged before and after the delivery, so the list
 * being walked does not change. Delayed loads and held closes are tied to lifetime_.
 */
#include "sdk/bridge/AdsBaseBridge.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace OFramework::SdkBridge {

// Stopping errors here lets the remaining listeners and messages of the same delivery still have
// their turn.
void InvokeAdListener(const AdMessageCallback& onAdMessage, const AdsStateMessage& message) {
    if (!onAdMessage) return;
    try {
        onAdMessage(message);
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("Ad listener error: ") + e.what());
    } catch (...) {
        Engine::Debug::LogError("Ad listener error: unknown");
    }
}

bool AdsBaseBridge::IsReady(const std::string& placement, BridgeAdType adType) {
    if (!IsInitialized()) return false;
    switch (adType) {
    case BridgeAdType::Banner: return true; // initialised, as just asked: a banner needs no load
    case BridgeAdType::Interstitial: return IsInterstitialReady(placement);
    case BridgeAdType::RewardedVideo: return IsRewardedVideoReady(placement);
    case BridgeAdType::Native: return IsNativeReady(placement);
    // Offerwall and Unknown are never ready, so ShowAd does nothing for them.
    default: return false;
    }
}

void AdsBaseBridge::LoadAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    // An ad that is already loaded is not requested again. Before initialisation IsReady is false,
    // so the request still reaches the concrete bridge.
    if (IsReady(placement, adType)) return;
    switch (adType) {
    case BridgeAdType::Interstitial: LoadInterstitial(placement, settings); break;
    case BridgeAdType::RewardedVideo: LoadRewardedVideo(placement, settings); break;
    case BridgeAdType::Native: LoadNative(placement, settings); break;
    default: break;
    }
}

void AdsBaseBridge::LoadAd(const std::string& placement, BridgeAdType adType, double delaySeconds) {
    DelayedLoad(placement, adType, delaySeconds).Forget(lifetime_);
}

// The placement is taken by value, because the coroutine runs on after the caller's string may be
// gone. Readiness is asked after the wait, so an ad that became ready meanwhile is not loaded
// twice.
Engine::Task<void> AdsBaseBridge::DelayedLoad(std::string placement, BridgeAdType adType, double delaySeconds) {
    co_await Engine::Delay(delaySeconds);
    LoadAd(placement, adType, std::nullopt);
}

void AdsBaseBridge::ShowAd(const std::string& placement, BridgeAdType adType, const std::optional<AdSettings>& settings) {
    bool ready = IsReady(placement, adType);
    Engine::Debug::LogFormat("placement ready = {0}", ready);
    if (!ready) return;
    // Queued before the show call, so it stays ahead of any state the SDK reports from inside that
    // call.
    EnqueueAdState(AdsStateMessage(adType, BridgeAdState::WillShow, placement, 0, ""));
    switch (adType) {
    case BridgeAdType::Banner: ShowBanner(placement, settings); break;
    case BridgeAdType::Interstitial: ShowInterstitial(placement, settings); break;
    case BridgeAdType::RewardedVideo: ShowRewardedVideo(placement, settings); break;
    case BridgeAdType::Native: ShowNative(placement, settings); break;
    default: break;
    }
}

void AdsBaseBridge::CloseAd(const std::string& placement, BridgeAdType adType) {
    if (!IsInitialized()) return;
    if (adType == BridgeAdType::Banner) RemoveBanner(placement);
    else if (adType == BridgeAdType::Native) RemoveNative(placement);
}

AdListenerTokenPtr AdsBaseBridge::RegesterAdState(const std::string& placement, BridgeAdType adType,
                                                  AdMessageCallback onAdMessage, Engine::CancellationToken owner) {
    auto token = std::make_shared<AdListenerToken>(AdListenerToken{adType, placement, std::move(onAdMessage), std::move(owner)});
    // An ad that is ready already is reported at once, before the caller has its token, and with
    // an empty placement. A catch-all token gets no such call, since type Unknown is never ready.
    if (token->onAdMessage && IsReady(placement, adType))
        InvokeAdListener(token->onAdMessage, AdsStateMessage(adType, BridgeAdState::Ready, "", 0, ""));
    _additionTokens.push_back(token);
    return token;
}

void AdsBaseBridge::UnRegisterAdState(const AdListenerTokenPtr& token) {
    // Only noted here; the token leaves the list at the end of a delivery.
    if (token) _removalTokens.push_back(token);
}

void AdsBaseBridge::Update() { InvokeTokenListeners(); }

void AdsBaseBridge::EnqueueAdState(AdsStateMessage adsStateMessage) {
    std::lock_guard lock(_lock);
    if (adsStateMessage.adType == BridgeAdType::RewardedVideo) {
        if (adsStateMessage.adState == BridgeAdState::Closed) {
            // The reward came first, so the close can follow it directly. The flag is cleared for
            // the next video.
            if (_isRewarded) {
                _adMessageQueue.push_back(std::move(adsStateMessage));
                _isRewarded = false;
                return;
            }
            if (_closeState) _adMessageQueue.push_back(*_closeState); // a newer close releases the older one
            _closeState = std::make_shared<AdsStateMessage>(std::move(adsStateMessage));
            DelayForCloseState(_closeState).Forget(lifetime_);
            return;
        }
        if (adsStateMessage.adState == BridgeAdState::Rewarded) {
            // The reward goes in ahead of the held close, which gives listeners Rewarded and then
            // Closed. With no close held, the flag lets the coming one through without a wait.
            _adMessageQueue.push_back(std::move(adsStateMessage));
            if (_closeState) {
                _adMessageQueue.push_back(*_closeState);
                _closeState.reset();
            } else {
                _isRewarded = true;
            }
            return;
        }
    }
    _adMessageQueue.push_back(std::move(adsStateMessage));
}

Engine::Task<void> AdsBaseBridge::DelayForCloseState(std::shared_ptr<AdsStateMessage> adsStateMessage) {
    co_await Engine::Delay(kHeldCloseSeconds);
    // Locked only after the wait, so the lock is not held while the coroutine is suspended.
    std::lock_guard lock(_lock);
    // The pointer tells which close this timer belongs to. With closes at 0 s and 2 s, the first
    // is released at 2 s by the second; its timer at 3 s finds another pointer and leaves, and the
    // second goes out at 5 s.
    if (_closeState != adsStateMessage) co_return;
    _adMessageQueue.push_back(*_closeState);
    _closeState.reset();
}

void AdsBaseBridge::AddTokensInMainLoop() {
    _adListenerTokens.insert(_adListenerTokens.end(), _additionTokens.begin(), _additionTokens.end());
    _additionTokens.clear();
}

// Newest removal first, each token's first occurrence. A token registered and unregistered
// within one delivery is not listed yet; it is dropped from the additions instead, so it never
// starts to listen. A token whose owner has ended leaves too, so its listener does not outlive
// the owner.
void AdsBaseBridge::RemoveTokensInMainLoop() {
    std::erase_if(_adListenerTokens, [](const AdListenerTokenPtr& token) { return token->owner.IsCancellationRequested(); });
    while (!_removalTokens.empty()) {
        auto token = std::move(_removalTokens.back());
        _removalTokens.pop_back();
        // Tokens are compared by pointer, so two registrations with the same placement and type
        // stay apart. A token found in neither list is ignored.
        if (auto it = std::find(_adListenerTokens.begin(), _adListenerTokens.end(), token); it != _adListenerTokens.end())
            _adListenerTokens.erase(it);
        else if (auto added = std::find(_additionTokens.begin(), _additionTokens.end(), token); added != _additionTokens.end())
            _additionTokens.erase(added);
    }
}

void AdsBaseBridge::InvokeTokenListeners() {
    std::lock_guard lock(_lock);
    AddTokensInMainLoop();
    // Runs until the queue is empty, so a state that a listener queues is delivered in the same
    // Update. Each message is taken off the queue before the listeners run, as they may add to it.
    while (!_adMessageQueue.empty()) {
        AdsStateMessage msg = std::move(_adMessageQueue.front());
        _adMessageQueue.pop_front();
        // The third argument picks the overload: nullopt loads at once, a number of seconds loads
        // after that delay.
        if (msg.adState == BridgeAdState::Closed) LoadAd(msg.placement, msg.adType, std::nullopt);
        else if (msg.adState == BridgeAdState::Error) LoadAd(msg.placement, msg.adType, kReloadAfterErrorSeconds);
        Engine::Debug::LogFormat("placement {0},state {1}", msg.placement, ToString(msg.adState));
        // By index: a listener that registers goes to the additions, never into this list.
        for (size_t i = 0; i < _adListenerTokens.size(); ++i) {
            AdListenerTokenPtr token = _adListenerTokens[i];
            // Asked for each message, since an earlier listener may have ended the owner.
            if (token->owner.IsCancellationRequested()) continue;
            // An empty placement is a wildcard only together with type Unknown: a token with an
            // empty placement and type Banner hears just the banner messages whose placement is
            // empty too.
            bool exact = token->placement == msg.placement && token->adType == msg.adType;
            bool catchAll = token->placement.empty() && token->adType == BridgeAdType::Unknown;
            if (exact || catchAll) InvokeAdListener(token->onAdMessage, msg);
        }
    }
    RemoveTokensInMainLoop();
}

} // namespace OFramework::SdkBridge
