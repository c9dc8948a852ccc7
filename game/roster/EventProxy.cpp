/*
 * Keeps a list of handlers and calls them in the order they were added; empty handlers are refused
 * on entry, so Proxy can call each without a check.
 */
#include "game/roster/EventProxy.h"

#include <algorithm>

namespace Star {

void EventProxy::AddListener(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
}

void EventProxy::RemoveListener(const Handler& handler) {
    // Removes the first match only: a handler added twice still runs once.
    if (auto it = std::find(handlers_.begin(), handlers_.end(), handler); it != handlers_.end()) handlers_.erase(it);
}

void EventProxy::Proxy(const std::any&, Engine::Node* go) {
    const auto snapshot = handlers_; // a handler may add or remove handlers
    for (const auto& handler : snapshot) handler(go, *this);
}

} // namespace Star
