#include "platform/anim/TweenManager.h"

#include <exception>
#include <string>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {
namespace {
bool IsDone(const std::shared_ptr<detail::TweenCore>& core) { return core->parent || !core->IsActive(); }
} // namespace

TweenManager::TweenManager()
    : loop_(Runtime::Current().Loop()), tick_(loop_.AddCallback(
                                            PlayerLoopTiming::Update, [this] { Tick(); }, kTweenUpdateOrder)) {}

// The engine is going: every tween stops without another callback.
TweenManager::~TweenManager() {
    tick_.Dispose();
    auto tweens = std::move(tweens_);
    for (auto& core : tweens) core->Kill();
}

TweenManager& TweenManager::Current() { return Runtime::Current().Service<TweenManager>(); }

void TweenManager::Add(std::shared_ptr<detail::TweenCore> core) {
    if (core && core->IsActive()) tweens_.push_back(std::move(core));
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (auto& core : tweens_) count += !IsDone(core);
    return count;
}

// Tweens added by a callback during the frame wait for the next one; killed ones are skipped.
void TweenManager::Tick() {
    const double scaled = loop_.DeltaTime();
    const double unscaled = loop_.UnscaledDeltaTime();
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenCore* core = tweens_[i].get(); // the list may grow, the tween stays
        if (IsDone(tweens_[i])) continue;
        try {
            core->Advance(core->ignoreTimeScale ? unscaled : scaled);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Exception in a tween callback: ") + e.what());
            core->Kill();
        } catch (...) {
            Debug::LogError("Exception in a tween callback: unknown");
            core->Kill();
        }
    }
    std::erase_if(tweens_, IsDone);
}

} // namespace Engine
