#pragma once
// Resuming coroutines safely. While any coroutine is being resumed, frames that an owner's end
// asks to destroy are only queued, so no frame is destroyed while it is still on the stack; the
// queue is flushed when the outermost resume returns. Until then a queued task is abandoned:
// nothing resumes it or any task it owns.
#include <coroutine>
#include <type_traits>

namespace Engine::detail {

class PromiseBase;

// A suspended coroutine to resume later, with the promise of the task it belongs to.
struct Suspended {
    std::coroutine_handle<> handle;
    const PromiseBase* promise = nullptr;

    template <class P>
    static Suspended Of(std::coroutine_handle<P> handle) {
        if constexpr (std::is_base_of_v<PromiseBase, P>) return {handle, &handle.promise()};
        else return {handle, nullptr};
    }
    explicit operator bool() const { return static_cast<bool>(handle); }
};

// Resumes the coroutine unless its task, or a task that owns it, has been abandoned.
void Resume(Suspended suspended);
// Destroys a suspended coroutine frame now, or after the running resume returns.
void DestroyWhenSafe(std::coroutine_handle<> handle);

} // namespace Engine::detail
