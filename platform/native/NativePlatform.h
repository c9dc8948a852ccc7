#pragma once
// The running engine's native SDK: which channel this platform has (none, the desktop
// simulator, JNI) and the channel object itself, made on first use and kept for the engine's
// life. A runtime service: Runtime::Service<NativePlatform>().
#include <filesystem>
#include <memory>

#include "platform/native/NativeChannel.h"
#include "platform/native/NativeSdkMode.h"

namespace Engine {

class NativeSdkSimulator;

class NativePlatform {
public:
    NativePlatform() = default;
    NativePlatform(const NativePlatform&) = delete;
    NativePlatform& operator=(const NativePlatform&) = delete;
    ~NativePlatform();

    // The running engine's instance.
    static NativePlatform& Current();

    NativeSdkMode Mode() const { return mode_; }
    // Chooses the channel kind and where the simulator keeps its files. Only before the channel
    // is first asked for: callers keep the channel they were given for the engine's life.
    void Configure(NativeSdkMode mode, std::filesystem::path dataFolder);

    // Uses a channel made elsewhere (the JNI layer, a test's scripted native side) instead of the
    // mode's own; only before the channel is first asked for.
    void Install(std::unique_ptr<NativeChannel> channel);

    // The channel, made on first use; null in mode None.
    NativeChannel* Channel();
    // The simulator when it is the channel, else null.
    NativeSdkSimulator* Simulator();

private:
    NativeSdkMode mode_ = NativeSdkMode::None;
    std::filesystem::path dataFolder_;
    bool made_ = false;
    std::unique_ptr<NativeChannel> channel_;
};

} // namespace Engine
