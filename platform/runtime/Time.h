#pragma once
// The running engine's frame clock, in the engine's usual float seconds.
#include <cstdint>

#include "platform/runtime/Runtime.h"

namespace Engine {

struct Time {
    // Scaled game time of the current frame.
    static float time() { return static_cast<float>(Loop().Time()); }
    static float deltaTime() { return static_cast<float>(Loop().DeltaTime()); }
    static float unscaledTime() { return static_cast<float>(Loop().UnscaledTime()); }
    static float unscaledDeltaTime() { return static_cast<float>(Loop().UnscaledDeltaTime()); }
    // Real time since start, read from the clock now (not frozen at the frame's start).
    static float realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble() { return Runtime::Current().Clock().RealtimeSinceStartup(); }
    static std::int64_t frameCount() { return Loop().FrameCount(); }
    static float timeScale() { return static_cast<float>(Loop().TimeScale()); }
    static void SetTimeScale(float scale) { Loop().SetTimeScale(scale); }
    // Wall clock in milliseconds since 1970-01-01 UTC, and the local offset from UTC now.
    static std::int64_t UtcNowMilliseconds() { return Runtime::Current().Clock().UtcNowMilliseconds(); }
    static std::int32_t LocalOffsetSeconds() {
        auto& clock = Runtime::Current().Clock();
        return clock.LocalOffsetSeconds(clock.UtcNowMilliseconds());
    }

private:
    static FrameLoop& Loop() { return Runtime::Current().Loop(); }
};

} // namespace Engine
