/*
 * These overloads let gtest print states, types and messages by name when a comparison fails; it
 * finds them by argument-dependent lookup, so they must stay in the namespace of the types.
 */
#pragma once
// Readable failure messages for the advertisement types.
#include <ostream>

#include "sdk/bridge/AdTypes.h"

namespace OFramework::SdkBridge {
inline void PrintTo(BridgeAdState state, std::ostream* os) { *os << ToString(state); }
inline void PrintTo(BridgeAdType type, std::ostream* os) { *os << ToString(type); }
inline void PrintTo(const AdsStateMessage& m, std::ostream* os) {
    *os << ToString(m.adType) << " " << ToString(m.adState) << " \"" << m.placement << "\" " << m.errorCode << " \"" << m.errorMessage << "\"";
}
} // namespace OFramework::SdkBridge
