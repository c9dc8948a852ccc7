/*
 * Resolves a name to a Timer component, creating it when needed, and schedules entries there. The
 * timer shares each entry with the caller until it finishes and is removed, so dropping the
 * returned pointer does not stop it. The manager holds only weak references to the node and the
 * timers, and checks them before reuse. The TimeSpan overloads do the same work as the float ones
 * after a conversion to seconds.
 */
#pragma once
// The timer service: named timers on the scene object "Ossel.TimerManager", made on first use.
// Every operation schedules on the named timer ("default" unless told) and returns the entry;
// bind an entry's callbacks to their owner with TimerInfo::AddTo(token).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "framework/timers/Timer.h"
#include "framework/timers/TimerInfo.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace OFramework::Timers {

class TimerManager : public ManagerBase<TimerManager> {
public:
    // Callers that give no name share this timer, so pausing it or changing its timeScale affects
    // them all.
    static constexpr const char* DefaultTimerName = "default";
    static constexpr const char* ObjectName = "Ossel.TimerManager";

    using IntervalCallback = TimerInfo::IntervalCallback;
    using FrameCallback = TimerInfo::FrameCallback;

    void Initialize() override;

    // The scene object that carries the timers.
    Engine::Node* gameObject() const { return _gameObject.Get(); }

    // The pointer does not own the timer, which lives on the scene node; ask again by name instead
    // of storing it for long.
    Timer* GetOrCreateTimer(const std::string& timerName = DefaultTimerName);
    Timer* GetTimer(const std::string& timerName = DefaultTimerName) { return GetOrCreateTimer(timerName); }

    // A negative count repeats without end, a positive one covers that many intervals, and 0 ends
    // the entry with its delay, after a single call that receives 0.
    std::shared_ptr<TimerInfo> Interval(float seconds, IntervalCallback onInterval, int count = -1,
                                        const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> Interval(float seconds, float delay, IntervalCallback onInterval, int count = -1,
                                        const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> Interval(Engine::TimeSpan interval, IntervalCallback onInterval, int count = -1,
                                        const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> Interval(Engine::TimeSpan interval, Engine::TimeSpan delay, IntervalCallback onInterval,
                                        int count = -1, const std::string& timerName = DefaultTimerName);
    // Here count 0 ends the entry when the delay has passed, without any call.
    std::shared_ptr<TimerInfo> IntervalFrame(float delay, FrameCallback onInterval, int count = -1,
                                             const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> IntervalFrame(Engine::TimeSpan delay, FrameCallback onInterval, int count = -1,
                                             const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> Delay(float seconds, std::function<void()> onDelay,
                                     const std::string& timerName = DefaultTimerName);
    std::shared_ptr<TimerInfo> Delay(Engine::TimeSpan delay, std::function<void()> onDelay,
                                     const std::string& timerName = DefaultTimerName);
    // Ends once `seconds` have passed on the timer (checked once per frame in Update).
    Engine::Task<void> DelayTask(float seconds, const std::string& timerName = DefaultTimerName);
    Engine::Task<void> DelayTask(Engine::TimeSpan delay, const std::string& timerName = DefaultTimerName);

private:
    // Gives the registry access to the private constructor.
    friend class OFramework::TypeRegistry;
    TimerManager() = default;

    Engine::Node& Object();

    // May still list names whose timer is gone; GetOrCreateTimer replaces such an entry when the
    // name is next used.
    std::map<std::string, Engine::WeakRef<Timer>, std::less<>> _timers;
    Engine::WeakRef<Engine::Node> _gameObject;
};

} // namespace OFramework::Timers
