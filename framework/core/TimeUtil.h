#pragma once
#include <cstdint>

#include "platform/runtime/DateTime.h"

namespace OFramework {

class TimeUtil {
public:
    // 1970-01-01 00:00:00 UTC.
    static Engine::DateTime Epoch();
    static Engine::DateTime UnixTimeStampToDateTime(int seconds);
    // Whole seconds from Epoch to the time (converted to UTC), truncated to 32 bits.
    static std::int32_t DateTimeToUnixTimeStamp(const Engine::DateTime& time);
    // closer - farther, or zero when that is negative.
    static Engine::TimeSpan TimePast(const Engine::DateTime& closer, const Engine::DateTime& farther);
};

} // namespace OFramework
