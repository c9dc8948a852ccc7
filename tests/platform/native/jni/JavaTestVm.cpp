/*
 * Starts a Java VM inside the test process and drives the Java test classes through JNI. Creating
 * the VM hands it to the engine's JNI layer, so JavaTestVm::Get has to run before the JavaDouble
 * controls. Most controls open a local frame, find the shell class or the current helper, call a
 * Java method by name and signature, and check for a pending exception. StartActivity stores the
 * loader through which the helper's class is found, so it comes before the helper controls. What
 * the VM prints gathers in one locked buffer until TakeOutput empties it.
 */
#include "tests/platform/native/jni/JavaTestVm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/native/jni/Jni.h"

namespace StarTest {

using Engine::Jni::LocalFrame;
using Engine::Jni::ThrowIfPending;

namespace {

// Guards output, which VM threads append to while a test takes it.
std::mutex outputMutex;
std::string output;

// The VM prints through this instead of stdout and stderr; any of its threads may call it.
jint JNICALL KeepOutput(FILE*, const char* format, va_list args) {
    // Text beyond 2047 bytes is cut to fit, while the returned length is still that of the full
    // text, as vsnprintf reports it.
    char buffer[2048];
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard lock(outputMutex);
    output += buffer;
    return length;
}

jobject sdkLoader = nullptr; // a global reference to the current activity's loader

// Runs `body` with the main thread's environment inside a local frame.
template <class F>
auto InFrame(F&& body) {
    // References made by the body end with the frame, so a body returns C++ values and not Java
    // references.
    JNIEnv* env = Engine::Jni::Env();
    LocalFrame frame(env);
    return body(env);
}

// A null text becomes a Java null, which the controls use to switch a failure off.
jstring Text(JNIEnv* env, const char* text) { return text ? Engine::Jni::NewString(env, text) : nullptr; }

// The shell is on the VM's class path, so FindClass reaches it. The helper is not, and goes
// through the activity's loader instead.
jclass ShellClass(JNIEnv* env) {
    jclass shell = env->FindClass("com/star/agency/test/TestShell");
    ThrowIfPending(env, "FindClass TestShell");
    return shell;
}

jclass HelperClass(JNIEnv* env) {
    if (!sdkLoader) throw std::logic_error("no activity with the SDK was started");
    // A class loader takes the name with dots, where FindClass takes slashes.
    return Engine::Jni::LoadClass(env, sdkLoader, "com.vesko.helper.channel.ChannelHelper");
}

// Calls a static method of `type` or an instance method of `target`; R is the Java result.
template <class R = void, class... A>
R CallStatic(JNIEnv* env, jclass type, const char* name, const char* signature, A... args) {
    // The arguments go through C varargs without conversion, so callers must pass JNI types that
    // match the signature.
    jmethodID method = Engine::Jni::StaticMethodId(env, type, name, signature);
    if constexpr (std::is_void_v<R>) {
        env->CallStaticVoidMethod(type, method, args...);
        ThrowIfPending(env, name);
    } else {
        // JNI has one call function for each kind of result. A new R needs its own line here, or
        // result is never set.
        R result;
        if constexpr (std::is_same_v<R, jobject>) result = env->CallStaticObjectMethod(type, method, args...);
        if constexpr (std::is_same_v<R, jint>) result = env->CallStaticIntMethod(type, method, args...);
        if constexpr (std::is_same_v<R, jboolean>) result = env->CallStaticBooleanMethod(type, method, args...);
        // The check comes before the result is handed on, because the result of a call that threw
        // means nothing.
        ThrowIfPending(env, name);
        return result;
    }
}

template <class R = void, class... A>
R Call(JNIEnv* env, jobject target, const char* name, const char* signature, A... args) {
    // The method is looked up on the target's run-time class. The class reference is left for the
    // caller's frame to release.
    jmethodID method = Engine::Jni::MethodId(env, env->GetObjectClass(target), name, signature);
    if constexpr (std::is_void_v<R>) {
        env->CallVoidMethod(target, method, args...);
        ThrowIfPending(env, name);
    } else {
        R result;
        if constexpr (std::is_same_v<R, jobject>) result = env->CallObjectMethod(target, method, args...);
        if constexpr (std::is_same_v<R, jboolean>) result = env->CallBooleanMethod(target, method, args...);
        ThrowIfPending(env, name);
        return result;
    }
}

jobject Helper(JNIEnv* env) {
    // The instance is asked for anew each time and not cached, because a new activity brings new
    // classes with their own statics.
    jobject helper = CallStatic<jobject>(env, HelperClass(env), "current", "()Lcom/vesko/helper/channel/ChannelHelper;");
    if (!helper) throw std::logic_error("the channel helper has no instance yet");
    return helper;
}

jobjectArray ReceivedTexts(JNIEnv* env) {
    return static_cast<jobjectArray>(Call<jobject>(env, Helper(env), "received", "()[Ljava/lang/String;"));
}

} // namespace

JavaTestVm& JavaTestVm::Get() {
    // The VM is made on the first call and reused by the later ones.
    static JavaTestVm vm;
    return vm;
}

JavaTestVm::JavaTestVm() {
    // The options keep a pointer into this string, so it must live until the VM is created. The
    // SDK's classes are left out of the path and reach Java only through StartActivity.
    std::string classPath = std::string("-Djava.class.path=") + STAR_JNI_APP_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&KeepOutput)},
        {const_cast<char*>("-Xrs"), nullptr},             // leave the process's signals alone
        {const_cast<char*>("-XX:-UsePerfData"), nullptr}, // no hsperfdata files
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr}, // System.gc() collects at once
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
    };
    // JNI_FALSE makes the VM refuse an option it does not know instead of skipping it.
    JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options, JNI_FALSE};
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args) != JNI_OK) throw std::runtime_error("JNI_CreateJavaVM failed");
    Engine::Jni::SetJavaVM(vm_);
}

