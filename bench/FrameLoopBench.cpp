// Frame-loop overhead with many idle coroutines and subscriptions.
#include <benchmark/benchmark.h>

#include "platform/runtime/Observable.h"
#include "platform/runtime/Task.h"

namespace {

Engine::Task<void> Idle() { co_await Engine::Delay(1e9); }

// Starts one waiting coroutine and one subscription per unit of the argument, both tied to
// `owner`. The loop never sets `value`, so the timed frames carry only the cost of having them
// registered.
void BM_FrameWithIdleCoroutinesAndSubscriptions(benchmark::State& state) {
    Engine::FakeTimeRuntime runtime;
    Engine::Lifetime owner;
    Engine::ObservableValue<int> value(0);
    int seen = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Idle().Forget(owner);
        value.Subscribe([&seen](const int& v) { seen += v; }).AddTo(owner);
    }
    for (auto _ : state) runtime.RunFrames(1);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_FrameWithIdleCoroutinesAndSubscriptions)->Arg(1000);

} // namespace
