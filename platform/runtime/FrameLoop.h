#pragma once
// The main-thread frame loop. Each frame runs five phases in order:
//   Initialization  platform events (input, pause and resume notices)
//   EarlyUpdate     Start of components enabled since the last frame
//   Update          per-frame callbacks and coroutine continuations
//   LateUpdate      late callbacks
//   PostLateUpdate  deferred destroys, then layout and render hooks
// Within a phase, callbacks with a negative order run first (engine systems), then actions
// posted to the phase and waiting coroutines, then the other callbacks by order.
#include <array>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Resume.h"
#include "platform/runtime/Subscription.h"

namespace Engine {

enum class PlayerLoopTiming { Initialization = 0, EarlyUpdate, Update, LateUpdate, PostLateUpdate };
inline constexpr int kPlayerLoopTimingCount = 5;

// Orders of the engine's own per-phase systems.
namespace LoopOrder {
inline constexpr int Input = -300;
inline constexpr int ComponentStart = -200;
inline constexpr int DeferredDestroy = -100;
inline constexpr int Default = 0;
inline constexpr int Layout = 100;
inline constexpr int Render = 200;
} // namespace LoopOrder

// Something a suspended coroutine waits for; polled once per run of its phase.
class IFrameWaiter {
public:
    virtual ~IFrameWaiter() = default;
    // True when the coroutine should resume now.
    virtual bool Poll() = 0;
};

namespace detail {
struct WaitSlot {
    IFrameWaiter* waiter = nullptr; // null once resumed or abandoned
    Suspended coroutine;
};
} // namespace detail

class FrameLoop {
public:
    explicit FrameLoop(IClock& clock);
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // A callback run every frame in its phase until the subscription ends.
    Subscription AddCallback(PlayerLoopTiming timing, std::function<void()> callback,
                             int order = LoopOrder::Default);
    // An action run once at the next run of the phase. Safe to call from any thread.
    void Post(PlayerLoopTiming timing, std::function<void()> action);
    // Parks a coroutine until `waiter` says so. The waiter clears the slot's waiter when it
    // is destroyed first, which drops the wait.
    std::shared_ptr<detail::WaitSlot> AddWaiter(PlayerLoopTiming timing, IFrameWaiter* waiter,
                                                detail::Suspended coroutine);

    // Runs one frame: reads the clock, then every phase.
    void Tick();

    // Frame clock, as of the current frame.
    double Time() const { return time_; }
    double DeltaTime() const { return deltaTime_; }
    double UnscaledTime() const { return unscaledTime_; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::int64_t FrameCount() const { return frameCount_; }
    double TimeScale() const { return timeScale_; }
    void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // The longest step scaled game time takes in one frame (a long pause is not game time).
    double MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(double seconds) { maximumDeltaTime_ = seconds; }
    // The phase currently running, or -1 between frames.
    int CurrentPhase() const { return currentPhase_; }
    IClock& Clock() const { return clock_; }

private:
    struct CallbackEntry {
        std::function<void()> callback;
        int order;
        std::uint64_t sequence;
        bool removed = false;
    };
    struct Phase {
        std::vector<std::shared_ptr<CallbackEntry>> callbacks;
        bool needsSort = false;
        std::vector<std::shared_ptr<detail::WaitSlot>> waiters;
        std::vector<std::function<void()>> posted;
    };

    void RunPhase(int index);
    void RunCallbacks(Phase& phase, bool systems);
    void RunWaiters(Phase& phase);
    void RunPosted(int index);

    IClock& clock_;
    std::array<Phase, kPlayerLoopTimingCount> phases_;
    std::mutex postedMutex_;
    std::uint64_t sequence_ = 0;
    double lastRealtime_;
    double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0;
    double timeScale_ = 1, maximumDeltaTime_ = 1.0 / 3.0;
    std::int64_t frameCount_ = 0;
    int currentPhase_ = -1;
};

} // namespace Engine
