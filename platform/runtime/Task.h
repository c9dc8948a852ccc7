#pragma once
// Awaitable tasks on the frame loop.
//
// A Task<T> is a C++20 coroutine that starts running at once and resumes on the main thread.
// The Task object owns the coroutine: destroying a Task whose coroutine is still suspended
// destroys the coroutine without resuming it, and with it every task it was awaiting. Work that
// should run on its own is handed over with Forget(owner): it then ends when it finishes or when
// the owner's token is canceled, whichever comes first, and an exception it ends with is logged.
// Each task knows the task that owns it (the one awaiting it, or the combinator holding it), so
// a task whose owner ended is never resumed again, whatever it or its own tasks wait for.
//
// Awaiting a task that has already finished does not suspend, so a long loop of awaits that
// finish at once does not grow the stack.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/Cancellation.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Resume.h"
#include "platform/runtime/Runtime.h"

namespace Engine {

template <class T = void>
class Task;

namespace detail {

// Logs the exception a forgotten task ended with (cancellation is not an error).
void LogForgottenException(std::exception_ptr exception);

// Who is told when a task's coroutine finishes: an awaiting coroutine, or a callback.
struct Continuation {
    std::coroutine_handle<> handle;
    void (*callback)(void* context) = nullptr;
    void* context = nullptr;
};

struct ForgetRecord;

class PromiseBase {
public:
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            return self.promise().OnFinished(self);
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    std::coroutine_handle<> OnFinished(std::coroutine_handle<> self) noexcept;
    // Whether this task or one that owns it was abandoned by its owner's end.
    bool IsAbandoned() const noexcept;

    bool done = false;
    // Set on a forgotten task whose owner ended while it could not be destroyed yet.
    bool abandoned = false;
    std::exception_ptr exception;
    Continuation continuation;
    const PromiseBase* parent = nullptr;
    ForgetRecord* forgotten = nullptr;
};

struct ForgetRecord {
    std::coroutine_handle<> handle;
    CancellationRegistration registration;
};

// Hands a suspended coroutine to an owner token (see Task::Forget).
void Forget(std::coroutine_handle<> handle, PromiseBase& promise, const CancellationToken& owner);

template <class T>
class Promise : public PromiseBase {
public:
    Task<T> get_return_object() noexcept;
    template <class U>
        requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) {
        value_.emplace(std::forward<U>(value));
    }
    T Take() {
        if (exception) std::rethrow_exception(exception);
        return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void Take() {
        if (exception) std::rethrow_exception(exception);
    }
};

} // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;
    using ValueType = T;

    Task() = default;
    explicit Task(Handle handle) : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsCompleted() const { return handle_ && handle_.promise().done; }
    bool IsFaulted() const { return IsCompleted() && handle_.promise().exception; }

    // The result of a finished task (rethrows its exception). For tests and synchronous bridges.
    T Result() {
        if (!IsCompleted()) throw std::logic_error("Task.Result of a task that has not finished");
        return handle_.promise().Take();
    }

    // Lets the task run on its own until it finishes or `owner` is canceled.
    void Forget(const CancellationToken& owner) && {
        if (!handle_) return;
        auto handle = std::exchange(handle_, {});
        detail::Forget(handle, handle.promise(), owner);
    }
    // Lets the task run on its own until it finishes; prefer binding it to an owner.
    void Forget() && { std::move(*this).Forget(CancellationToken::None()); }

    struct Awaiter {
        Handle handle;
        bool await_ready() const noexcept { return !handle || handle.promise().done; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> awaiting) noexcept {
            handle.promise().continuation.handle = awaiting;
            handle.promise().parent = detail::Suspended::Of(awaiting).promise;
        }
        T await_resume() {
            if (!handle) throw std::logic_error("awaiting an empty task");
            return handle.promise().Take();
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

    // The coroutine's promise; for the task combinators.
    promise_type& Promise() const { return handle_.promise(); }

private:
    void Reset() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }

