#include "framework/core/TimeUtil.h"

namespace OFramework {

Engine::DateTime TimeUtil::Epoch() { return Engine::DateTime(1970, 1, 1, 0, 0, 0, Engine::DateTimeKind::Utc); }

Engine::DateTime TimeUtil::UnixTimeStampToDateTime(int seconds) { return Epoch().AddSeconds(seconds); }

std::int32_t TimeUtil::DateTimeToUnixTimeStamp(const Engine::DateTime& time) {
    double seconds = (time.ToUniversalTime() - Epoch()).TotalSeconds();
    // Whole seconds toward zero, then the low 32 bits, as a narrowing cast of the count does.
    auto whole = static_cast<std::int64_t>(seconds);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

Engine::TimeSpan TimeUtil::TimePast(const Engine::DateTime& closer, const Engine::DateTime& farther) {
    auto past = closer - farther;
    return past < Engine::TimeSpan::Zero ? Engine::TimeSpan::Zero : past;
}

} // namespace OFramework
