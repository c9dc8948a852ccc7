#include "framework/timers/TimerInfo.h"

#include <cmath>
#include <limits>

namespace OFramework::Timers {

std::shared_ptr<TimerInfo> TimerInfo::ForInterval(float interval, float delay, int count, IntervalCallback callback) {
    std::shared_ptr<TimerInfo> info(new TimerInfo());
    info->_interval = interval;
    info->_delay = delay;
    info->_count = count;
    info->_callback = std::move(callback);
    return info;
}

std::shared_ptr<TimerInfo> TimerInfo::ForFrames(float delay, int count, FrameCallback callback) {
    std::shared_ptr<TimerInfo> info(new TimerInfo());
    info->_interval = -1;
    info->_delay = delay;
    info->_count = count;
    info->_frameCallback = std::move(callback);
    return info;
}

std::shared_ptr<TimerInfo> TimerInfo::AddTo(const Engine::CancellationToken& owner) {
    std::weak_ptr<TimerInfo> weak = weak_from_this();
    _owner = owner.Register([weak] {
        if (auto info = weak.lock()) info->Finish();
    });
    return shared_from_this();
}

// The callbacks are released with the entry when its timer removes it: the owner may end from
// inside one of them.
void TimerInfo::Finish() { _isDisposed = true; }

void TimerInfo::Invoke(float step) {
    if (_isDisposed) return;
    _deltaTime += step;

    if (_delay >= 0) {
        if (_deltaTime <= _delay) return;
        // The time spent in the delay counts toward the first interval.
        _delay = -1;
        if (_count == 0) _isDisposed = true;
        if (_callback) _callback(0);
        return;
    }
    if (_deltaTime <= _interval) return;

    if (_interval < 0) {
        // Called first: a throw leaves the entry's time and count as they were.
        _frameCallback(_deltaTime);
        _deltaTime = 0;
        if (--_count == 0) _isDisposed = true;
        return;
    }

    // A long step fires once with the number of intervals it covered. Halves round to even.
    double ratio = std::nearbyint(static_cast<double>(_deltaTime) / _interval);
    constexpr int kMost = std::numeric_limits<int>::max();
    int n = ratio < kMost ? static_cast<int>(ratio) : kMost; // also for a zero interval
    if (_count >= 1) {
        n = std::min(n, _count);
        _count -= n;
        if (_count == 0) _isDisposed = true;
    }
    _deltaTime -= _interval * static_cast<float>(n);
    if (_callback) _callback(n);
}

} // namespace OFramework::Timers
