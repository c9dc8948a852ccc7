#pragma once
// Cancellation tokens and lifetimes. A lifetime is the owner token of an object: everything bound
// to it (tasks, subscriptions, tweens, timers, click bindings) ends when the object ends.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace Engine {

class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

namespace detail {
struct CancelState {
    bool canceled = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    void Cancel();
};
} // namespace detail

// Undoes one Register; disposing it after the token was canceled does nothing.
class [[nodiscard]] CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    void Dispose();
    // Keeps the callback registered for as long as the token lives.
    void Release() { state_.reset(); }

private:
    std::weak_ptr<detail::CancelState> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}

    static CancellationToken None() { return {}; }
    bool CanBeCanceled() const { return state_ != nullptr; }
    bool IsCancellationRequested() const { return state_ && state_->canceled; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceledException();
    }
    // Runs `callback` when the token is canceled, at once when it already is. Callbacks run
    // last-registered first, like destructors.
    CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::CancelState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;
    CancellationTokenSource(CancellationTokenSource&&) noexcept = default;
    CancellationTokenSource& operator=(CancellationTokenSource&&) noexcept = default;

    CancellationToken Token() const { return CancellationToken(state_); }
    void Cancel() {
        if (state_) state_->Cancel();
    }
    bool IsCancellationRequested() const { return state_ && state_->canceled; }

private:
    std::shared_ptr<detail::CancelState> state_;
};

// An owner's lifetime: canceled when the owner ends (or earlier, by Terminate).
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { source_.Cancel(); }

    CancellationToken Token() const { return source_.Token(); }
    operator CancellationToken() const { return source_.Token(); }
    void Terminate() { source_.Cancel(); }
    bool IsTerminated() const { return source_.IsCancellationRequested(); }

private:
    CancellationTokenSource source_;
};

} // namespace Engine
