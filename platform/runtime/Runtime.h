#pragma once
// The engine instance: its clock, its frame loop and the per-engine services of the other
// engine subsystems (scene graph, input, assets, audio, ...). One exists per process in the game;
// tests make one per test, so nothing engine-wide outlives it.
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"

namespace Engine {

class Runtime {
public:
    explicit Runtime(std::unique_ptr<IClock> clock = std::make_unique<SystemClock>());
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The running engine. Calling it with none alive is a programming error and aborts.
    static Runtime& Current();
    static Runtime* TryCurrent();

    FrameLoop& Loop() { return loop_; }
    IClock& Clock() { return *clock_; }
    void Tick() { loop_.Tick(); }

    // The runtime's instance of an engine service, created on first use and destroyed with
    // the runtime, newest first.
    template <class T>
    T& Service() {
        if (T* found = FindService<T>()) return *found;
        auto owned = std::make_unique<Holder<T>>();
        owned->key = std::type_index(typeid(T));
        T& ref = owned->value;
        services_.emplace(owned->key, owned.get());
        holders_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : &static_cast<Holder<T>*>(it->second)->value;
    }

    // Runs the start-up hooks registered with Application, once per runtime.
    void RunStartupHooks();

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        std::type_index key = std::type_index(typeid(void));
    };
    template <class T>
    struct Holder final : HolderBase {
        T value;
    };

    std::unique_ptr<IClock> clock_;
    FrameLoop loop_;
    std::unordered_map<std::type_index, HolderBase*> services_;
    std::vector<std::unique_ptr<HolderBase>> holders_;
    bool startupHooksRan_ = false;
    Runtime* previous_ = nullptr;
};

// A runtime on a fake clock, for tests and the executable's fake-clock mode.
class FakeTimeRuntime : public Runtime {
public:
    explicit FakeTimeRuntime(std::int64_t utcStartMilliseconds = 1767225600000, std::int32_t localOffsetSeconds = 0);

    FakeClock& Fake() { return *fake_; }
    // Advances the clock by `dt` and runs a frame, `frames` times.
    void RunFrames(int frames, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until `seconds` have passed.
    void RunFor(double seconds, double dt = 1.0 / 60.0);
    // Runs frames until `done` answers true or `maxSeconds` have passed; answers `done()`.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60, double dt = 1.0 / 60.0);

private:
    FakeClock* fake_;
};

} // namespace Engine