std::string JavaTestVm::TakeOutput() {
    std::lock_guard lock(outputMutex);
    // Reading and emptying happen under one lock, so text printed meanwhile is neither lost nor
    // reported twice.
    return std::exchange(output, {});
}

void JavaDouble::StartActivity() {
    InFrame([](JNIEnv* env) {
        jobject loader = CallStatic<jobject>(env, ShellClass(env), "startActivity", "(Ljava/lang/String;)Ljava/lang/ClassLoader;",
                                             Text(env, STAR_JNI_SDK_CLASSES));
        // The previous activity's loader is released first, since a global reference would
        // otherwise keep it and its classes alive.
        if (sdkLoader) env->DeleteGlobalRef(sdkLoader);
        // The returned loader is a local reference that ends with this frame, hence the global
        // one.
        sdkLoader = env->NewGlobalRef(loader);
    });
}

void JavaDouble::StartActivityWithoutSdk() {
    // sdkLoader stays as it was, so helper controls called after this still reach the classes of
    // the last activity started with the SDK.
    InFrame([](JNIEnv* env) { return CallStatic(env, ShellClass(env), "startActivityWithoutSdk", "()V"); });
}

void JavaDouble::StopActivity() {
    InFrame([](JNIEnv* env) { return CallStatic(env, ShellClass(env), "stopActivity", "()V"); });
}

int JavaDouble::ThreadsNamed(const std::string& name) {
    return InFrame([&](JNIEnv* env) {
        return CallStatic<jint>(env, ShellClass(env), "threadsNamed", "(Ljava/lang/String;)I", Text(env, name.c_str()));
    });
}

void JavaDouble::FailGetInstance(const char* how) {
    InFrame([&](JNIEnv* env) {
        // This is a static method of the helper's class, so it can be called before any instance
        // exists, which is when getInstance has to fail.
        CallStatic(env, HelperClass(env), "failGetInstance", "(Ljava/lang/String;)V", Text(env, how));
    });
}

void JavaDouble::Answer(const std::string& method, jstring answer) {
    InFrame([&](JNIEnv* env) { Call(env, Helper(env), "answer", "(Ljava/lang/String;Ljava/lang/String;)V", Text(env, method.c_str()), answer); });
}

