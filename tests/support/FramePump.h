#pragma once
// Drives a fake-clock engine while real network traffic is under way: runs a frame, then waits a
// few milliseconds for network activity, until the work is done or a real-time limit passes.
#include <functional>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/Task.h"

namespace StarTest {

struct PumpOptions {
    double frameSeconds = 1.0 / 60.0; // fake time per frame
    double realSecondsLimit = 10;     // wall-clock limit of the whole wait
    int waitMilliseconds = 5;         // network wait between frames
};

// Answers `done()` at the end.
bool PumpUntil(Engine::FakeTimeRuntime& runtime, const std::function<bool()>& done, PumpOptions options = {});

template <class T>
bool PumpUntilComplete(Engine::FakeTimeRuntime& runtime, const Engine::Task<T>& task, PumpOptions options = {}) {
    return PumpUntil(runtime, [&task] { return task.IsCompleted(); }, options);
}

} // namespace StarTest
