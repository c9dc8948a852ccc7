#pragma once
// The string channel to the native SDK: the game sends a JSON text and gets a string answer back
// at once; the native side sends JSON texts back through one listener, possibly on a thread of
// its own. Android reaches its SDK through JNI; the desktop game talks to an in-process
// simulator; with neither, the platform has no channel and callers fall back.
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class NativeChannel {
public:
    using Listener = std::function<void(const std::string& jsonText)>;

    virtual ~NativeChannel() = default;

    // Sends one message and answers the native side's reply (empty when it has none).
    // Called on the main thread.
    virtual std::string Call(const std::string& jsonText) = 0;
    // Replaces the receiver of native messages; an empty function stops delivery. May be called
    // on any thread; once it returns, the previous listener is not running and never runs again
    // (unless it is the caller). A destroyed channel calls no listener any more.
    virtual void SetListener(Listener listener) = 0;

    // The running engine's channel, or null when this platform has no native SDK.
    static NativeChannel* Get();
    // The same for holders that may outlive the engine: it expires when the engine ends.
    static std::weak_ptr<NativeChannel> GetWeak();
    static bool IsPresent() { return Get() != nullptr; }
};

} // namespace Engine
