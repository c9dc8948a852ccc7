#include "framework/timers/Timer.h"

#include "framework/core/Extensions.h"
#include "platform/runtime/Runtime.h"

namespace OFramework::Timers {

// Timers run before the coroutines and scripts of the Update phase, so a task waiting for an
// entry resumes in the frame the entry finishes.
constexpr int kTimerLoopOrder = -1;

double Timer::Now() { return Engine::Runtime::Current().Clock().RealtimeSinceStartup(); }

void Timer::SetIsActive(bool active) {
    if (_isActive == active) return;
    _isActive = active;
    if (active) StartTiming();
    else StopTiming();
}

std::shared_ptr<TimerInfo> Timer::Schedule(std::shared_ptr<TimerInfo> info) {
    _timerInfos.push_back(info);
    ++_infoCount;
    TryStartTiming();
    return info;
}

void Timer::TryStartTiming() {
    if (_isActive) StartTiming();
}

void Timer::StartTiming() {
    if (IsTiming() || _infoCount < 1) return;
    _lastRealtime = Now();
    // A callback added now first runs in the next frame.
    _timingLoop = Engine::Runtime::Current().Loop().AddCallback(Engine::PlayerLoopTiming::Update, [this] { Step(); },
                                                                kTimerLoopOrder);
}

void Timer::StopTiming() { _timingLoop.Dispose(); }

void Timer::Step() {
    auto step = static_cast<float>((Now() - _lastRealtime) * timeScale);
    // A throwing callback is ignored; the entries after it still run.
    CollectionExtensions::ForIndex(&_timerInfos, [this, step](int, const std::shared_ptr<TimerInfo>& info) {
        info->Invoke(step);
        if (info->IsDisposed()) _isNeedRemoved = true;
    });
    if (_isNeedRemoved) {
        _infoCount -= static_cast<int>(std::erase_if(_timerInfos, [](const auto& info) { return info->IsDisposed(); }));
        _isNeedRemoved = false;
    }
    if (_infoCount < 1) {
        StopTiming();
        return;
    }
    _lastRealtime = Now();
}

} // namespace OFramework::Timers
