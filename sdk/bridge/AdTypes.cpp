/*
 * Turns ad types and states into their names by using the enumerator's value as an array index, so
 * the arrays must keep the order of the enumerations.
 */
#include "sdk/bridge/AdTypes.h"

#include <array>

namespace OFramework::SdkBridge {
namespace {
template <size_t N>
std::string Name(const std::array<const char*, N>& names, std::int32_t value) {
    // For an ad type, 2 gives "RewardedVideo" while 7 or -1 gives "7" or "-1".
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : std::to_string(value);
}
} // namespace

std::string ToString(BridgeAdType type) {
    static constexpr std::array<const char*, 6> names{"Banner", "Interstitial", "RewardedVideo", "Native", "Offerwall", "Unknown"};
    return Name(names, static_cast<std::int32_t>(type));
}

std::string ToString(BridgeAdState state) {
    static constexpr std::array<const char*, 10> names{"Ready",  "WillShow", "Shown",     "Opened",   "Clicked",
                                                       "Closed", "Error",    "Playended", "Rewarded", "Unknown"};
    return Name(names, static_cast<std::int32_t>(state));
}

} // namespace OFramework::SdkBridge
