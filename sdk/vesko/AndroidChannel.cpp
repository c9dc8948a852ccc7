#include "sdk/vesko/AndroidChannel.h"

#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Vesko {

// Receives the native side's texts on any thread and forwards each to its listener on the main
// thread, in arrival order. Errors while handling are logged here and the message is dropped.
class AndroidChannel::ChannelAdapter {
public:
    ChannelAdapter(ChannelListener* listener, Engine::FrameLoop& loop)
        : state_(std::make_shared<State>(State{listener})), loop_(loop) {}

    // The native side's "call"; any thread.
    void call(const std::string& json) {
        loop_.Post(Engine::PlayerLoopTiming::Initialization, [weak = std::weak_ptr<State>(state_), json] {
            auto state = weak.lock();
            if (!state || !state->listener) return;
            try {
                state->listener->AndroidCall(json);
            } catch (const std::exception& e) {
                Engine::Debug::LogError(std::string("ChannelAdapter call error: ") + e.what() + " message: " + json);
            }
        });
    }
    // Main thread: nothing reaches the listener after this.
    void Detach() { state_->listener = nullptr; }

private:
    struct State {
        ChannelListener* listener;
    };
    std::shared_ptr<State> state_;
    Engine::FrameLoop& loop_;
};

AndroidChannel::AndroidChannel() = default;

AndroidChannel::~AndroidChannel() {
    if (!channelAdapter) return;
    if (auto channel = mAndroidChannel.lock()) channel->SetListener({});
    channelAdapter->Detach();
}

void AndroidChannel::AndroidCall(const std::string& json) { OnReceiveAndroidCall(json); }

void AndroidChannel::OnReceiveAndroidCall(const std::string&) {}

std::optional<std::string> AndroidChannel::CallAndroid(const std::string& json) {
    auto channel = mAndroidChannel.lock();
    if (!channel) return std::nullopt;
    return channel->Call(json);
}

void AndroidChannel::connectionAndroidChannel() {
    if (channelAdapter) return;
    auto channel = getAndroidChannel().lock();
    if (!channel) return;
    mAndroidChannel = channel;
    channelAdapter = std::make_shared<ChannelAdapter>(this, Engine::Runtime::Current().Loop());
    channel->SetListener([adapter = channelAdapter](const std::string& json) { adapter->call(json); });
}

std::weak_ptr<Engine::NativeChannel> AndroidChannel::getAndroidChannel() { return Engine::NativeChannel::GetWeak(); }

} // namespace Vesko
