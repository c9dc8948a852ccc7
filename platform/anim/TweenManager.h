#pragma once
// Runs every tween of an engine: once per frame, in the update phase before the coroutines
// resume, so a task awaiting a tween that ended this frame goes on in the same frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/runtime/Subscription.h"

namespace Engine {

class FrameLoop;

// Before coroutine continuations, after the engine's other update systems.
inline constexpr int kTweenUpdateOrder = -50;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The running engine's manager.
    static TweenManager& Current();

    // A tween on its own (not a sequence's step), first moved on the next frame.
    void Add(std::shared_ptr<detail::TweenCore> core);
    // Tweens on their own still waiting or playing.
    std::size_t ActiveCount() const;

private:
    void Tick();

    FrameLoop& loop_;
    // Only appended to while a frame runs; finished entries go after it.
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    Subscription tick_;
};

} // namespace Engine