    Handle handle_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace detail

// Ready-made tasks.
inline Task<void> CompletedTask() { co_return; }
template <class T>
Task<std::decay_t<T>> FromResult(T value) {
    co_return std::move(value);
}
template <class T = void>
Task<T> FromException(std::exception_ptr exception) {
    co_await CompletedTask();
    std::rethrow_exception(exception);
}

// ---- Frame-loop awaitables ---------------------------------------------------------------

enum class DelayType { DeltaTime, UnscaledDeltaTime, Realtime };

namespace detail {

// Base of the awaitables that park a coroutine on the frame loop until Poll says so. A
// canceled token resumes the coroutine at the next run of the phase with
// OperationCanceledException (never from inside Cancel, where an owner may be ending).
class LoopAwaiter : public IFrameWaiter {
public:
    LoopAwaiter(PlayerLoopTiming timing, CancellationToken token)
        : loop_(Runtime::Current().Loop()), timing_(timing), token_(std::move(token)) {}
    LoopAwaiter(const LoopAwaiter&) = delete;
    LoopAwaiter& operator=(const LoopAwaiter&) = delete;
    ~LoopAwaiter() override {
        if (slot_) slot_->waiter = nullptr;
    }

    bool await_ready() {
        if (token_.IsCancellationRequested()) return canceled_ = true;
        return ReadyAtOnce();
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Started();
        slot_ = loop_.AddWaiter(timing_, this, Suspended::Of(handle));
        if (token_.CanBeCanceled()) registration_ = token_.Register([this] { canceled_ = true; });
    }
    void await_resume() {
        registration_.Dispose();
        slot_.reset();
        if (canceled_) throw OperationCanceledException();
    }
    bool Poll() final { return canceled_ || Done(); }

protected:
    virtual bool ReadyAtOnce() { return false; }
    virtual void Started() {}
    virtual bool Done() = 0;
    FrameLoop& Loop() const { return loop_; }

private:
    FrameLoop& loop_;
    PlayerLoopTiming timing_;
    CancellationToken token_;
    std::shared_ptr<WaitSlot> slot_;
    CancellationRegistration registration_;
    bool canceled_ = false;
};

class YieldAwaiter final : public LoopAwaiter {
public:
    using LoopAwaiter::LoopAwaiter;

private:
    bool Done() override { return true; }
};

class NextFrameAwaiter final : public LoopAwaiter {
public:
    using LoopAwaiter::LoopAwaiter;

private:
    void Started() override { frame_ = Loop().FrameCount(); }
    bool Done() override { return Loop().FrameCount() > frame_; }
    std::int64_t frame_ = 0;
};

class DelayFrameAwaiter final : public LoopAwaiter {
public:
    DelayFrameAwaiter(int frames, PlayerLoopTiming timing, CancellationToken token)
        : LoopAwaiter(timing, std::move(token)), frames_(frames) {}

private:
    bool ReadyAtOnce() override { return frames_ <= 0; }
    void Started() override { frame_ = Loop().FrameCount(); }
    bool Done() override { return Loop().FrameCount() - frame_ >= frames_; }
    int frames_;
    std::int64_t frame_ = 0;
};

class DelayAwaiter final : public LoopAwaiter {
public:
    DelayAwaiter(double seconds, DelayType type, PlayerLoopTiming timing, CancellationToken token)
        : LoopAwaiter(timing, std::move(token)), seconds_(seconds), type_(type) {}

private:
    void Started() override;
    bool Done() override;
    double seconds_;
    DelayType type_;
    double start_ = 0;
    double elapsed_ = 0;
    std::int64_t frame_ = 0;
};

class WaitUntilAwaiter final : public LoopAwaiter {
public:
    WaitUntilAwaiter(std::function<bool()> predicate, PlayerLoopTiming timing, CancellationToken token)
        : LoopAwaiter(timing, std::move(token)), predicate_(std::move(predicate)) {}

private:
    bool ReadyAtOnce() override { return predicate_(); }
    bool Done() override { return predicate_(); }
    std::function<bool()> predicate_;
};

} // namespace detail

// The next run of `timing`: later in this frame if that phase has not run yet.
inline detail::YieldAwaiter Yield(PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                  CancellationToken token = {}) {
    return detail::YieldAwaiter(timing, std::move(token));
}
// The run of `timing` in a later frame.
inline detail::NextFrameAwaiter NextFrame(PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                          CancellationToken token = {}) {
    return detail::NextFrameAwaiter(timing, std::move(token));
}
// `frames` frames later (0 does not wait).
inline detail::DelayFrameAwaiter DelayFrame(int frames, PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                            CancellationToken token = {}) {
    return detail::DelayFrameAwaiter(frames, timing, std::move(token));
}
// At the first run of `timing` once `seconds` have passed: game time (scaled, as the frames
// see it), unscaled frame time, or the real-time clock.
inline detail::DelayAwaiter Delay(double seconds, DelayType type = DelayType::DeltaTime,
                                  PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                  CancellationToken token = {}) {
    return detail::DelayAwaiter(seconds, type, timing, std::move(token));
}
inline detail::DelayAwaiter Delay(double seconds, CancellationToken token) {
    return Delay(seconds, DelayType::DeltaTime, PlayerLoopTiming::Update, std::move(token));
}
// As soon as `predicate` answers true: at once, or at a run of `timing` (checked once per frame).
inline detail::WaitUntilAwaiter WaitUntil(std::function<bool()> predicate,
                                          PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                          CancellationToken token = {}) {
    return detail::WaitUntilAwaiter(std::move(predicate), timing, std::move(token));
}
inline detail::WaitUntilAwaiter WaitWhile(std::function<bool()> predicate,
                                          PlayerLoopTiming timing = PlayerLoopTiming::Update,
                                          CancellationToken token = {}) {
    return WaitUntil([p = std::move(predicate)] { return !p(); }, timing, std::move(token));
}

// ---- Completion sources --------------------------------------------------------------------

// A task finished by hand: callbacks, native messages and HTTP completions end waits with it.
// Awaiting coroutines resume inside TrySetResult, on the thread that calls it (the main thread).
template <class T = void>
class TaskCompletionSource {
    struct State {
        bool done = false;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr exception;
        std::vector<detail::Suspended> waiters;
    };

public:
    TaskCompletionSource() : state_(std::make_shared<State>()) {}

