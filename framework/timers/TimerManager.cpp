/*
 * Keeps named Timer components on one scene node and turns scheduling calls into TimerInfo entries
 * on them. The overloads funnel down: TimeSpan forms convert to float seconds, the float forms
 * build an entry with ForInterval or ForFrames, and Timer::Schedule appends it and starts the
 * frame loop if the timer is active. A delay is an interval entry with interval 0 and count 0, and
 * DelayTask waits for such an entry to finish.
 */
#include "framework/timers/TimerManager.h"

#include "platform/scene/Node.h"
#include "platform/scene/SceneManager.h"

namespace OFramework::Timers {

OSSEL_REGISTER_TYPE(TimerManager, "OFramework.Timers.TimerManager");

namespace {

// Entries count in float, so long spans lose fine steps: near 86400 seconds, neighbouring floats
// are 1/128 of a second apart.
float Seconds(Engine::TimeSpan span) { return static_cast<float>(span.TotalSeconds()); }

// The parameter keeps the entry alive while the predicate looks at it.
Engine::Task<void> WaitFinished(std::shared_ptr<TimerInfo> info) {
    // The predicate holds a raw pointer, so info must stay a by-value parameter: the timer drops
    // its own reference when it removes the finished entry.
    const TimerInfo* entry = info.get();
    auto finished = [entry] { return entry->IsDisposed(); };
    co_await Engine::WaitUntil(finished);
}

} // namespace

// gameObject() does not create the node, so it is made here for callers that ask before any timer
// exists.
void TimerManager::Initialize() { Object(); }

// Made at initialisation; made again should something have destroyed it.
Engine::Node& TimerManager::Object() {
    if (!_gameObject) {
        auto* node = Engine::Node::Create(ObjectName);
        // The timers and their pending entries hang on this node, so it has to outlive a scene
        // change.
        Engine::SceneManager::DontDestroyOnLoad(node);
        _gameObject = node;
    }
    return *_gameObject;
}

Timer* TimerManager::GetOrCreateTimer(const std::string& timerName) {
    auto it = _timers.find(timerName);
    // A name whose timer has been destroyed counts as a miss; the replacement starts without the
    // old entries.
    if (it != _timers.end() && it->second) return it->second.Get();
    auto* timer = Object().AddComponent<Timer>();
    timer->timerName = timerName;
    // Assignment, unlike emplace, also overwrites a dead reference left under the same name.
    _timers[timerName] = timer;
    return timer;
}

std::shared_ptr<TimerInfo> TimerManager::Interval(float seconds, IntervalCallback onInterval, int count,
                                                  const std::string& timerName) {
    return Interval(seconds, 0.0f, std::move(onInterval), count, timerName);
}

std::shared_ptr<TimerInfo> TimerManager::Interval(float seconds, float delay, IntervalCallback onInterval, int count,
                                                  const std::string& timerName) {
    return GetOrCreateTimer(timerName)->Schedule(TimerInfo::ForInterval(seconds, delay, count, std::move(onInterval)));
}

std::shared_ptr<TimerInfo> TimerManager::Interval(Engine::TimeSpan interval, IntervalCallback onInterval, int count,
                                                  const std::string& timerName) {
    return Interval(Seconds(interval), 0.0f, std::move(onInterval), count, timerName);
}

std::shared_ptr<TimerInfo> TimerManager::Interval(Engine::TimeSpan interval, Engine::TimeSpan delay,
                                                  IntervalCallback onInterval, int count, const std::string& timerName) {
    return Interval(Seconds(interval), Seconds(delay), std::move(onInterval), count, timerName);
}

std::shared_ptr<TimerInfo> TimerManager::IntervalFrame(float delay, FrameCallback onInterval, int count,
                                                       const std::string& timerName) {
    // The frame that passes the delay only ends the delay; onInterval is first called in the next
    // one.
    return GetOrCreateTimer(timerName)->Schedule(TimerInfo::ForFrames(delay, count, std::move(onInterval)));
}

std::shared_ptr<TimerInfo> TimerManager::IntervalFrame(Engine::TimeSpan delay, FrameCallback onInterval, int count,
                                                       const std::string& timerName) {
    return IntervalFrame(Seconds(delay), std::move(onInterval), count, timerName);
}

std::shared_ptr<TimerInfo> TimerManager::Delay(float seconds, std::function<void()> onDelay,
                                               const std::string& timerName) {
    IntervalCallback wrapper;
    // An empty onDelay leaves the wrapper empty too, which the entry skips; wrapping it would
    // throw when the delay ends.
    if (onDelay) wrapper = [onDelay = std::move(onDelay)](int) { onDelay(); };
    // The zero count is what finishes the entry as its delay ends. That happens in the delay
    // branch, so seconds must not be negative.
    return GetOrCreateTimer(timerName)->Schedule(TimerInfo::ForInterval(0, seconds, 0, std::move(wrapper)));
}

std::shared_ptr<TimerInfo> TimerManager::Delay(Engine::TimeSpan delay, std::function<void()> onDelay,
                                               const std::string& timerName) {
    return Delay(Seconds(delay), std::move(onDelay), timerName);
}

Engine::Task<void> TimerManager::DelayTask(float seconds, const std::string& timerName) {
    // Scheduling happens in this plain function, not in the coroutine, so the delay runs from the
    // call and not from the first await.
    return WaitFinished(GetOrCreateTimer(timerName)->Schedule(TimerInfo::ForInterval(0, seconds, 0, nullptr)));
}

Engine::Task<void> TimerManager::DelayTask(Engine::TimeSpan delay, const std::string& timerName) {
    return DelayTask(Seconds(delay), timerName);
}

} // namespace OFramework::Timers
