/*
 * Moves tweens and sequences along their own timelines and writes the resulting values through
 * setters. SeekForward carries the flow: it waits out the delay, reads the start values, plays the
 * crossed loops through Render, then runs onUpdate and, at the end, onComplete. A sequence's
 * Render calls SeekForward on its steps, so nested timelines take the same path. Callbacks,
 * getters and setters may kill the tween that runs them, so IsActive is checked again after such
 * calls, and BusyScope holds back the release until the stack unwinds. The handles at the end
 * forward to the shared core.
 */
#include "platform/anim/Tween.h"

#include <algorithm>

#include "platform/anim/TweenManager.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace detail {
namespace {
// Sums of frame steps carry rounding noise; a microsecond of slack lets 30 frames of 1/60 s
// finish a half-second tween.
constexpr double kSlack = 1e-6;
} // namespace

// While a tween's code is on the stack, a kill only marks it; what it holds is dropped when
// the outermost call returns, so no setter or callback is destroyed while it runs.
struct BusyScope {
    explicit BusyScope(TweenCore& core) : core(core) { ++core.busy_; }
    ~BusyScope() {
        if (--core.busy_ == 0 && core.releasePending_) {
            core.releasePending_ = false;
            core.Release();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    TweenCore& core;
};

double TweenCore::TotalDuration() const {
    double loop = LoopDuration();
    // Endless loops of zero length would never advance, so they count as one play and end after
    // the delay. Otherwise delay 0.5 with 3 loops of 2 gives 6.5.
    if (loops < 0 && loop > 0) return std::numeric_limits<double>::infinity();
    return delay + loop * (loops < 0 ? 1 : loops);
}

void TweenCore::SeekForward(double target) {
    if (!IsActive()) return;
    BusyScope busy(*this);
    const double total = TotalDuration();
    if (target + kSlack >= total) target = total;
    // Once started, a tween ignores a target it has already reached. Before that, a target of 0
    // must pass so that the first frame gets shown.
    if (started_ && target <= elapsed_) return;
    const double previous = elapsed_;
    elapsed_ = std::max(elapsed_, target);
    if (target + kSlack < delay) return;

    const bool fresh = !started_;
    if (fresh) {
        started_ = true;
        // Rewind clears started_ but not captured_, so a replayed step keeps its first start value
        // instead of reading one that the last loop changed.
        if (!captured_) {
            captured_ = true;
            OnStart();
            if (!IsActive()) return;
        }
    }
    // Play positions exclude the delay: with delay 0.5, a first step from 0.4 to 0.7 plays 0 to
    // 0.2.
    PlayLoops(fresh ? 0 : std::max(0.0, previous - delay), std::max(0.0, target - delay), fresh);
    if (!IsActive()) return;
    if (onUpdate) {
        auto callback = onUpdate; // it may replace itself
        callback();
        if (!IsActive()) return;
    }
    if (target >= total) Finish();
}

// The loop a play position lies in; a position on a loop's end belongs to that loop.
std::int64_t TweenCore::LoopAt(double position) const {
    double loop = LoopDuration();
    if (position <= 0 || loop <= 0) return 0;
    // With a loop of 2, position 2 gives loop 0 and 2.1 gives loop 1.
    return static_cast<std::int64_t>(std::ceil(position / loop)) - 1;
}

// Splits a step at loop borders: with a loop of 1, going from 0.8 to 2.3 renders 0.8 to 1, then 0
// to 1, then 0 to 0.3.
void TweenCore::PlayLoops(double from, double to, bool fresh) {
    const double loop = LoopDuration();
    if (loop <= 0) {
        Render(0, 0, fresh);
        return;
    }
    const std::int64_t first = LoopAt(from);
    std::int64_t last = LoopAt(to);
    // Rounding in the division could otherwise land one loop past the last.
    if (loops >= 0) last = std::min<std::int64_t>(last, loops - 1);
    for (std::int64_t k = first;;) {
        double a = k == first ? std::clamp(from - k * loop, 0.0, loop) : 0;
        double b = k == last ? std::clamp(to - k * loop, 0.0, loop) : loop;
        bool loopStart = k != first || fresh;
        if (k != first) {
            OnLoopRestart();
            if (!IsActive()) return;
        }
        // If the previous step stopped exactly on a loop's end, that loop has nothing left to show
        // and is passed over.
        if (loopStart || b > a) {
            // Odd loops are mirrored: with a loop of 2, 0.5 to 1 renders as 1.5 to 1.
            bool backward = loopType == LoopType::Yoyo && CanYoyo() && k % 2 == 1;
            Render(backward ? loop - a : a, backward ? loop - b : b, loopStart);
            if (!IsActive()) return;
        }
        if (k >= last) break;
        // An endless tween that crossed many loops in one step plays the loop it lands in.
        k = loops < 0 && last > k + 1 ? last : k + 1;
    }
}

void TweenCore::Rewind() {
    if (killed_) return;
    BusyScope busy(*this);
    const bool wasStarted = started_;
    elapsed_ = 0;
    started_ = false;
    completed_ = false;
    // A step that was never reached has not read its start value, and showing it would write a
    // default one.
    if (wasStarted) ShowStart();
}

void TweenCore::Complete() {
    if (!IsActive()) return;
    BusyScope busy(*this);
    if (loops >= 0 || LoopDuration() <= 0) {
        SeekForward(TotalDuration());
        return;
    }
    // An endless tween has no total to reach, so it seeks to its loop's end and is finished by
    // hand: without delay, elapsed 3 in loops of 2 seeks to 4.
    SeekForward(delay + static_cast<double>(LoopAt(std::max(0.0, elapsed_ - delay)) + 1) * LoopDuration());
    if (IsActive()) Finish();
}

void TweenCore::Finish() {
    completed_ = true;
    if (onComplete) {
        auto callback = onComplete;
        callback();
    }
    // A step may play again when its sequence loops; a tween on its own is done for good.
    if (!parent) ReleaseWhenIdle();
}

void TweenCore::Kill() {
    if (killed_) return;
    // Set before the release, so loops still on the stack see the tween inactive and stop.
    // completed_ is left alone, so a finished tween still reads as complete.
    killed_ = true;
    ReleaseWhenIdle();
}

void TweenCore::ReleaseWhenIdle() {
    if (busy_ > 0)
        releasePending_ = true;
    else
        Release();
}

void TweenCore::Release() {
    onUpdate = nullptr;
    onComplete = nullptr;
    ownerRegistration_.Dispose();
}

void TweenCore::BindOwner(const CancellationToken& owner) {
    if (owner.IsCancellationRequested()) {
        Kill();
        return;
    }
    if (!owner.CanBeCanceled()) return;
    // The weak pointer keeps the owner's registration from holding the tween alive.
    ownerRegistration_ = owner.Register([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->Kill();
    });
}

void TweenerCoreBase::Render(double, double to, bool) {
    // Only `to` matters, as the value depends on position alone. Duration is tested first, so a
    // tween of zero length shows its end value.
    if (duration <= 0 || to >= duration)
        Apply(1, Snap::End);
    else if (to <= 0)
        Apply(0, Snap::Start);
    else
        Apply(Evaluate(ease, static_cast<float>(to / duration), overshoot, period), Snap::None);
}

bool SequenceCore::CanChange() const {
    if (IsActive() && !HasStarted() && Elapsed() == 0) return true;
    Debug::LogError("Tween: steps can only be added to a sequence before it starts");
    return false;
}

bool SequenceCore::AddTween(double at, const std::shared_ptr<TweenCore>& step) {
    if (!CanChange()) return false;
    bool valid = step && !step->parent && !step->HasStarted() && step->IsActive();
    // Walking up from this sequence stops it from holding itself or a sequence that contains it.
    for (TweenCore* p = this; valid && p; p = p->parent) valid = p != step.get();
    if (!valid) {
        Debug::LogError("Tween: a sequence step must be a new tween that no sequence holds");
        return false;
    }
    // Must come before TotalDuration below, which would be infinite.
    if (step->loops < 0) {
        Debug::LogWarning("Tween: an endless tween plays once in a sequence");
        step->loops = 1;
    }
    step->parent = this;
    lastTweenStart_ = at;
    // The step's length is read once, here, so its delay and loops must be set before it is added.
    duration_ = std::max(duration_, at + step->TotalDuration());
    Place({at, step, {}});
    return true;
}

void SequenceCore::AddCallback(double at, std::function<void()> callback) {
    if (!CanChange()) return;
    duration_ = std::max(duration_, at);
    Place({at, nullptr, std::move(callback)});
}

void SequenceCore::Place(Step step) {
    auto later =
        std::upper_bound(steps_.begin(), steps_.end(), step.at, [](double at, const Step& s) { return at < s.at; });
    // Render stops at the first step later than `to`, so the list must stay sorted.
    steps_.insert(later, std::move(step));
}

// Steps run in time order; each one that ends in this frame gets there before the next starts.
void SequenceCore::Render(double from, double to, bool fromIncluded) {
    for (const Step& step : steps_) {
        if (!IsActive()) return;
        if (step.at > to) break;
        // A tween step remembers its own progress, but a callback does not, so it runs only when
        // its time lies after `from` and up to `to`. One at 1 runs in the step 0.9 to 1, not in 1
        // to 1.1.
        if (step.tween)
            step.tween->SeekForward(to - step.at);
        else if (step.callback && (step.at > from || (fromIncluded && step.at == from)))
            step.callback();
    }
}

// Latest first, so a value that several steps drive shows its earliest start.
void SequenceCore::ShowStart() {
    // If x goes 0 to 1 and then 1 to 3, rewinding the later step sets 1 and the earlier one then
    // sets 0.
    for (auto it = steps_.rbegin(); it != steps_.rend() && IsActive(); ++it)
        if (it->tween) it->tween->Rewind();
}

void SequenceCore::Release() {
    auto steps = std::move(steps_);
    steps_.clear();
    for (auto& step : steps)
        if (step.tween) step.tween->Kill();
    TweenCore::Release();
}

void StartTween(const std::shared_ptr<TweenCore>& core, const CancellationToken& owner) {
    core->BindOwner(owner);
    TweenManager::Current().Add(core);
}

namespace {
// Both parameters are taken by value, so the coroutine keeps the core alive even if the handle
// goes away while it waits.
Task<void> AwaitTween(std::shared_ptr<TweenCore> core, CancellationToken token) {
    co_await TweenAwaiter(std::move(core), std::move(token));
}
} // namespace

} // namespace detail

float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    return static_cast<float>(includeLoops ? core_->TotalDuration() : core_->LoopDuration());
}

