#pragma once
// The engine's hold on the Java VM: the VM cached once per process, the calling thread's
// JNIEnv (a native thread is attached on first use and detached when it ends), and the small
// pieces every JNI call here is made of: local frames, global references, the check that turns
// a pending Java exception into a cleared one and a C++ error, and exact string conversion.
#include <jni.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Engine::Jni {

// A failed JNI step: a Java exception (already cleared) or a missing class, method or VM.
class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process's VM, cached by JNI_OnLoad (Android) or the embedder; null until then.
void SetJavaVM(JavaVM* vm);
JavaVM* GetJavaVM();

// The calling thread's environment. A thread the VM does not know yet is attached as a daemon
// named "StarNative" and detached when the thread ends. Throws JavaError without a VM.
JNIEnv* Env();

// Clears a pending Java exception and answers its text ("java.lang.Foo: message"); nothing
// when none is pending.
std::optional<std::string> TakeException(JNIEnv* env);
// Clears a pending Java exception and throws it as a JavaError: "<what> threw <exception>".
void ThrowIfPending(JNIEnv* env, std::string_view what);

// Local references made inside the frame are freed when it ends, whatever path leaves it.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, jint capacity = 16);
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

// An owned global reference, deleted (on whatever thread, attaching it if needed) when it ends.
class GlobalRef {
public:
    GlobalRef() = default;
    GlobalRef(JNIEnv* env, jobject local) : ref_(local ? env->NewGlobalRef(local) : nullptr) {}
    ~GlobalRef() { Reset(); }
    GlobalRef(GlobalRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    GlobalRef& operator=(GlobalRef&& other) noexcept;

    jobject Get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void Reset();

private:
    jobject ref_ = nullptr;
};

// A new Java string with exactly the characters of `utf8`; throws JavaError when the VM cannot
// make one.
jstring NewString(JNIEnv* env, std::string_view utf8);
// The UTF-8 text of a Java string; empty for null.
std::string ToUtf8(JNIEnv* env, jstring text);

// The helpers below leave the local references they make to the caller's LocalFrame.

// A class by its binary name ("com.example.Foo") through `loader`'s loadClass, the way classes
// of the application are found from threads the VM started without them. Throws JavaError.
jclass LoadClass(JNIEnv* env, jobject loader, const char* binaryName);
// Method and field ids; throw JavaError naming the member when it is missing.
jmethodID MethodId(JNIEnv* env, jclass type, const char* name, const char* signature);
jmethodID StaticMethodId(JNIEnv* env, jclass type, const char* name, const char* signature);
jfieldID StaticFieldId(JNIEnv* env, jclass type, const char* name, const char* signature);

} // namespace Engine::Jni
