#include "tests/support/FramePump.h"

#include <chrono>

#include "platform/http/HttpClient.h"
#include "platform/runtime/FrameLoop.h"

namespace StarTest {

bool PumpUntil(Engine::FakeTimeRuntime& runtime, const std::function<bool()>& done, PumpOptions options) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.realSecondsLimit);
    auto& client = Engine::Http::HttpClient::Instance();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        runtime.RunFrames(1, options.frameSeconds);
        client.WaitForActivity(options.waitMilliseconds);
    }
    return true;
}

Engine::Subscription SettleNetworkAfterEachFrame(Engine::Runtime& runtime, double maxSeconds) {
    return runtime.Loop().AddCallback(
        Engine::PlayerLoopTiming::PostLateUpdate, [maxSeconds] { Engine::Http::HttpClient::Instance().Settle(maxSeconds); },
        Engine::LoopOrder::Render + 1);
}

} // namespace StarTest
