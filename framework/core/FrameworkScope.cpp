/*
 * Ends an engine's framework state in two stages: adopted managers go first, then the registered
 * resets. Managers belong to one scope, while the reset list is shared by the process and guarded
 * by its mutex.
 */
#include "framework/core/FrameworkScope.h"

#include <mutex>

#include "framework/core/OsselSettings.h"
#include "platform/runtime/Runtime.h"

namespace OFramework {
namespace {

struct Resets {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

Resets& PendingResets() {
    static Resets resets;
    return resets;
}

} // namespace

FrameworkScope& FrameworkScope::Current() { return Engine::Runtime::Current().Service<FrameworkScope>(); }

FrameworkScope::~FrameworkScope() {
    while (!managers_.empty()) managers_.pop_back();
    std::vector<std::function<void()>> resets;
    {
        auto& pending = PendingResets();
        std::lock_guard lock(pending.mutex);
        // Taken out under the lock but run after it: a PlainSingleton registers while holding its
        // own lock, which its reset also takes.
        resets.swap(pending.list);
    }
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}

IManager* FrameworkScope::Adopt(std::unique_ptr<IManager> manager) {
    managers_.push_back(std::move(manager));
    return managers_.back().get();
}

void FrameworkScope::AtEnd(std::function<void()> reset) {
    auto& pending = PendingResets();
    std::lock_guard lock(pending.mutex);
    pending.list.push_back(std::move(reset));
}

} // namespace OFramework
