#pragma once
// Where the frame loop reads time from. The system clock in the game, a fake clock in tests and
// in the `--fake-clock` mode of the executable.
#include <chrono>
#include <cstdint>

namespace Engine {

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since the application started, never going backwards.
    virtual double RealtimeSinceStartup() const = 0;
    // Wall clock: milliseconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t UtcNowMilliseconds() const = 0;
    // The local time zone's offset from UTC, in seconds, at the given UTC instant.
    virtual std::int32_t LocalOffsetSeconds(std::int64_t utcMilliseconds) const = 0;
};

class SystemClock final : public IClock {
public:
    SystemClock();
    double RealtimeSinceStartup() const override;
    std::int64_t UtcNowMilliseconds() const override;
    std::int32_t LocalOffsetSeconds(std::int64_t utcMilliseconds) const override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Time that moves only when told to. Advancing moves real time and the wall clock together;
// the wall clock can also jump on its own (a new day, a changed phone clock).
class FakeClock final : public IClock {
public:
    // Starts at real time 0 and the given wall-clock instant (default 2026-01-01 00:00:00 UTC).
    explicit FakeClock(std::int64_t utcStartMilliseconds = 1767225600000, std::int32_t localOffsetSeconds = 0);

    double RealtimeSinceStartup() const override { return realtime_; }
    std::int64_t UtcNowMilliseconds() const override;
    std::int32_t LocalOffsetSeconds(std::int64_t) const override { return localOffset_; }

    void Advance(double seconds);
    void SetUtcNow(std::int64_t utcMilliseconds);
    void SetLocalOffsetSeconds(std::int32_t seconds) { localOffset_ = seconds; }

private:
    double realtime_ = 0;
    double wallBase_; // wall-clock milliseconds at real time 0
    std::int32_t localOffset_;
};

} // namespace Engine
