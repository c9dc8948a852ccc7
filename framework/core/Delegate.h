#pragma once
// A callback that can be compared, so that it can be registered and later unregistered by value.
// Two delegates are equal when they call the same free function, or the same method on the same
// receiver, or when one is a copy of the other (any other callable: lambdas, std::function).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace OFramework {

template <class Signature>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    Delegate(R (*function)(A...)) : call_(function) {
        if (function) identity_ = Identity::Of(nullptr, function);
    }
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    Delegate(C* receiver, M method)
        : call_([receiver, method](A... args) -> R { return (receiver->*method)(std::forward<A>(args)...); }),
          identity_(Identity::Of(receiver, method)) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_r_v<R, F&, A...>)
    Delegate(F callable) : call_(std::move(callable)), identity_(Identity::Unique()) {}

    R operator()(A... args) const { return call_(std::forward<A>(args)...); }
    explicit operator bool() const { return static_cast<bool>(call_); }
    bool operator==(const Delegate& other) const { return identity_ == other.identity_; }
    // The receiver of a method delegate, else null.
    const void* Target() const { return identity_.receiver; }

private:
    struct Identity {
        const void* receiver = nullptr;
        const std::type_info* type = nullptr; // the function's or method's type; null for unique
        std::array<unsigned char, 2 * sizeof(void*)> bytes{};

        template <class P>
        static Identity Of(const void* receiver, P pointer) {
            static_assert(sizeof(P) <= sizeof(bytes), "unexpected size of a function pointer");
            Identity id;
            id.receiver = receiver;
            id.type = &typeid(P);
            std::memcpy(id.bytes.data(), &pointer, sizeof(P));
            return id;
        }
        static Identity Unique() {
            static std::atomic<std::uint64_t> next{1};
            Identity id;
            std::uint64_t value = next.fetch_add(1, std::memory_order_relaxed);
            std::memcpy(id.bytes.data(), &value, sizeof value);
            return id;
        }
        bool operator==(const Identity& other) const {
            bool sameType = type == other.type || (type && other.type && *type == *other.type);
            return receiver == other.receiver && sameType && bytes == other.bytes;
        }
    };

    std::function<R(A...)> call_;
    Identity identity_;
};

} // namespace OFramework
