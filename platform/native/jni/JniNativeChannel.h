#pragma once
// The native channel on Android: the native SDK's channel helper reached over JNI.
//
// Opening it reads the current activity from the engine's player class, loads the helper class
// through the activity's class loader, takes the helper's instance with "getInstance(activity)"
// and hands it a listener with "setChannel": an instance of our small Java class
// com.star.agency.engine.NativeChannelListener, which implements
// "com.vesko.helper.channel.ChannelListener" and forwards each "call" to a native method bound
// here with RegisterNatives. Outgoing texts go to the helper's "receive(String)". The names and
// the threading are written down in docs/jni.md.
#include <jni.h>

#include <memory>
#include <string>

#include "platform/native/NativeChannel.h"
#include "platform/native/jni/Jni.h"

namespace Engine::Jni {

class JniNativeChannel final : public NativeChannel {
public:
    // The channel over the helper found from `playerClass`; null, with the failed step logged as
    // an error, when there is no activity, a class or method is missing or Java throws.
    static std::unique_ptr<JniNativeChannel> Open(jclass playerClass);
    ~JniNativeChannel() override;

    // Calls the helper's "receive" with the text on the calling thread (the main thread; a thread
    // the VM does not know is attached). A Java exception is cleared and thrown as a JavaError,
    // so the calling operation logs it and answers its fallback; a null answer is empty.
    std::string Call(const std::string& jsonText) override;
    void SetListener(Listener listener) override;

    // The Java side's handle for the receiver of this channel (the proxy's constructor argument).
    struct Receiver;

private:
    explicit JniNativeChannel(std::shared_ptr<Receiver> receiver);

    GlobalRef helper_; // the native channel object, kept for the channel's life
    GlobalRef proxy_;  // the listener proxy the helper was given
    jmethodID receive_ = nullptr;
    std::shared_ptr<Receiver> receiver_;
};

} // namespace Engine::Jni
