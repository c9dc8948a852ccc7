// The facade's timer family.
#include "framework/core/Ossel.h"
#include "framework/timers/TimerManager.h"

namespace OFramework {

using Timers::TimerManager;

TimerManager* Ossel::TimerMgr() { return TimerManager::Instance(); }

// Not a pure lookup: an unknown name makes a new timer without entries and returns it.
Timers::Timer* Ossel::GetTimer(const std::string& timerName) { return TimerManager::Require().GetTimer(timerName); }

// The manager fills in a delay of 0, so the first call comes as soon as time has passed, receives
// 0 and does not use up count. With count 3, the arguments of the later calls add up to 3.
Ossel::TimerEntry Ossel::Interval(float seconds, IntervalCallback onInterval, int count, const std::string& timerName) {
    return TimerManager::Require().Interval(seconds, std::move(onInterval), count, timerName);
}
// Time spent in the delay counts toward the first interval: with seconds 2 and delay 1, the
// callback gets 0 just past second 1 and then 1 just past second 2.
Ossel::TimerEntry Ossel::Interval(float seconds, float delay, IntervalCallback onInterval, int count,
                                  const std::string& timerName) {
    return TimerManager::Require().Interval(seconds, delay, std::move(onInterval), count, timerName);
}
Ossel::TimerEntry Ossel::Interval(Engine::TimeSpan interval, IntervalCallback onInterval, int count,
                                  const std::string& timerName) {
    return TimerManager::Require().Interval(interval, std::move(onInterval), count, timerName);
}
Ossel::TimerEntry Ossel::Interval(Engine::TimeSpan interval, Engine::TimeSpan delay, IntervalCallback onInterval,
                                  int count, const std::string& timerName) {
    return TimerManager::Require().Interval(interval, delay, std::move(onInterval), count, timerName);
}
// onInterval receives the seconds gathered since its previous call, so its first value includes
// the delay. A positive count is the number of calls.
Ossel::TimerEntry Ossel::IntervalFrame(float delay, FrameCallback onInterval, int count, const std::string& timerName) {
    return TimerManager::Require().IntervalFrame(delay, std::move(onInterval), count, timerName);
}
Ossel::TimerEntry Ossel::IntervalFrame(Engine::TimeSpan delay, FrameCallback onInterval, int count,
                                       const std::string& timerName) {
    return TimerManager::Require().IntervalFrame(delay, std::move(onInterval), count, timerName);
}
// The entry is already marked finished when onDelay is called, so a throw does not make it run
// again.
Ossel::TimerEntry Ossel::Delay(float seconds, std::function<void()> onDelay, const std::string& timerName) {
    return TimerManager::Require().Delay(seconds, std::move(onDelay), timerName);
}
Ossel::TimerEntry Ossel::Delay(Engine::TimeSpan delay, std::function<void()> onDelay, const std::string& timerName) {
    return TimerManager::Require().Delay(delay, std::move(onDelay), timerName);
}
// The entry stays behind the task, so the caller cannot bind it to an owner with AddTo.
Engine::Task<void> Ossel::DelayTask(float seconds, const std::string& timerName) {
    return TimerManager::Require().DelayTask(seconds, timerName);
}
Engine::Task<void> Ossel::DelayTask(Engine::TimeSpan delay, const std::string& timerName) {
    return TimerManager::Require().DelayTask(delay, timerName);
}

} // namespace OFramework
