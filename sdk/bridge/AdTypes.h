#pragma once
// The advertisement vocabulary shared by every advertisement bridge and the game: ad types,
// ad states, the state message, listener tokens and the display settings of a show.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/Cancellation.h"

namespace OFramework::SdkBridge {

enum class BridgeAdType : std::int32_t { Banner = 0, Interstitial = 1, RewardedVideo = 2, Native = 3, Offerwall = 4, Unknown = 5 };

enum class BridgeAdState : std::int32_t {
    Ready = 0,
    WillShow = 1,
    Shown = 2,
    Opened = 3,
    Clicked = 4,
    Closed = 5,
    Error = 6,
    Playended = 7,
    Rewarded = 8,
    Unknown = 9,
};

// The member's name ("RewardedVideo", "Closed"); a number outside the enumeration prints as itself.
std::string ToString(BridgeAdType type);
std::string ToString(BridgeAdState state);

struct AdsStateMessage {
    BridgeAdType adType = BridgeAdType::Unknown;
    BridgeAdState adState = BridgeAdState::Unknown;
    std::string placement;
    std::int32_t errorCode = 0;
    std::string errorMessage;

    AdsStateMessage() = default;
    AdsStateMessage(BridgeAdType adType, BridgeAdState adState, std::string placement, std::int32_t errorCode,
                    std::string errorMessage)
        : adType(adType), adState(adState), placement(std::move(placement)), errorCode(errorCode),
          errorMessage(std::move(errorMessage)) {}
    bool operator==(const AdsStateMessage&) const = default;
};

using AdMessageCallback = std::function<void(const AdsStateMessage&)>;

// A registered listener. Held by reference: unregistering names the very token registration gave.
// A token with an empty placement and type Unknown listens to every message. When `owner` is
// given and has ended, the token is skipped, so a listener never runs after its owner.
struct AdListenerToken {
    BridgeAdType adType = BridgeAdType::Unknown;
    std::string placement;
    AdMessageCallback onAdMessage;
    Engine::CancellationToken owner;
};
using AdListenerTokenPtr = std::shared_ptr<AdListenerToken>;

// Four edge offsets of a rectangle, in pixels.
struct RectOffset {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

struct AdSettings {
    RectOffset nativeRect;
    std::int32_t bannerHeight = 0;

    explicit AdSettings(std::int32_t bannerheight) : bannerHeight(bannerheight) {}
    AdSettings(std::int32_t top, std::int32_t buttom, std::int32_t left, std::int32_t right)
        : nativeRect{left, right, top, buttom} {}
    bool operator==(const AdSettings&) const = default;
};

} // namespace OFramework::SdkBridge
