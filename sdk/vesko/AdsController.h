/*
 * Offers typed calls for rewarded videos, interstitials, banners, native, float, button and H5
 * advertisements on top of a text-based message channel. The two nested structs hold the method
 * names of that channel, one for each direction. Commands return void, so what becomes of them can
 * be learned only from the events published through messageActionReceiver. Subscribe to it before
 * loading or showing if early events matter.
 */
#pragma once
// The ads module (0): readiness, loads and shows by placement, and the advertisement events the
// native side reports, handed on as AdMessage records.
#include <cstdint>
#include <string>

#include "platform/runtime/Observable.h"
#include "sdk/vesko/ModuleController.h"

namespace Vesko {

class AdsController : public ModuleController {
public:
    // Names sent to the native side. They must match the receiver's text exactly, and some differ
    // from the C++ method that sends them: isNativeAdReady sends "isNativeReady".
    struct AdsCallMethodNames {
        static constexpr const char* isRewardedVideoReady = "isRewardedVideoReady";
        static constexpr const char* loadRewardedVideo = "loadRewardedVideo";
        static constexpr const char* showRewardedVideo = "showRewardedVideo";
        static constexpr const char* isInterstitialReady = "isInterstitialReady";
        static constexpr const char* loadInterstitial = "loadInterstitial";
        static constexpr const char* showInterstitial = "showInterstitial";
        static constexpr const char* removeBanner = "removeBanner";
        static constexpr const char* showBanner = "showBanner";
        static constexpr const char* isInitSuccessful = "isInitSuccessful";
        static constexpr const char* isNativeReady = "isNativeReady";
        static constexpr const char* loadNative = "loadNative";
        static constexpr const char* showNative = "showNative";
        static constexpr const char* removeNative = "removeNative";
        static constexpr const char* setNativeVisible = "setNativeVisible";
        static constexpr const char* setNativeRect = "setNativeRect";
        static constexpr const char* showFloat = "showFloat";
        static constexpr const char* removeFloat = "removeFloat";
        static constexpr const char* showButton = "showButton";
        static constexpr const char* removeButton = "removeButton";
        static constexpr const char* showH5Ad = "showH5Ad";
    };
    // Names expected from the native side, compared exactly and case-sensitively in Consume.
    // "rewared" is the text that maps to AdAction::REWARDED, so its spelling has to stay in step
    // with the sender.
    struct AdsReceiveMethodNames {
        static constexpr const char* ready = "ready";
        static constexpr const char* shown = "shown";
        static constexpr const char* opened = "opened";
        static constexpr const char* clicked = "clicked";
        static constexpr const char* closed = "closed";
        static constexpr const char* error = "error";
        static constexpr const char* rewared = "rewared";
        static constexpr const char* playended = "playended";
    };

    explicit AdsController(VeskoSDK* owner);

    // Every advertisement event, on the main thread.
    Engine::Subject<AdMessage> messageActionReceiver;

    // False is also the fallback passed to Guarded, so it does not prove that the native side
    // answered "not ready".
    bool IsRewardedVideoReady(const std::string& placementName);
    // Returning from this call says nothing about success; a ready or error event reports that
    // separately.
    void LoadRewardedVideo(const std::string& placementName);
    void ShowRewardedVideo(const std::string& placementName);
    bool IsInterstitialReady(const std::string& placementName);
    void LoadInterstitial(const std::string& placementName);
    void ShowInterstitial(const std::string& placementName);
    void ShowBanner(const std::string& placementName);
    // Sends the height as a second parameter after the placement.
    void ShowBanner(const std::string& placementName, std::int32_t height);
    // The edges go out in the declared order: left, right, top, bottom.
    void ShowBanner(const std::string& placementName, std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom);
    void RemoveBanner(const std::string& placementName);
    bool IsInitSuccessful();
    // Native, float and button advertisements are addressed by placement and id together; the
    // other kinds use the placement alone.
    bool isNativeAdReady(const std::string& placementName, const std::string& id);
    void loadNativeAd(const std::string& placementName, const std::string& id, std::int32_t left, std::int32_t right,
                      std::int32_t top, std::int32_t bottom);
    // Sends no edges. ShowNativeAd below differs in name only by its capital letter and adds the
    // four edges, so check the case when calling either.
    void showNativeAd(const std::string& placementName, const std::string& id);
    void ShowNativeAd(const std::string& placement, const std::string& id, std::int32_t left, std::int32_t right,
                      std::int32_t top, std::int32_t bottom);
    void removeNativeAd(const std::string& placementName, const std::string& id);
    void showFloatAd(const std::string& placementName, const std::string& id, std::int32_t left, std::int32_t right,
                     std::int32_t top, std::int32_t bottom);
    void removeFloatAd(const std::string& placementName, const std::string& id);
    void ShowButtonAd(const std::string& placementName, const std::string& id, std::int32_t left, std::int32_t right,
                      std::int32_t top, std::int32_t bottom);
    void RemoveButtonAd(const std::string& placementName, const std::string& id);
    // Takes only an address, with no placement or id.
    void showH5Ad(const std::string& url);

    // Turns one native event into at most one AdMessage; an event with an unknown method name is
    // ignored.
    void Consume(const Json& obj) override;

private:
    // Shared path of the bool queries: sends `method` with `params` and parses the reply.
    bool Ask(const char* operation, const char* method, std::vector<Json> params);
};

} // namespace Vesko
