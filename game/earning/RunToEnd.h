#pragma once
// A back-end call whose answer changes the player's cash must be heard to its end even when the
// page that asked for it closes meanwhile: the answer is what sets the balance the game shows.
// RunToEnd runs the call under the page manager's lifetime (the game's) and hands the caller a
// task that ends with it; dropping that task leaves the call running.
#include <exception>
#include <utility>

#include "framework/pages/PageManager.h"
#include "platform/runtime/Task.h"

namespace Star {

namespace detail {
template <class T>
Engine::Task<void> Relay(Engine::Task<T> call, Engine::TaskCompletionSource<T> done) {
    try {
        done.TrySetResult(co_await call);
    } catch (...) {
        done.TrySetException(std::current_exception());
    }
}
} // namespace detail

template <class T>
Engine::Task<T> RunToEnd(Engine::Task<T> call) {
    Engine::TaskCompletionSource<T> done;
    detail::Relay(std::move(call), done).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
    return done.GetTask();
}

} // namespace Star
