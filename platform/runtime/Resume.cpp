#include "platform/runtime/Resume.h"

#include <vector>

#include "platform/runtime/Task.h"

namespace Engine::detail {
namespace {
thread_local int depth = 0;
thread_local std::vector<std::coroutine_handle<>> pendingDestroys;

void FlushDestroys() {
    while (!pendingDestroys.empty()) {
        auto handle = pendingDestroys.back();
        pendingDestroys.pop_back();
        ++depth; // a destroyed frame may end other owners; keep queueing until this one is gone
        handle.destroy();
        --depth;
    }
}
} // namespace

void Resume(Suspended suspended) {
    // An abandoned task is already queued for destruction, which the outermost resume carries out.
    if (suspended.promise && suspended.promise->IsAbandoned()) return;
    ++depth;
    suspended.handle.resume();
    --depth;
    if (depth == 0) FlushDestroys();
}

void DestroyWhenSafe(std::coroutine_handle<> handle) {
    if (depth > 0) {
        pendingDestroys.push_back(handle);
        return;
    }
    ++depth;
    handle.destroy();
    --depth;
    FlushDestroys();
}

} // namespace Engine::detail
