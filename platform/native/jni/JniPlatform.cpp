#include "platform/native/jni/JniPlatform.h"

#include <atomic>

#include "platform/native/NativePlatform.h"
#include "platform/native/jni/Jni.h"
#include "platform/native/jni/JniNativeChannel.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"

namespace Engine::Jni {

namespace {

// A global reference kept for the process; replaced, not leaked, when OnLoad runs again.
std::atomic<jclass> playerClass{nullptr};

// Before the framework's managers start, so the channel is there when anything first asks.
[[maybe_unused]] const bool registered = Application::RegisterStartupHook(
    "Engine.Jni.NativeChannel",
    [] {
        if (Application::nativeSdkMode() == NativeSdkMode::Jni) InstallNativeChannel();
    },
    -1000);

} // namespace

jint OnLoad(JavaVM* vm) {
    SetJavaVM(vm);
    try {
        JNIEnv* env = Env();
        jclass local = env->FindClass(kPlayerClassName);
        if (auto thrown = TakeException(env)) {
            Debug::LogError(std::string("The engine's player class was not found: ") + *thrown);
        } else {
            auto global = static_cast<jclass>(env->NewGlobalRef(local));
            env->DeleteLocalRef(local);
            if (jclass old = playerClass.exchange(global)) env->DeleteGlobalRef(old);
        }
    } catch (const JavaError& e) {
        Debug::LogError(std::string("JNI_OnLoad: ") + e.what());
    }
    return JNI_VERSION_1_6;
}

jclass PlayerClass() { return playerClass; }

void InstallNativeChannel() { NativePlatform::Current().Install(JniNativeChannel::Open(PlayerClass())); }

} // namespace Engine::Jni
