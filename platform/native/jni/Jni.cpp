/*
 * Gives native code a JNIEnv on whichever thread it runs and turns Java exceptions and failed
 * lookups into JavaError. SetJavaVM has to come first; Env then finds the calling thread's
 * environment, attaching the thread if needed. The string, class and member helpers take that
 * environment and pass their failures through ThrowIfPending or Checked, so the Java exception is
 * cleared before the C++ one is thrown.
 */
#include "platform/native/jni/Jni.h"

#include <atomic>
#include <utility>

#include "platform/native/jni/JniText.h"
#include "platform/runtime/Log.h"

namespace Engine::Jni {

namespace {

constexpr jint kVersion = JNI_VERSION_1_6;

// Atomic because it may be set on one thread while Env reads it on others.
std::atomic<JavaVM*> javaVm{nullptr};

// Detaches the thread it belongs to when that thread ends; made only on threads this code
// attached, never on one the VM or the embedder attached.
struct Detacher {
    JavaVM* vm = nullptr;
    ~Detacher() {
        if (vm) vm->DetachCurrentThread();
    }
};

// Attached as a daemon so that the thread does not hold up the shutdown of the VM. The name is
// what Java shows for the thread.
JNIEnv* Attach(JavaVM* vm) {
    JavaVMAttachArgs args{kVersion, const_cast<char*>("StarNative"), nullptr};
    JNIEnv* env = nullptr;
#ifdef __ANDROID__
    jint rc = vm->AttachCurrentThreadAsDaemon(&env, &args);
#else
    jint rc = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args);
#endif
    if (rc != JNI_OK || !env) throw JavaError("attaching a thread to the Java VM failed (" + std::to_string(rc) + ")");
    // Constructed on this thread's first successful attach; a failed one throws above and leaves
    // nothing to detach. Later Env calls find the thread attached and do not come here.
    thread_local Detacher detacher;
    detacher.vm = vm;
    return env;
}

// Throwable.toString(), looked up once: it gives "class: message" for every exception.
jmethodID ThrowableToString(JNIEnv* env) {
    static const jmethodID id = [env] {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID found = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        // Cleared by hand, not through ThrowIfPending: that would lead back into this function
        // while its static is still being initialised. It also precedes the rest because a pending
        // exception bars most JNI calls.
        env->ExceptionClear();
        if (throwable) env->DeleteLocalRef(throwable);
        return found;
    }();
    return id;
}

template <class Id>
Id Checked(JNIEnv* env, Id id, const char* kind, const char* name) {
    if (!id) {
        env->ExceptionClear(); // the NoSuch*Error the lookup raised
        throw JavaError(std::string("no ") + kind + " " + name);
    }
    return id;
}

} // namespace

void SetJavaVM(JavaVM* vm) { javaVm = vm; }

JavaVM* GetJavaVM() { return javaVm; }

JNIEnv* Env() {
    JavaVM* vm = javaVm;
    if (!vm) throw JavaError("no Java VM");
    JNIEnv* env = nullptr;
    // The environment belongs to one thread, so it is asked for here each time and must not be
    // kept for use on another.
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (rc == JNI_OK) return env;
    if (rc == JNI_EDETACHED) return Attach(vm);
    throw JavaError("the Java VM does not support JNI 1.6");
}

std::optional<std::string> TakeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return std::nullopt;
    // Must come before toString is called, since Java methods may not be called with an exception
    // pending. `thrown` still holds the object.
    env->ExceptionClear();
    std::string text = "a Java exception";
    if (jmethodID toString = ThrowableToString(env)) {
        auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (described) {
            try {
                // ToUtf8 can itself fail and come back through TakeException; that nested call
                // clears the new exception, and the general text stands.
                text = ToUtf8(env, described);
            } catch (const JavaError&) {
            }
            env->DeleteLocalRef(described);
        }
    }
    env->DeleteLocalRef(thrown);
    return text;
}

void ThrowIfPending(JNIEnv* env, std::string_view what) {
    if (auto thrown = TakeException(env)) throw JavaError(std::string(what) + " threw " + *thrown);
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    if (env->PushLocalFrame(capacity) != JNI_OK) {
        // A failed push normally leaves an OutOfMemoryError, which gives the better message; the
        // plain error covers a failure without one. As the constructor throws, the destructor does
        // not run and no frame is popped.
        ThrowIfPending(env, "PushLocalFrame");
        throw JavaError("PushLocalFrame failed");
    }
}

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
    if (this != &other) {
        // Releases the reference held so far before taking the other; the self check keeps an
        // object from deleting its own.
        Reset();
        ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
}

void GlobalRef::Reset() {
    // Emptied first, so a second Reset does nothing. Env may throw, and the move assignment is
    // noexcept, so the error is logged here instead of ending the program.
    jobject ref = std::exchange(ref_, nullptr);
    if (!ref) return;
    try {
        Env()->DeleteGlobalRef(ref);
    } catch (const JavaError& e) {
        Debug::LogError(std::string("A JNI global reference could not be released: ") + e.what());
    }
}

jstring NewString(JNIEnv* env, std::string_view utf8) {
    // Goes through UTF-16 because JNI's own UTF-8 calls use a modified form that differs for
    // characters beyond U+FFFF: U+1F600 is four bytes in UTF-8 but two jchars here.
    std::u16string chars = Utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring text = env->NewString(reinterpret_cast<const jchar*>(chars.data()), static_cast<jsize>(chars.size()));
    ThrowIfPending(env, "NewString");
    if (!text) throw JavaError("NewString failed");
    return text;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    // A null reference reads as an empty string, so callers cannot tell the two apart.
    if (!text) return {};
    std::u16string chars(static_cast<size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(chars.size()), reinterpret_cast<jchar*>(chars.data()));
    ThrowIfPending(env, "GetStringRegion");
    return Utf16ToUtf8(chars);
}

// `binaryName` takes dots, as in "java.lang.String", unlike the slashes FindClass wants. The
// result is a local reference, valid on this thread until its frame ends.
jclass LoadClass(JNIEnv* env, jobject loader, const char* binaryName) {
    jclass loaderClass = env->GetObjectClass(loader);
    jmethodID loadClass = MethodId(env, loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    auto found = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, NewString(env, binaryName)));
    ThrowIfPending(env, std::string("loading ") + binaryName);
    return found;
}

jmethodID MethodId(JNIEnv* env, jclass type, const char* name, const char* signature) {
    return Checked(env, env->GetMethodID(type, name, signature), "method", name);
}

jmethodID StaticMethodId(JNIEnv* env, jclass type, const char* name, const char* signature) {
    return Checked(env, env->GetStaticMethodID(type, name, signature), "static method", name);
}

jfieldID StaticFieldId(JNIEnv* env, jclass type, const char* name, const char* signature) {
    return Checked(env, env->GetStaticFieldID(type, name, signature), "static field", name);
}

} // namespace Engine::Jni
