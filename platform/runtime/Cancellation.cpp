/*
 * Tokens share one CancelState, while a registration holds it weakly with its id, so disposing one
 * after the state is gone does nothing.
 */
#include "platform/runtime/Cancellation.h"

namespace Engine {

void detail::CancelState::Cancel() {
    if (canceled) return;
    // Set before the callbacks run: a nested Cancel returns, and a callback registered meanwhile
    // runs at once.
    canceled = true;
    // One at a time from the newest, so a callback may dispose registrations not yet run.
    while (!callbacks.empty()) {
        auto last = std::prev(callbacks.end());
        auto callback = std::move(last->second);
        // Erased before the call, so a callback disposing its own registration finds nothing to
        // erase.
        callbacks.erase(last);
        if (callback) callback();
    }
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // Ends the registration held so far before taking over the other.
        Dispose();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.state_.reset();
    }
    return *this;
}

void CancellationRegistration::Dispose() {
    if (auto state = state_.lock()) state->callbacks.erase(id_);
    state_.reset();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return {};
    if (state_->canceled) {
        if (callback) callback();
        return {};
    }
    auto id = state_->nextId++;
    state_->callbacks.emplace(id, std::move(callback));
    return CancellationRegistration(state_, id);
}

} // namespace Engine