void Tween::Kill(bool complete) const {
    auto core = core_; // a callback may destroy this handle
    if (!core) return;
    if (complete) core->Complete();
    core->Kill();
}

Task<void> Tween::ToTask(CancellationToken token) const { return detail::AwaitTween(core_, std::move(token)); }

Tweener& Tweener::SetEase(Ease ease, float overshoot, float period) {
    // The cast is unchecked: a Tweener must hold a TweenerCoreBase.
    if (auto* core = static_cast<detail::TweenerCoreBase*>(core_.get())) {
        core->ease = ease;
        core->overshoot = overshoot;
        core->period = period;
    }
    return *this;
}

Sequence Sequence::Create(const CancellationToken& owner) {
    auto core = std::make_shared<detail::SequenceCore>();
    detail::StartTween(core, owner);
    return Sequence(core);
}

detail::SequenceCore* Sequence::Timeline() const { return static_cast<detail::SequenceCore*>(core_.get()); }

Sequence& Sequence::Append(const Tween& step) {
    if (auto* timeline = Timeline()) timeline->AddTween(timeline->End(), step.Core());
    return *this;
}

Sequence& Sequence::Join(const Tween& step) {
    // Intervals and callbacks do not move this start, so a join after them still lines up with the
    // last added tween, or with 0 when there is none.
    if (auto* timeline = Timeline()) timeline->AddTween(timeline->LastTweenStart(), step.Core());
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& step) {
    if (auto* timeline = Timeline()) timeline->AddTween(std::max(0.f, at), step.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Only the end moves: after a 1 second tween, an interval of 1 puts the next appended step at
    // 2.
    if (auto* timeline = Timeline(); timeline && timeline->CanChange()) timeline->Extend(std::max(0.f, seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* timeline = Timeline()) timeline->AddCallback(timeline->End(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (auto* timeline = Timeline()) timeline->AddCallback(std::max(0.f, at), std::move(callback));
    return *this;
}

} // namespace Engine
