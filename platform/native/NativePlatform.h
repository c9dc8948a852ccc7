#pragma once
// The running engine's channel to the native SDK, made on first use as the application's
// native SDK mode says (none, the desktop simulator, JNI) and kept for the engine's life. A
// runtime service: Runtime::Service<NativePlatform>().
#include <memory>

#include "platform/native/NativeChannel.h"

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

    // Uses a channel made elsewhere (the JNI layer, a test's scripted native side) instead of the
    // mode's own; only before the channel is first asked for.
    void Install(std::unique_ptr<NativeChannel> channel);

    // The channel, made on first use; null in mode None. The simulator reads its settings from
    // the data folder and keeps its analytics log there.
    NativeChannel* Channel();
    std::weak_ptr<NativeChannel> WeakChannel();
    // The simulator when it is the channel, else null.
    NativeSdkSimulator* Simulator();
    // The same, but null until something has made the channel: never makes it.
    NativeSdkSimulator* FindSimulator() const;

private:
    bool made_ = false;
    std::shared_ptr<NativeChannel> channel_;
};

} // namespace Engine
