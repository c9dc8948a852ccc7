/*
 * Chooses and owns the engine's one native channel. Whichever of Install and Channel comes first
 * sets made_ and so settles the choice; the static getters reach it through the runtime service
 * and give null or an expired pointer when no runtime is current.
 */
#include "platform/native/NativePlatform.h"

#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace Engine {

namespace {
// The simulator's analytics log, in the data folder.
constexpr const char* kAnalyticsLogFile = "native-analytics.jsonl";
} // namespace

NativePlatform::~NativePlatform() = default;

NativePlatform& NativePlatform::Current() { return Runtime::Current().Service<NativePlatform>(); }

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
    // Set before the switch so that a null result is remembered too: the Jni error is logged once,
    // and a later Install is refused even in mode None.
    made_ = true;
    switch (Application::nativeSdkMode()) {
    case NativeSdkMode::None: break;
    case NativeSdkMode::Simulator: {
        std::filesystem::path folder = Application::persistentDataPath();
        channel_ = std::make_unique<NativeSdkSimulator>(Runtime::Current().Loop(), NativeSimulatorSettings::Load(folder),
                                                        folder / kAnalyticsLogFile);
        break;
    }
    case NativeSdkMode::Jni: Debug::LogError("This build has no JNI channel to the native SDK"); break;
    }
    return channel_.get();
}

std::weak_ptr<NativeChannel> NativePlatform::WeakChannel() {
    // Makes the channel first, since a weak pointer taken earlier would be empty for good.
    Channel();
    return channel_;
}

NativeSdkSimulator* NativePlatform::Simulator() { return dynamic_cast<NativeSdkSimulator*>(Channel()); }

// Reads channel_ directly, as Channel() would create it; dynamic_cast turns null into null.
NativeSdkSimulator* NativePlatform::FindSimulator() const { return dynamic_cast<NativeSdkSimulator*>(channel_.get()); }

NativeChannel* NativeChannel::Get() {
    auto* runtime = Runtime::TryCurrent();
    return runtime ? runtime->Service<NativePlatform>().Channel() : nullptr;
}

std::weak_ptr<NativeChannel> NativeChannel::GetWeak() {
    auto* runtime = Runtime::TryCurrent();
    return runtime ? runtime->Service<NativePlatform>().WeakChannel() : std::weak_ptr<NativeChannel>();
}

} // namespace Engine
