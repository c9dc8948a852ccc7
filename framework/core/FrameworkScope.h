#pragma once
// The framework's state for one engine instance: the managers it created, Ossel's settings and
// start-up flag, and the static state of singletons. In the game the engine lives as long as the
// process, so all of this lives "until the process ends"; each test's engine starts afresh.
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/IManager.h"

namespace OFramework {

class OsselSettings;

class FrameworkScope {
public:
    FrameworkScope() = default;
    ~FrameworkScope();
    FrameworkScope(const FrameworkScope&) = delete;
    FrameworkScope& operator=(const FrameworkScope&) = delete;

    // The running engine's framework state, created on first use (main thread).
    static FrameworkScope& Current();

    // Keeps a manager until the engine ends; managers are destroyed newest first.
    IManager* Adopt(std::unique_ptr<IManager> manager);

    // Runs `reset` when the engine's framework state ends, newest first. Any thread may call it.
    static void AtEnd(std::function<void()> reset);

    bool isInitilized = false;
    std::shared_ptr<OsselSettings> settings;

private:
    std::vector<std::unique_ptr<IManager>> managers_;
};

} // namespace OFramework
