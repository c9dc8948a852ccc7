/*
 * Translates typed advertisement calls into named messages for the native side, and native events
 * back into AdMessage records. Queries go through Ask, which reads the reply as a bool; commands
 * go through Tell and return nothing. Events enter at Consume, are matched by method name and
 * leave through messageActionReceiver. Parameters are positional in both directions, so the order
 * within each list is part of the protocol.
 */
#include "sdk/vesko/AdsController.h"

#include <utility>

#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

using N = AdsController::AdsCallMethodNames;

AdsController::AdsController(VeskoSDK* owner) : ModuleController(owner, VeskoSDK::ModuleName::MODULE_ADS, "AdsController") {}

// `operation` is the label given to Guarded, while `method` is the name actually sent. Sending and
// parsing both run inside Guarded, with false as the fallback answer. The parameters are moved
// out, so the lambda can send them only once.
bool AdsController::Ask(const char* operation, const char* method, std::vector<Json> params) {
    return Guarded(operation, false, [&] { return ParseBoolAnswer(Send(method, std::move(params))); });
}

bool AdsController::IsRewardedVideoReady(const std::string& p) { return Ask("IsRewardedVideoReady", N::isRewardedVideoReady, {p}); }
void AdsController::LoadRewardedVideo(const std::string& p) { Tell("LoadRewardedVideo", N::loadRewardedVideo, {p}); }
void AdsController::ShowRewardedVideo(const std::string& p) { Tell("ShowRewardedVideo", N::showRewardedVideo, {p}); }
bool AdsController::IsInterstitialReady(const std::string& p) { return Ask("IsInterstitialReady", N::isInterstitialReady, {p}); }
void AdsController::LoadInterstitial(const std::string& p) { Tell("LoadInterstitial", N::loadInterstitial, {p}); }
void AdsController::ShowInterstitial(const std::string& p) { Tell("ShowInterstitial", N::showInterstitial, {p}); }
void AdsController::ShowBanner(const std::string& p) { Tell("ShowBanner", N::showBanner, {p}); }
// The three ShowBanner overloads send the same method name; the receiver can tell them apart only
// by the parameter count of 1, 2 or 5.
void AdsController::ShowBanner(const std::string& p, std::int32_t height) { Tell("ShowBanner", N::showBanner, {p, height}); }
void AdsController::ShowBanner(const std::string& p, std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b) {
    Tell("ShowBanner", N::showBanner, {p, l, r, t, b});
}
void AdsController::RemoveBanner(const std::string& p) { Tell("RemoveBanner", N::removeBanner, {p}); }
bool AdsController::IsInitSuccessful() { return Ask("IsInitSuccessful", N::isInitSuccessful, {}); }
bool AdsController::isNativeAdReady(const std::string& p, const std::string& id) { return Ask("isNativeAdReady", N::isNativeReady, {p, id}); }
// The edges follow placement and id as left, right, top, bottom. Edges 0, 100, 20, 70 are sent as
// [p, id, 0, 100, 20, 70]; swapping two of them would still compile.
void AdsController::loadNativeAd(const std::string& p, const std::string& id, std::int32_t l, std::int32_t r, std::int32_t t,
                                 std::int32_t b) {
    Tell("loadNativeAd", N::loadNative, {p, id, l, r, t, b});
}
// Sends the same showNative method as ShowNativeAd below, but with two parameters instead of six.
void AdsController::showNativeAd(const std::string& p, const std::string& id) { Tell("showNativeAd", N::showNative, {p, id}); }
void AdsController::ShowNativeAd(const std::string& p, const std::string& id, std::int32_t l, std::int32_t r, std::int32_t t,
                                 std::int32_t b) {
    Tell("ShowNativeAd", N::showNative, {p, id, l, r, t, b});
}
void AdsController::removeNativeAd(const std::string& p, const std::string& id) { Tell("removeNativeAd", N::removeNative, {p, id}); }
void AdsController::showFloatAd(const std::string& p, const std::string& id, std::int32_t l, std::int32_t r, std::int32_t t,
                                std::int32_t b) {
    Tell("showFloatAd", N::showFloat, {p, id, l, r, t, b});
}
void AdsController::removeFloatAd(const std::string& p, const std::string& id) { Tell("removeFloatAd", N::removeFloat, {p, id}); }
void AdsController::ShowButtonAd(const std::string& p, const std::string& id, std::int32_t l, std::int32_t r, std::int32_t t,
                                 std::int32_t b) {
    Tell("ShowButtonAd", N::showButton, {p, id, l, r, t, b});
}
void AdsController::RemoveButtonAd(const std::string& p, const std::string& id) { Tell("RemoveButtonAd", N::removeButton, {p, id}); }
void AdsController::showH5Ad(const std::string& url) { Tell("showH5Ad", N::showH5Ad, {url}); }

void AdsController::Consume(const Json& obj) {
    using R = AdsReceiveMethodNames;
    // Maps each native event name to its action. A new event needs a row here as well as a name
    // constant, or Consume ignores it.
    static const std::pair<const char*, AdAction> actions[] = {
        {R::ready, AdAction::READY},         {R::shown, AdAction::SHOWN}, {R::opened, AdAction::OPENED},
        {R::clicked, AdAction::CLICKED},     {R::closed, AdAction::CLOSED}, {R::error, AdAction::ERROR},
        {R::playended, AdAction::PLAYENDED}, {R::rewared, AdAction::REWARDED},
    };
    std::string name = MethodName(obj);
    for (auto& [method, action] : actions) {
        // `name` is a std::string, so this compares the text and not the pointers.
        if (name != method) continue;
        AdMessage message;
        message.action = action;
        // Event parameters by position: 0 type, 1 placement, 2 id, and for errors 3 code and 4
        // message.
        message.type = AdTypeUtil::GetAdType(ParamNumber(obj, 0));
        message.adPlacement = ParamText(obj, 1);
        message.id = ParamText(obj, 2);
        // Other events leave the error fields as AdMessage initializes them.
        if (action == AdAction::ERROR) {
            message.errorCode = static_cast<std::int32_t>(ParamNumber(obj, 3));
            message.errorMessage = ParamText(obj, 4);
        }
        // Publishes one message and stops searching. A name that matches no row leaves the loop
        // without a message.
        messageActionReceiver.OnNext(message);
        return;
    }
}

} // namespace Vesko
