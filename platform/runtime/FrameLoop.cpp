/*
 * Advances the frame clocks and then runs each phase's callbacks, posted actions and waiting
 * coroutines. AddCallback and AddWaiter change the lists without a lock and so belong on the
 * thread that calls Tick, while Post goes through a mutex. Ending a subscription or a wait only
 * marks its shared entry, and the lists are compacted once their entries have been run.
 */
#include "platform/runtime/FrameLoop.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace Engine {
namespace {
// A throwing callback is logged and the frame goes on, as the engine does for scripts.
void Guarded(const std::function<void()>& callback) {
    try {
        if (callback) callback();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in frame callback: ") + e.what());
    } catch (...) {
        Debug::LogError("Exception in frame callback: unknown");
    }
}
} // namespace

// Starting from the current reading makes the first frame's step the time since construction.
FrameLoop::FrameLoop(IClock& clock) : clock_(clock), lastRealtime_(clock.RealtimeSinceStartup()) {}

Subscription FrameLoop::AddCallback(PlayerLoopTiming timing, std::function<void()> callback, int order) {
    auto entry = std::make_shared<CallbackEntry>(CallbackEntry{std::move(callback), order, sequence_++});
    auto& phase = phases_[static_cast<int>(timing)];
    phase.callbacks.push_back(entry);
    phase.needsSort = true;
    // The weak pointer lets a subscription outlive the loop; ending it then does nothing.
    return Subscription([weak = std::weak_ptr<CallbackEntry>(entry)] {
        if (auto e = weak.lock()) {
            e->removed = true;
            e->callback = nullptr; // release captures now, not at the next compaction
        }
    });
}

void FrameLoop::Post(PlayerLoopTiming timing, std::function<void()> action) {
    std::lock_guard lock(postedMutex_);
    phases_[static_cast<int>(timing)].posted.push_back(std::move(action));
}

std::shared_ptr<detail::WaitSlot> FrameLoop::AddWaiter(PlayerLoopTiming timing, IFrameWaiter* waiter,
                                                       detail::Suspended coroutine) {
    auto slot = std::make_shared<detail::WaitSlot>(detail::WaitSlot{waiter, coroutine});
    phases_[static_cast<int>(timing)].waiters.push_back(slot);
    return slot;
}

void FrameLoop::Tick() {
    double now = clock_.RealtimeSinceStartup();
    // A clock that steps backwards counts as no time passing.
    unscaledDeltaTime_ = std::max(0.0, now - lastRealtime_);
    lastRealtime_ = now;
    unscaledTime_ += unscaledDeltaTime_;
    // The cap applies before the scale. With the default cap of 1/3 and a scale of 0.5, a pause of
    // 2 seconds moves game time by about 0.167 and unscaled time by 2.
    deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
    for (int i = 0; i < kPlayerLoopTimingCount; ++i) RunPhase(i);
    currentPhase_ = -1;
}

void FrameLoop::RunPhase(int index) {
    currentPhase_ = index;
    auto& phase = phases_[index];
    if (phase.needsSort) {
        std::stable_sort(phase.callbacks.begin(), phase.callbacks.end(), [](auto& a, auto& b) {
            // The sequence number keeps callbacks of equal order in the order they were added.
            return a->order != b->order ? a->order < b->order : a->sequence < b->sequence;
        });
        phase.needsSort = false;
    }
    RunCallbacks(phase, true);
    RunPosted(index);
    RunWaiters(phase);
    RunCallbacks(phase, false);
    std::erase_if(phase.callbacks, [](auto& e) { return e->removed; });
}

// Callbacks added while the phase runs wait for the next frame; removed ones are skipped.
void FrameLoop::RunCallbacks(Phase& phase, bool systems) {
    // Callbacks may add others and so reallocate the list; the snapshot keeps this loop valid and
    // its entries alive.
    std::vector<std::shared_ptr<CallbackEntry>> snapshot;
    for (auto& e : phase.callbacks)
        if ((e->order < 0) == systems && !e->removed) snapshot.push_back(e);
    for (auto& e : snapshot) {
        // An earlier callback in this same snapshot may have ended this one.
        if (e->removed) continue;
        auto callback = e->callback; // the callback may end its own subscription
        Guarded(callback);
    }
}

void FrameLoop::RunPosted(int index) {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(postedMutex_);
        // The actions are taken under the lock but run outside it, so an action may call Post
        // without deadlocking. What it posts to this phase waits for the next frame.
        actions.swap(phases_[index].posted);
    }
    for (auto& action : actions) Guarded(action);
}

void FrameLoop::RunWaiters(Phase& phase) {
    // Fixed before the loop, so a coroutine that waits again on resuming is not polled until the
    // next run of the phase.
    size_t count = phase.waiters.size();
    for (size_t i = 0; i < count; ++i) {
        auto slot = phase.waiters[i]; // copy: resuming may grow the list
        if (!slot->waiter) continue;
        if (!slot->waiter->Poll()) continue;
        // Cleared before resuming, because the coroutine may destroy the waiter as it runs on. The
        // null also marks the slot for removal below.
        slot->waiter = nullptr;
        detail::Resume(slot->coroutine);
    }
    std::erase_if(phase.waiters, [](auto& s) { return s->waiter == nullptr; });
}

} // namespace Engine
