#pragma once
// A named timer: a component on the timer manager's object that runs one per-frame loop while it
// is active and has entries, advancing every entry by the same step. The step is unscaled real
// time × timeScale, so time spent paused or slowed still counts.
#include <memory>
#include <string>
#include <vector>

#include "framework/timers/TimerInfo.h"
#include "platform/runtime/Subscription.h"
#include "platform/scene/Component.h"

namespace OFramework::Timers {

class Timer : public Engine::Component {
public:
    std::string timerName;
    int timeScale = 1;

    bool IsActive() const { return _isActive; }
    // False pauses the timer (its entries stay); true restarts it with a fresh start time, so
    // the paused time is not counted.
    void SetIsActive(bool active);

    // Appends an entry and starts the loop when the timer is active.
    std::shared_ptr<TimerInfo> Schedule(std::shared_ptr<TimerInfo> info);

    void StartTiming();
    void StopTiming();
    void TryStartTiming();
    bool IsTiming() const { return !_timingLoop.IsDisposed(); }

    int InfoCount() const { return _infoCount; }
    const std::vector<std::shared_ptr<TimerInfo>>& TimerInfos() const { return _timerInfos; }

protected:
    void OnDestroy() override { StopTiming(); }

private:
    void Step();
    static double Now();

    std::vector<std::shared_ptr<TimerInfo>> _timerInfos;
    int _infoCount = 0;
    bool _isNeedRemoved = false;
    Engine::Subscription _timingLoop;
    double _lastRealtime = 0; // seconds since start; double keeps steps exact after long uptimes
    bool _isActive = true;
};

} // namespace OFramework::Timers