void JavaDouble::Answer(const std::string& method, const std::string& answer) {
    // The outer frame keeps the new string alive while the other overload works in a nested frame
    // of its own.
    InFrame([&](JNIEnv* env) { Answer(method, Text(env, answer.c_str())); });
}

void JavaDouble::FailWith(const char* message) {
    InFrame([&](JNIEnv* env) { Call(env, Helper(env), "failWith", "(Ljava/lang/String;)V", Text(env, message)); });
}

std::vector<std::string> JavaDouble::Received() {
    return InFrame([](JNIEnv* env) {
        jobjectArray texts = ReceivedTexts(env);
        std::vector<std::string> out;
        for (jsize i = 0, n = env->GetArrayLength(texts); i < n; ++i) {
            auto text = static_cast<jstring>(env->GetObjectArrayElement(texts, i));
            out.push_back(Engine::Jni::ToUtf8(env, text));
            // Releasing each element at once keeps the frame's reference count flat however many
            // texts there are. Otherwise a long list would set off the VM's local reference
            // warning.
            env->DeleteLocalRef(text);
        }
        return out;
    });
}

bool JavaDouble::ReceivedEquals(size_t index, const std::u16string& units) {
    return InFrame([&](JNIEnv* env) {
        jobjectArray texts = ReceivedTexts(env);
        // An index past the end answers false instead of raising a Java exception.
        if (static_cast<jsize>(index) >= env->GetArrayLength(texts)) return false;
        jobject text = env->GetObjectArrayElement(texts, static_cast<jsize>(index));
        // Java's equals compares the UTF-16 units themselves, so no conversion to UTF-8 can hide a
        // difference.
        return Call<jboolean>(env, text, "equals", "(Ljava/lang/Object;)Z", static_cast<jobject>(Units(env, units))) == JNI_TRUE;
    });
}

void JavaDouble::DeliverOnThread(jstring json) {
    InFrame([&](JNIEnv* env) { Call(env, Helper(env), "deliverOnThread", "(Ljava/lang/String;)V", json); });
}

void JavaDouble::DeliverOnThread(const std::string& json) {
    InFrame([&](JNIEnv* env) { DeliverOnThread(Text(env, json.c_str())); });
}

void JavaDouble::DeliverInBackground(const std::string& json, int count) {
    InFrame([&](JNIEnv* env) {
        Call(env, Helper(env), "deliverInBackground", "(Ljava/lang/String;I)V", Text(env, json.c_str()), static_cast<jint>(count));
    });
}

void JavaDouble::AwaitBackground() {
    InFrame([](JNIEnv* env) { Call(env, Helper(env), "awaitBackground", "()V"); });
}

std::string JavaDouble::ListenerClass() {
    return InFrame([](JNIEnv* env) {
        return Engine::Jni::ToUtf8(env, static_cast<jstring>(Call<jobject>(env, Helper(env), "listenerClass", "()Ljava/lang/String;")));
    });
}

bool JavaDouble::HelperGotTheCurrentActivity() {
    return InFrame([](JNIEnv* env) {
        jobject given = Call<jobject>(env, Helper(env), "activity", "()Landroid/app/Activity;");
        jobject current = CallStatic<jobject>(env, ShellClass(env), "currentActivity", "()Landroid/app/Activity;");
        // Two references to one object can differ as pointers, so IsSameObject compares them. The
        // null check keeps two nulls from counting as a match.
        return given && env->IsSameObject(given, current);
    });
}

bool JavaDouble::CollectableWithoutSdk() {
    return InFrame([](JNIEnv* env) { return CallStatic<jboolean>(env, HelperClass(env), "collectableWithoutSdk", "()Z") == JNI_TRUE; });
}

jstring JavaDouble::Units(JNIEnv* env, const std::u16string& units) {
    // NewString takes units and a length, so surrogate pairs and zero units pass unchanged. No
    // frame is opened here, or the reference would end before the caller could use it.
    jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    ThrowIfPending(env, "NewString");
    return text;
}

} // namespace StarTest
