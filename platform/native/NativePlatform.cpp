#include "platform/native/NativePlatform.h"

#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {

// The analytics log of the simulator, in its data folder.
inline constexpr const char* kAnalyticsLogFile = "native-analytics.jsonl";

NativePlatform::~NativePlatform() = default;

NativePlatform& NativePlatform::Current() { return Runtime::Current().Service<NativePlatform>(); }

void NativePlatform::Configure(NativeSdkMode mode, std::filesystem::path dataFolder) {
    if (made_) {
        Debug::LogError("NativePlatform.Configure after the native channel was made; ignored");
        return;
    }
    mode_ = mode;
    dataFolder_ = std::move(dataFolder);
}

void NativePlatform::Install(std::unique_ptr<NativeChannel> channel) {
    if (made_) {
        Debug::LogError("NativePlatform.Install after the native channel was made; ignored");
        return;
    }
    made_ = true;
    channel_ = std::move(channel);
}

NativeChannel* NativePlatform::Channel() {
    if (made_) return channel_.get();
    made_ = true;
    switch (mode_) {
    case NativeSdkMode::None: break;
    case NativeSdkMode::Simulator:
        channel_ = std::make_unique<NativeSdkSimulator>(Runtime::Current().Loop(), NativeSimulatorSettings::Load(dataFolder_),
                                                        dataFolder_.empty() ? dataFolder_ : dataFolder_ / kAnalyticsLogFile);
        break;
    case NativeSdkMode::Jni: Debug::LogError("This build has no JNI channel to the native SDK"); break;
    }
    return channel_.get();
}

NativeSdkSimulator* NativePlatform::Simulator() { return dynamic_cast<NativeSdkSimulator*>(Channel()); }

NativeChannel* NativeChannel::Get() {
    auto* runtime = Runtime::TryCurrent();
    return runtime ? runtime->Service<NativePlatform>().Channel() : nullptr;
}

} // namespace Engine
