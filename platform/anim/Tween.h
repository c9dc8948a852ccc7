#pragma once
// Tweens: a value driven from where it is to an end value over a duration, and sequences of
// tweens, intervals and callbacks on one timeline.
//
// A tween starts on the frame after it is made (or after its delay), reading its start value
// then, so a value set just before making the tween is where it starts from. Its progress is
// clamped to [0, 1] and its last frame sets the end value exactly. In a sequence, a step that
// ends within a frame reaches its end before later steps run, and the rest of the frame's time
// goes on to them, so one long frame never skips an end state.
//
// Every tween has an owner token: when the owner ends, the tween is killed without another
// callback. Handles are cheap copies of one shared tween; a finished tween stays readable
// through its handles.
//
//     Tween::To(owner, getter, setter, 1.f, 0.1f).SetEase(Ease::OutBack);
//     co_await Sequence::Create(owner).Append(a).AppendInterval(1).AppendCallback(f);
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/anim/Ease.h"
#include "platform/anim/Mix.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"

namespace Engine {

enum class LoopType {
    Restart, // each loop plays from the start again
    Yoyo,    // every other loop plays backwards (tweens only; a sequence loops by restarting)
};

namespace detail {

// The shared state of one tween or sequence and its own timeline: delay, then `loops` plays of
// its loop duration. Positions only move forward, except when a looping sequence rewinds its
// steps.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    double delay = 0;
    int loops = 1; // -1 loops forever
    LoopType loopType = LoopType::Restart;
    bool ignoreTimeScale = false;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    TweenCore* parent = nullptr; // the sequence that drives it, if any

    virtual double LoopDuration() const = 0;
    // Delay plus every loop; infinite for endless loops.
    double TotalDuration() const;
    double Elapsed() const { return elapsed_; }
    bool HasStarted() const { return started_; }
    bool IsActive() const { return !completed_ && !killed_; }
    bool IsComplete() const { return completed_; }

    // Moves the tween to `elapsed` seconds of its own timeline, playing everything on the way.
    void SeekForward(double elapsed);
    void Advance(double seconds) { SeekForward(elapsed_ + seconds); }
    // Back to the beginning, showing the start values again (a looping sequence's steps).
    void Rewind();
    // Plays to the end (an endless tween: to the end of its current loop) and completes.
    void Complete();
    // Stops without completing and without another callback.
    void Kill();
    // Kills the tween when `owner` ends; at once when it already has.
    void BindOwner(const CancellationToken& owner);

protected:
    // Reads the start values, once: a looping sequence's steps keep theirs.
    virtual void OnStart() {}
    // Shows the loop between positions `from` and `to`; `fromIncluded` when `from` itself is
    // new (the loop's first frame). `to` < `from` on the backward plays of a yoyo.
    virtual void Render(double from, double to, bool fromIncluded) = 0;
    // Shows the start values again (Rewind).
    virtual void ShowStart() = 0;
    // A new loop begins (a sequence rewinds its steps).
    virtual void OnLoopRestart() {}
    virtual bool CanYoyo() const { return true; }
    // Drops everything the tween holds on to (getters, setters, callbacks, steps).
    virtual void Release();

private:
    friend struct BusyScope;
    void PlayLoops(double from, double to, bool fresh);
    std::int64_t LoopAt(double position) const;
    void Finish();
    void ReleaseWhenIdle();

    double elapsed_ = 0;
    bool started_ = false;  // playing since its last (re)start
    bool captured_ = false; // start values read
    bool completed_ = false;
    bool killed_ = false;
    int busy_ = 0; // calls into this tween's code still on the stack
    bool releasePending_ = false;
    CancellationRegistration ownerRegistration_;
};

enum class Snap { None, Start, End };

// A tween of one value: the ease and the duration of a loop.
class TweenerCoreBase : public TweenCore {
public:
    double duration = 0;
    Ease ease = Ease::Linear;
    float overshoot = kDefaultOvershoot;
    float period = 0;

    double LoopDuration() const override { return duration; }

protected:
    void Render(double from, double to, bool fromIncluded) override;
    void ShowStart() override { Apply(0, Snap::Start); }
    // Sets the value `share` of the way from start to end (or exactly one of them).
    virtual void Apply(float share, Snap snap) = 0;
};

template <class T>
class TweenerCore final : public TweenerCoreBase {
public:
    TweenerCore(std::function<T()> getter, std::function<void(const T&)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(std::move(end)) {}

protected:
    void OnStart() override {
        if (getter_) start_ = getter_();
    }
    void Apply(float share, Snap snap) override {
        if (!setter_) return;
        if (snap == Snap::End)
            setter_(end_);
        else if (snap == Snap::Start)
            setter_(start_);
        else
            setter_(Mix(start_, end_, share));
    }
    void Release() override {
        getter_ = nullptr;
        setter_ = nullptr;
        TweenCore::Release();
    }

private:
    std::function<T()> getter_;
    std::function<void(const T&)> setter_;
    T start_{};
    T end_;
};

class SequenceCore final : public TweenCore {
public:
    double LoopDuration() const override { return duration_; }

