/*
 * Alternates single engine frames on the fake clock with short waits on the shared HTTP client
 * until a condition holds, while a steady real clock bounds the whole loop.
 */
#include "tests/support/FramePump.h"

#include <chrono>

#include "platform/http/HttpClient.h"

namespace StarTest {

bool PumpUntil(Engine::FakeTimeRuntime& runtime, const std::function<bool()>& done, PumpOptions options) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.realSecondsLimit);
    auto& client = Engine::Http::HttpClient::Instance();
    while (!done()) {
        // The condition is tested before the limit, so work finished by the last frame still
        // counts as done.
        if (std::chrono::steady_clock::now() >= limit) return false;
        runtime.RunFrames(1, options.frameSeconds);
        client.WaitForActivity(options.waitMilliseconds);
    }
    return true;
}

} // namespace StarTest
