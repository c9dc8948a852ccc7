#pragma once
// A handle that ends a subscription, binding or scheduled callback. Ending it twice is harmless;
// destroying the handle ends it too, so keep it, bind it to an owner, or Forget it on purpose.
#include <functional>
#include <memory>
#include <utility>

#include "platform/runtime/Cancellation.h"

namespace Engine {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : dispose_(std::move(dispose)) {}
    Subscription(Subscription&& other) noexcept : dispose_(std::exchange(other.dispose_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            dispose_ = std::exchange(other.dispose_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto dispose = std::exchange(dispose_, nullptr)) dispose();
    }
    bool IsDisposed() const { return !dispose_; }

    // Hands the subscription to an owner: it ends when the owner's token is canceled.
    void AddTo(const CancellationToken& owner) && {
        if (!dispose_) return;
        if (owner.IsCancellationRequested()) {
            Dispose();
            return;
        }
        owner.Register(std::exchange(dispose_, nullptr)).Release();
    }
    // Lets the subscription live as long as its source.
    void Forget() && { dispose_ = nullptr; }

private:
    std::function<void()> dispose_;
};

} // namespace Engine
