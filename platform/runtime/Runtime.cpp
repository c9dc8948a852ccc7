/*
 * Keeps track of the engine instance that Current answers. Each Runtime puts itself in the global
 * pointer when constructed and restores the one before it when destroyed, so nested runtimes must
 * end in reverse order. FakeTimeRuntime drives frames by hand: it advances its clock, then ticks
 * the loop, for as long as a frame count, a duration or a condition asks.
 */
#include "platform/runtime/Runtime.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/Application.h"

namespace Engine {
namespace {
Runtime* current = nullptr;
}

Runtime::Runtime(std::unique_ptr<IClock> clock) : clock_(std::move(clock)), loop_(*clock_), previous_(current) {
    current = this;
}

Runtime::~Runtime() {
    // Newest first; a service being destroyed can still find the older ones.
    while (!holders_.empty()) {
        auto holder = std::move(holders_.back());
        holders_.pop_back();
        // Unlisted before it is destroyed, so a lookup made from its destructor does not find a
        // half-destroyed service.
        services_.erase(holder->key);
        holder.reset();
    }
    current = previous_;
}

Runtime& Runtime::Current() {
    if (!current) {
        std::fprintf(stderr, "Engine::Runtime::Current() called with no runtime alive\n");
        std::abort();
    }
    return *current;
}

Runtime* Runtime::TryCurrent() { return current; }

void Runtime::RunStartupHooks() {
    if (startupHooksRan_) return;
    startupHooksRan_ = true;
    Application::RunStartupHooks();
}

FakeTimeRuntime::FakeTimeRuntime(std::int64_t utcStartMilliseconds, std::int32_t localOffsetSeconds)
    : Runtime(std::make_unique<FakeClock>(utcStartMilliseconds, localOffsetSeconds)),
      fake_(static_cast<FakeClock*>(&Clock())) {}

void FakeTimeRuntime::RunFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        fake_->Advance(dt);
        Tick();
    }
}

void FakeTimeRuntime::RunFor(double seconds, double dt) {
    // The slack stops rounding noise from adding a frame, as when 60 steps of 1/60 sum to just
    // under 1 second.
    double target = fake_->RealtimeSinceStartup() + seconds - 1e-9;
    while (fake_->RealtimeSinceStartup() < target) {
        fake_->Advance(dt);
        Tick();
    }
}

bool FakeTimeRuntime::RunUntil(const std::function<bool()>& done, double maxSeconds, double dt) {
    double limit = fake_->RealtimeSinceStartup() + maxSeconds;
    while (!done()) {
        // Checked after done, so a condition met by the last frame still counts.
        if (fake_->RealtimeSinceStartup() >= limit) return false;
        fake_->Advance(dt);
        Tick();
    }
    return true;
}

} // namespace Engine
