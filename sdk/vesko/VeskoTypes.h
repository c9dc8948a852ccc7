#pragma once
// The native SDK's own vocabulary: advertisement types and actions, authorisation types and
// statuses, and the records its messages become.
#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace Vesko {

using Json = Engine::Json;

enum class AdType : std::int32_t { BANNER = 0, INTERSTITIAL = 1, REWARDVIDEO = 2, SPLASH = 3, NATIVE = 4, FLOAT = 5, UNKNOWN = 6 };

enum class AdAction : std::int32_t {
    READY = 0,
    SHOWN = 1,
    OPENED = 2,
    CLICKED = 3,
    CLOSED = 4,
    ERROR = 5,
    PLAYENDED = 6,
    REWARDED = 7,
    UNKNOWN = 8,
};

struct AuthType {
    static constexpr std::int32_t AUTH_ALI = 0;
    static constexpr std::int32_t AUTH_WECHAT = 1;
};

struct AuthStatus {
    static constexpr std::int32_t SDK_ERR = 99;
    static constexpr std::int32_t NOT_IMP = 100;
    static constexpr std::int32_t ALIPAY_ERR = 101;
    static constexpr std::int32_t WECHAT_ERR = 102;
    static constexpr std::int32_t AUTH_SUCCESS = 200;
};

struct AdTypeUtil {
    // 0 to 5 stay; anything else is UNKNOWN.
    static AdType GetAdType(std::int64_t adType) {
        return adType >= 0 && adType <= 5 ? static_cast<AdType>(adType) : AdType::UNKNOWN;
    }
};

struct AdMessage {
    std::string adPlacement;
    std::string id;
    AdAction action = AdAction::UNKNOWN;
    AdType type = AdType::UNKNOWN;
    std::int32_t errorCode = 0;
    std::string errorMessage; // empty unless the action is an error
    bool operator==(const AdMessage&) const = default;
};

struct AuthMessage {
    std::int32_t status = 0;
    std::string auth_code;
    std::string result;
    std::string auth_tag;
    std::string error_message;
    bool operator==(const AuthMessage&) const = default;
};

} // namespace Vesko
