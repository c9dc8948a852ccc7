#include "platform/native/jni/JniNativeChannel.h"

#include <mutex>
#include <unordered_map>

#include "platform/runtime/Log.h"

namespace Engine::Jni {

namespace {

constexpr const char* kActivityField = "currentActivity";
constexpr const char* kActivityType = "Landroid/app/Activity;";
constexpr const char* kHelperClass = "com.vesko.helper.channel.ChannelHelper";
constexpr const char* kGetInstanceSignature = "(Landroid/app/Activity;)Lcom/vesko/helper/channel/ChannelHelper;";
constexpr const char* kSetChannelSignature = "(Lcom/vesko/helper/channel/ChannelListener;)V";
constexpr const char* kReceiveSignature = "(Ljava/lang/String;)Ljava/lang/String;";
constexpr const char* kProxyClass = "com.star.agency.engine.NativeChannelListener";

} // namespace

// What a proxy's handle stands for. The registry maps handles to receivers, so a message from a
// proxy whose channel is gone finds nothing instead of a freed object.
struct JniNativeChannel::Receiver {
    jlong handle = 0;
    // Held while the listener runs, so SetListener waits for a running delivery; recursive,
    // because the listener may replace itself.
    std::recursive_mutex mutex;
    std::shared_ptr<const Listener> listener;

    void Deliver(const std::string& text) {
        std::lock_guard lock(mutex);
        if (auto current = listener) (*current)(text); // the copy survives a replacement from inside
    }
};

namespace {

using Receiver = JniNativeChannel::Receiver;

struct Registry {
    std::mutex mutex;
    std::unordered_map<jlong, std::shared_ptr<Receiver>> receivers;
    jlong next = 1;
};

// Never destroyed: the native SDK's threads may still deliver while the process exits.
Registry& Receivers() {
    static auto* registry = new Registry;
    return *registry;
}

std::shared_ptr<Receiver> RegisterReceiver() {
    auto& registry = Receivers();
    auto receiver = std::make_shared<Receiver>();
    std::lock_guard lock(registry.mutex);
    receiver->handle = registry.next++;
    registry.receivers.emplace(receiver->handle, receiver);
    return receiver;
}

std::shared_ptr<Receiver> FindReceiver(jlong handle) {
    auto& registry = Receivers();
    std::lock_guard lock(registry.mutex);
    auto it = registry.receivers.find(handle);
    return it == registry.receivers.end() ? nullptr : it->second;
}

void UnregisterReceiver(jlong handle) {
    auto& registry = Receivers();
    std::lock_guard lock(registry.mutex);
    registry.receivers.erase(handle);
}

// NativeChannelListener.nativeCall(long handle, String json), on the native SDK's thread. Nothing
// may escape into Java: an error is logged and the message dropped.
void JNICALL NativeCall(JNIEnv* env, jclass, jlong handle, jstring json) {
    try {
        std::string text = ToUtf8(env, json);
        auto receiver = FindReceiver(handle);
        if (!receiver) {
            Debug::LogWarning("A native SDK message arrived after its channel was closed; dropped: " + text);
            return;
        }
        receiver->Deliver(text);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("A native SDK message could not be delivered: ") + e.what());
    }
}

void BindNatives(JNIEnv* env, jclass proxyClass) {
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("nativeCall"), const_cast<char*>("(JLjava/lang/String;)V"), reinterpret_cast<void*>(&NativeCall)},
    };
    if (env->RegisterNatives(proxyClass, natives, 1) != JNI_OK) {
        ThrowIfPending(env, "RegisterNatives");
        throw JavaError("RegisterNatives failed");
    }
}

} // namespace

JniNativeChannel::JniNativeChannel(std::shared_ptr<Receiver> receiver) : receiver_(std::move(receiver)) {}

std::unique_ptr<JniNativeChannel> JniNativeChannel::Open(jclass playerClass) {
    try {
        if (!playerClass) throw JavaError("the player class was not found");
        JNIEnv* env = Env();
        LocalFrame frame(env); // the activity, its loader and the classes end with it

        jobject activity = env->GetStaticObjectField(playerClass, StaticFieldId(env, playerClass, kActivityField, kActivityType));
        ThrowIfPending(env, "reading currentActivity");
        if (!activity) throw JavaError("there is no current activity");
        jmethodID getClassLoader = MethodId(env, env->GetObjectClass(activity), "getClassLoader", "()Ljava/lang/ClassLoader;");
        jobject loader = env->CallObjectMethod(activity, getClassLoader);
        ThrowIfPending(env, "Activity.getClassLoader");
        if (!loader) throw JavaError("the activity has no class loader");

        jclass helperClass = LoadClass(env, loader, kHelperClass);
        jmethodID getInstance = StaticMethodId(env, helperClass, "getInstance", kGetInstanceSignature);
        jmethodID setChannel = MethodId(env, helperClass, "setChannel", kSetChannelSignature);
        jmethodID receive = MethodId(env, helperClass, "receive", kReceiveSignature);
        jobject helper = env->CallStaticObjectMethod(helperClass, getInstance, activity);
        ThrowIfPending(env, "ChannelHelper.getInstance");
        if (!helper) throw JavaError("ChannelHelper.getInstance answered null");

        jclass proxyClass = LoadClass(env, loader, kProxyClass);
        BindNatives(env, proxyClass);
        // The channel owns the receiver's registration from here, so every way out ends it.
        std::unique_ptr<JniNativeChannel> channel(new JniNativeChannel(RegisterReceiver()));
        jobject proxy = env->NewObject(proxyClass, MethodId(env, proxyClass, "<init>", "(J)V"), channel->receiver_->handle);
        ThrowIfPending(env, "new NativeChannelListener");
        channel->helper_ = GlobalRef(env, helper);
        channel->proxy_ = GlobalRef(env, proxy);
        channel->receive_ = receive;
        env->CallVoidMethod(helper, setChannel, proxy);
        ThrowIfPending(env, "ChannelHelper.setChannel");
        return channel;
    } catch (const JavaError& e) {
        Debug::LogError(std::string("The native SDK channel could not be opened: ") + e.what());
        return nullptr;
    }
}

JniNativeChannel::~JniNativeChannel() {
    UnregisterReceiver(receiver_->handle);
    SetListener({});
}

std::string JniNativeChannel::Call(const std::string& jsonText) {
    JNIEnv* env = Env();
    LocalFrame frame(env, 4);
    auto answer = static_cast<jstring>(env->CallObjectMethod(helper_.Get(), receive_, NewString(env, jsonText)));
    ThrowIfPending(env, "ChannelHelper.receive");
    return ToUtf8(env, answer);
}

void JniNativeChannel::SetListener(Listener listener) {
    std::lock_guard lock(receiver_->mutex);
    receiver_->listener = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
}

} // namespace Engine::Jni
