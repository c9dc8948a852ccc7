#pragma once
// Base of the game's plain (non-scene) singletons: created on first use with T's public
// parameterless constructor, under a lock, and kept until the engine ends (the process, in the
// game; each test's engine gets fresh ones).
#include <atomic>
#include <mutex>

#include "framework/core/FrameworkScope.h"

namespace OFramework {

template <class T>
class PlainSingleton {
public:
    static T* Instance() {
        if (T* existing = instance_.load(std::memory_order_acquire)) return existing;
        std::lock_guard lock(lock_);
        if (T* existing = instance_.load(std::memory_order_relaxed)) return existing;
        T* created = new T();
        instance_.store(created, std::memory_order_release);
        FrameworkScope::AtEnd([] {
            std::lock_guard guard(lock_);
            delete instance_.exchange(nullptr);
        });
        return created;
    }

protected:
    PlainSingleton() = default;
    ~PlainSingleton() = default;
    PlainSingleton(const PlainSingleton&) = delete;
    PlainSingleton& operator=(const PlainSingleton&) = delete;

private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::mutex lock_;
};

} // namespace OFramework