    // False (and logged) when the step cannot join this sequence.
    bool AddTween(double at, const std::shared_ptr<TweenCore>& step);
    void AddCallback(double at, std::function<void()> callback);
    void Extend(double seconds) { duration_ += seconds; }
    double End() const { return duration_; }
    double LastTweenStart() const { return lastTweenStart_; }
    bool CanChange() const;

protected:
    void Render(double from, double to, bool fromIncluded) override;
    void ShowStart() override;
    void OnLoopRestart() override { ShowStart(); }
    bool CanYoyo() const override { return false; }
    void Release() override;

private:
    struct Step {
        double at;
        std::shared_ptr<TweenCore> tween; // or
        std::function<void()> callback;
    };
    void Place(Step step);

    std::vector<Step> steps_; // by start time, then in the order they were added
    double duration_ = 0;
    double lastTweenStart_ = 0;
};

// Resumes when the tween ends: normally when it completed, with OperationCanceledException
// when it was killed first.
class TweenAwaiter final : public LoopAwaiter {
public:
    TweenAwaiter(std::shared_ptr<TweenCore> core, CancellationToken token)
        : LoopAwaiter(PlayerLoopTiming::Update, std::move(token)), core_(std::move(core)) {}
    void await_resume() {
        LoopAwaiter::await_resume();
        if (core_ && !core_->IsComplete()) throw OperationCanceledException();
    }

private:
    bool ReadyAtOnce() override { return Done(); }
    bool Done() override { return !core_ || !core_->IsActive(); }
    std::shared_ptr<TweenCore> core_;
};

} // namespace detail

class Tweener;

// A handle to any tween or sequence: control, state, and waiting for it.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // A tween of the value behind `getter`/`setter` to `end` over `duration` seconds, bound to
    // `owner` and run by the engine's tween manager.
    template <class T>
    static Tweener To(const CancellationToken& owner, std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(const T&)>> setter, T end, float duration);

    bool IsValid() const { return core_ != nullptr; }
    // Waiting, playing or looping: not yet completed or killed.
    bool IsActive() const { return core_ && core_->IsActive(); }
    bool IsComplete() const { return core_ && core_->IsComplete(); }
    // Seconds of one loop, or of the whole tween with its delay and loops (infinite for endless).
    float Duration(bool includeLoops = true) const;
    float Elapsed() const { return core_ ? static_cast<float>(core_->Elapsed()) : 0.f; }

    // Stops the tween. With `complete`, it first jumps to its end and runs its OnComplete.
    void Kill(bool complete = false) const;

    detail::TweenAwaiter operator co_await() const { return detail::TweenAwaiter(core_, {}); }
    // A task that finishes when the tween completes and throws OperationCanceledException when
    // it is killed first, or when `token` is canceled while waiting.
    Task<void> ToTask(CancellationToken token = {}) const;

    const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// The settings every tween and sequence shares; each returns the handle for chaining. Set them
// before the tween starts.
template <class Self>
class TweenSettings : public Tween {
public:
    TweenSettings() = default;
    explicit TweenSettings(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    Self& SetDelay(float seconds) {
        if (core_) core_->delay = seconds > 0 ? seconds : 0;
        return Me();
    }
    // `loops` plays (-1: forever).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        if (core_) {
            core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            core_->loopType = type;
        }
        return Me();
    }
    // Counts unscaled frame time instead of game time.
    Self& SetIgnoreTimeScale(bool ignore = true) {
        if (core_) core_->ignoreTimeScale = ignore;
        return Me();
    }
    // Runs after every frame in which the tween moved.
    Self& OnUpdate(std::function<void()> callback) {
        if (core_) core_->onUpdate = std::move(callback);
        return Me();
    }
    Self& OnComplete(std::function<void()> callback) {
        if (core_) core_->onComplete = std::move(callback);
        return Me();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class Tweener final : public TweenSettings<Tweener> {
public:
    Tweener() = default;
    explicit Tweener(std::shared_ptr<detail::TweenCore> core) : TweenSettings(std::move(core)) {}

    // `overshoot` shapes the back curves, `period` the elastic ones (see Evaluate).
    Tweener& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0);
};

class Sequence final : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : TweenSettings(std::move(core)) {}

    static Sequence Create(const CancellationToken& owner);

    // Steps are added before the sequence starts. A step tween must be new (not started and
    // not in another sequence); from then on the sequence drives it.
    Sequence& Append(const Tween& step);
    // At the same time as the tween added last.
    Sequence& Join(const Tween& step);
    Sequence& Insert(float at, const Tween& step);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

private:
    detail::SequenceCore* Timeline() const;
};

namespace detail {
// Hands a new root tween to the running engine's tween manager.
void StartTween(const std::shared_ptr<TweenCore>& core, const CancellationToken& owner);
} // namespace detail

template <class T>
Tweener Tween::To(const CancellationToken& owner, std::type_identity_t<std::function<T()>> getter,
                  std::type_identity_t<std::function<void(const T&)>> setter, T end, float duration) {
    auto core = std::make_shared<detail::TweenerCore<T>>(std::move(getter), std::move(setter), std::move(end));
    core->duration = duration > 0 && std::isfinite(duration) ? duration : 0;
    detail::StartTween(core, owner);
    return Tweener(core);
}

} // namespace Engine
