#pragma once
// Resuming coroutines safely. While any coroutine is being resumed, frames that an owner's end
// asks to destroy are only queued, so no frame is destroyed while it is still on the stack; the
// queue is flushed when the outermost resume returns.
#include <coroutine>

namespace Engine::detail {

void Resume(std::coroutine_handle<> handle);
// Destroys a suspended coroutine frame now, or after the running resume returns.
void DestroyWhenSafe(std::coroutine_handle<> handle);
bool IsResuming();

} // namespace Engine::detail
