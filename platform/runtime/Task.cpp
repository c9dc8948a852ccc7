/*
 * Finishes, forgets and combines coroutines on the frame loop. A coroutine that ends reaches
 * OnFinished, which passes control to the awaiting coroutine, calls a combinator's callback or,
 * for a forgotten task, destroys the frame. The combinators first adopt their tasks, so that
 * IsAbandoned can follow the parent links up to a task whose owner ended.
 */
#include "platform/runtime/Task.h"

#include "platform/runtime/Log.h"

namespace Engine {
namespace detail {

void LogForgottenException(std::exception_ptr exception) {
    if (!exception) return;
    try {
        std::rethrow_exception(exception);
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Unhandled exception in a task: ") + e.what());
    } catch (...) {
        Debug::LogError("Unhandled exception in a task: unknown");
    }
}

std::coroutine_handle<> PromiseBase::OnFinished(std::coroutine_handle<> self) noexcept {
    done = true;
    if (continuation.handle) return IsAbandoned() ? std::noop_coroutine() : continuation.handle;
    if (continuation.callback) {
        continuation.callback(continuation.context);
        return std::noop_coroutine();
    }
    // No one awaits a forgotten task, so it cleans up after itself. The registration goes first,
    // so a later cancel cannot reach the deleted record, and the frame last, since the exception
    // lives in its promise.
    if (auto* record = std::exchange(forgotten, nullptr)) {
        record->registration.Dispose();
        delete record;
        LogForgottenException(exception);
        self.destroy();
    }
    return std::noop_coroutine();
}

bool PromiseBase::IsAbandoned() const noexcept {
    for (const PromiseBase* task = this; task; task = task->parent)
        if (task->abandoned) return true;
    return false;
}

void Forget(std::coroutine_handle<> handle, PromiseBase& promise, const CancellationToken& owner) {
    if (promise.done) {
        LogForgottenException(promise.exception);
        handle.destroy();
        return;
    }
    if (owner.IsCancellationRequested()) {
        // Marked before the destroy, which is only queued while a resume is running; until it
        // happens, Resume refuses the task.
        promise.abandoned = true;
        DestroyWhenSafe(handle);
        return;
    }
    auto* record = new ForgetRecord{handle, {}};
    promise.forgotten = record;
    record->registration = owner.Register([record, &promise] {
        promise.forgotten = nullptr;
        promise.abandoned = true;
        // Copied out because the record is deleted before the frame is destroyed.
        auto h = record->handle;
        record->registration.Release();
        delete record;
        DestroyWhenSafe(h);
    });
}

void DelayAwaiter::Started() {
    frame_ = Loop().FrameCount();
    start_ = Loop().Clock().RealtimeSinceStartup();
}

// Sums of frame steps carry rounding noise; a microsecond of slack keeps 30 frames of 1/60 s
// equal to half a second.
bool DelayAwaiter::Done() {
    constexpr double kSlack = 1e-6;
    if (type_ == DelayType::Realtime) return Loop().Clock().RealtimeSinceStartup() - start_ + kSlack >= seconds_;
    // The starting frame's step is not counted, so even a zero delay in frame time waits for a
    // later frame. Each later call adds a whole step, so Done must run at most once per frame.
    if (Loop().FrameCount() == frame_) return false;
    elapsed_ += type_ == DelayType::DeltaTime ? Loop().DeltaTime() : Loop().UnscaledDeltaTime();
    return elapsed_ + kSlack >= seconds_;
}

} // namespace detail

Task<void> WhenAll(std::vector<Task<void>> list) {
    auto tasks = std::move(list);
    detail::Adopt(co_await detail::ThisPromise{}, tasks);
    std::exception_ptr failure;
    for (auto& task : tasks) {
        try {
            // The tasks have already started, so awaiting them in list order does not run them one
            // after another, and a failure does not cut the wait short.
            co_await task;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

Task<int> WhenAny(std::vector<Task<void>> list) {
    auto tasks = std::move(list);
    detail::Adopt(co_await detail::ThisPromise{}, tasks);
    int winner = co_await detail::WaitAny(tasks);
    // Already finished, so this does not suspend; it rethrows the winner's failure, if any.
    co_await tasks[winner];
    co_return winner;
}

Task<void> WithCancellation(Task<void> task, CancellationToken token) {
    TaskCompletionSource<void> canceled;
    // Through the loop: a cancel may come from an owner that is ending right now.
    auto registration = token.Register([canceled] {
        Runtime::Current().Loop().Post(PlayerLoopTiming::Update, [canceled]() mutable { canceled.TrySetResult(); });
    });
    std::vector<Task<void>> both;
    both.push_back(std::move(task));
    both.push_back(canceled.GetTask());
    // The task is index 0 and the cancel index 1. WaitAny looks from the front, so a task that has
    // already finished wins over a canceled token.
    int winner = co_await WhenAny(std::move(both));
    if (winner == 1) throw OperationCanceledException();
}

} // namespace Engine
