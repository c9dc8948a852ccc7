// Frames with many running tweens: the tween manager's tick, their eases and setters.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/Tween.h"
#include "platform/runtime/Runtime.h"

namespace {

void BM_FrameWithRunningTweens(benchmark::State& state) {
    Engine::FakeTimeRuntime runtime;
    Engine::Lifetime owner;
    std::vector<float> values(static_cast<size_t>(state.range(0)));
    for (auto& value : values) {
        // The tween's getter and setter keep this address, so the vector gets its full size before
        // the loop and must not be resized while tweens run. Endless yoyo loops keep the tweens
        // active however many frames are measured.
        float* v = &value;
        Engine::Tween::To<float>(
            owner, [v] { return *v; }, [v](const float& x) { *v = x; }, 1.f, 0.5f)
            .SetEase(Engine::Ease::OutBack)
            .SetLoops(-1, Engine::LoopType::Yoyo);
    }
    for (auto _ : state) runtime.RunFrames(1);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(1000);

} // namespace
