#pragma once
// One scheduled entry of a timer: a delay, an interval fired a number of times (or forever), or
// a per-frame callback. Its timer advances it with Invoke(step) once per frame.
#include <functional>
#include <memory>

#include "platform/runtime/Cancellation.h"

namespace OFramework::Timers {

class TimerInfo : public std::enable_shared_from_this<TimerInfo> {
public:
    using IntervalCallback = std::function<void(int)>;
    using FrameCallback = std::function<void(float)>;

    // An interval entry (interval > 0), a pure delay (interval 0, count 0) ...
    static std::shared_ptr<TimerInfo> ForInterval(float interval, float delay, int count, IntervalCallback callback);
    // ... or a per-frame entry (interval -1).
    static std::shared_ptr<TimerInfo> ForFrames(float delay, int count, FrameCallback callback);

    float Interval() const { return _interval; }
    float Delay() const { return _delay; }
    bool IsDisposed() const { return _isDisposed; }
    // Exists for callers; an entry ends only when its count runs out (or its owner ends).
    void Dispose() {}

    // Ends the entry when the owner's token is canceled, so its callbacks never run against a
    // destroyed owner. Returns the entry, for chaining.
    std::shared_ptr<TimerInfo> AddTo(const Engine::CancellationToken& owner);

    // Advances the entry by `step` seconds and fires what is due. A callback's exception passes
    // through to the timer, which ignores it.
    void Invoke(float step);

private:
    TimerInfo() = default;
    void Finish();

    float _deltaTime = 0;
    int _count = -1;
    IntervalCallback _callback;
    FrameCallback _frameCallback;
    float _interval = 0;
    float _delay = 0;
    bool _isDisposed = false;
    Engine::CancellationRegistration _owner;
};

} // namespace OFramework::Timers
