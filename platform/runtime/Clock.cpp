/*
 * Reads elapsed time from the steady clock and calendar time from the system clock, or derives
 * both from one counter that Advance moves.
 */
#include "platform/runtime/Clock.h"

#include <cmath>
#include <ctime>

namespace Engine {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

double SystemClock::RealtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t SystemClock::UtcNowMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int32_t SystemClock::LocalOffsetSeconds(std::int64_t utcMilliseconds) const {
    // Floor keeps instants before 1970 in their own second: -1 ms gives -1, not 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(utcMilliseconds / 1000.0));
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

FakeClock::FakeClock(std::int64_t utcStartMilliseconds, std::int32_t localOffsetSeconds)
    : wallBase_(static_cast<double>(utcStartMilliseconds)), localOffset_(localOffsetSeconds) {}

std::int64_t FakeClock::UtcNowMilliseconds() const {
    return static_cast<std::int64_t>(std::floor(wallBase_ + realtime_ * 1000.0));
}

void FakeClock::Advance(double seconds) {
    // Zero, negative and NaN steps are ignored, so real time never runs back.
    if (seconds > 0) realtime_ += seconds;
}

void FakeClock::SetUtcNow(std::int64_t utcMilliseconds) {
    // Takes out the time already elapsed: after 5 s, setting 10000 stores 5000, and 5000 + 5000
    // reads 10000.
    wallBase_ = static_cast<double>(utcMilliseconds) - realtime_ * 1000.0;
}

} // namespace Engine