    bool IsCompleted() const { return state_->done; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (state_->done) return false;
        state_->value.emplace(std::move(value));
        Finish();
        return true;
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        if (state_->done) return false;
        Finish();
        return true;
    }
    bool TrySetException(std::exception_ptr exception) {
        if (state_->done) return false;
        state_->exception = std::move(exception);
        Finish();
        return true;
    }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(OperationCanceledException())); }

    struct Awaiter {
        std::shared_ptr<State> state;
        std::coroutine_handle<> handle;
        bool await_ready() const noexcept { return state->done; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) {
            handle = h;
            state->waiters.push_back(detail::Suspended::Of(h));
        }
        T await_resume() {
            handle = {};
            if (state->exception) std::rethrow_exception(state->exception);
            if constexpr (!std::is_void_v<T>) return *state->value;
        }
        Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
        Awaiter(const Awaiter&) = delete;
        ~Awaiter() {
            if (handle) std::erase_if(state->waiters, [this](const auto& w) { return w.handle == handle; });
        }
    };
    Awaiter operator co_await() const { return Awaiter(state_); }

    // A task that finishes with this source. Any number of tasks may wait on one source.
    Task<T> GetTask() const { co_return co_await Awaiter(state_); }

private:
    // One waiter at a time: a resumed coroutine may destroy others, which then leave the list.
    void Finish() {
        state_->done = true;
        auto state = state_;
        while (!state->waiters.empty()) {
            auto waiter = state->waiters.front();
            state->waiters.erase(state->waiters.begin());
            detail::Resume(waiter);
        }
    }

    std::shared_ptr<State> state_;
};

// ---- Combinators ---------------------------------------------------------------------------

namespace detail {
// The running task's own promise; the task goes on at once.
struct ThisPromise {
    const PromiseBase* promise = nullptr;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        promise = &h.promise();
        return false;
    }
    const PromiseBase* await_resume() const noexcept { return promise; }
};

