#pragma once
// The game's end of the native channel. Outgoing texts go to the platform's channel object and
// come back with a string answer at once. Incoming texts may arrive on the native side's own
// thread; the adapter hands each one to the main thread and only there reaches the listener, so
// every module sees its messages on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/native/NativeChannel.h"
#include "sdk/vesko/VeskoTypes.h"

namespace Vesko {

class ChannelListener {
public:
    virtual ~ChannelListener() = default;
    virtual void AndroidCall(const std::string& json) = 0;
};

// One module of the native SDK: it consumes the method objects addressed to it.
class ChannelIntent {
public:
    virtual ~ChannelIntent() = default;
    virtual bool IsConsume(std::int32_t moduleName) = 0;
    virtual void Consume(const Json& obj) = 0;
};

class AndroidChannel : public ChannelListener {
public:
    AndroidChannel();
    ~AndroidChannel() override;
    AndroidChannel(const AndroidChannel&) = delete;
    AndroidChannel& operator=(const AndroidChannel&) = delete;

    void AndroidCall(const std::string& json) override;
    virtual void OnReceiveAndroidCall(const std::string& json);

    // Sends a ready text; absent when there is no channel.
    std::optional<std::string> CallAndroid(const std::string& json);

protected:
    // Registers the adapter with the platform's channel; off Android, or once connected, nothing.
    void connectionAndroidChannel();
    // The platform's channel object; empty off Android.
    static std::weak_ptr<Engine::NativeChannel> getAndroidChannel();

    class ChannelAdapter;
    // The engine's one channel object, as obtained when connecting; it ends with the engine.
    std::weak_ptr<Engine::NativeChannel> mAndroidChannel;
    std::shared_ptr<ChannelAdapter> channelAdapter;
};

} // namespace Vesko