// Makes `owner` the task that owns `tasks`, so they are abandoned with it. A combinator keeps
// its tasks in a local: locals end before the promise they name as their owner.
template <class T>
void Adopt(const PromiseBase* owner, std::vector<Task<T>>& tasks) {
    for (auto& task : tasks)
        if (task.IsValid()) task.Promise().parent = owner;
}
} // namespace detail

// Finishes when every task has; the first failure (in list order) is rethrown after all ended.
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> list) {
    auto tasks = std::move(list);
    detail::Adopt(co_await detail::ThisPromise{}, tasks);
    std::exception_ptr failure;
    std::vector<std::optional<T>> results(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        try {
            results[i].emplace(co_await tasks[i]);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    std::vector<T> out;
    out.reserve(results.size());
    for (auto& r : results) out.push_back(std::move(*r));
    co_return out;
}

template <class... Tasks>
    requires(sizeof...(Tasks) > 1)
Task<void> WhenAll(Tasks... tasks) {
    std::vector<Task<void>> list;
    (list.push_back(std::move(tasks)), ...);
    co_await WhenAll(std::move(list));
}

namespace detail {
// Waits for the first of several tasks to finish; the others are destroyed with it.
struct WhenAnyState {
    Suspended waiter;
    int winner = -1;
};
struct WhenAnyLink {
    WhenAnyState* state;
    int index;
    static void OnDone(void* context) {
        auto* link = static_cast<WhenAnyLink*>(context);
        if (link->state->winner >= 0) return;
        link->state->winner = link->index;
        if (link->state->waiter) detail::Resume(std::exchange(link->state->waiter, {}));
    }
};
struct WhenAnyAwaiter {
    WhenAnyState& state;
    bool await_ready() const noexcept { return state.winner >= 0; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        state.waiter = Suspended::Of(h);
    }
    int await_resume() const noexcept { return state.winner; }
};

// Takes the tasks' continuations back when the wait ends, also when it is destroyed first: the
// links live in this frame, the tasks in the caller's.
template <class T>
struct WhenAnyUnlink {
    std::vector<Task<T>>& tasks;
    ~WhenAnyUnlink() {
        for (auto& task : tasks)
            if (task.IsValid() && !task.IsCompleted()) task.Promise().continuation = {};
    }
};

template <class T>
Task<int> WaitAny(std::vector<Task<T>>& tasks) {
    WhenAnyState state;
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].IsCompleted()) co_return static_cast<int>(i);
    std::vector<WhenAnyLink> links;
    links.reserve(tasks.size());
    WhenAnyUnlink<T> unlink{tasks};
    for (size_t i = 0; i < tasks.size(); ++i) {
        links.push_back({&state, static_cast<int>(i)});
        tasks[i].Promise().continuation = Continuation{{}, &WhenAnyLink::OnDone, &links.back()};
    }
    co_return co_await WhenAnyAwaiter{state};
}
} // namespace detail

// Finishes with the index of the first task to finish (rethrowing its failure); the tasks
// still running are destroyed with the returned task. An empty list never finishes.
Task<int> WhenAny(std::vector<Task<void>> tasks);

template <class T>
struct WhenAnyResult {
    int index;
    T result;
};

template <class T>
    requires(!std::is_void_v<T>)
Task<WhenAnyResult<T>> WhenAny(std::vector<Task<T>> list) {
    auto tasks = std::move(list);
    detail::Adopt(co_await detail::ThisPromise{}, tasks);
    int winner = co_await detail::WaitAny(tasks);
    co_return WhenAnyResult<T>{winner, co_await tasks[winner]};
}

template <class... Tasks>
    requires(sizeof...(Tasks) > 1)
Task<int> WhenAny(Tasks... tasks) {
    std::vector<Task<void>> list;
    (list.push_back(std::move(tasks)), ...);
    co_return co_await WhenAny(std::move(list));
}

// Runs `task` unless `token` is canceled first, which throws OperationCanceledException.
Task<void> WithCancellation(Task<void> task, CancellationToken token);

} // namespace Engine
