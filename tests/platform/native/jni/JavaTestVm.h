#pragma once
// The test process's Java VM and the tests' handle on the Java test double.
//
// A VM cannot be made twice in one process, so the first test makes it and every later one
// shares it. It runs with -Xcheck:jni, and everything the VM prints (its JNI warnings among it)
// is kept for the tests to read: a test that misuses JNI (a pending exception not cleared, local
// references piling up) sees it there.
#include <jni.h>

#include <string>
#include <vector>

namespace StarTest {

class JavaTestVm {
public:
    static JavaTestVm& Get();

    JavaVM* Vm() const { return vm_; }
    // What the VM printed since the last call.
    std::string TakeOutput();

private:
    JavaTestVm();
    JavaVM* vm_ = nullptr;
};

// The Java double's controls, called on the main thread; each leaves no local reference behind.
class JavaDouble {
public:
    // A fresh activity whose loader alone sees the SDK's classes (fresh Java statics for a test).
    static void StartActivity();
    static void StartActivityWithoutSdk();
    static void StopActivity();
    static int ThreadsNamed(const std::string& name);

    // ChannelHelper: the instance's controls; the instance must exist (the channel was opened).
    static void FailGetInstance(const char* how); // "throw", "null" or null
    static void Answer(const std::string& method, jstring answer);
    static void Answer(const std::string& method, const std::string& answer);
    static void FailWith(const char* message); // null ends it
    static std::vector<std::string> Received();
    // Whether the received text at `index` has exactly these UTF-16 units.
    static bool ReceivedEquals(size_t index, const std::u16string& units);
    static void DeliverOnThread(jstring json);
    static void DeliverOnThread(const std::string& json);
    static void DeliverInBackground(const std::string& json, int count);
    static void AwaitBackground();
    static std::string ListenerClass();
    static bool HelperGotTheCurrentActivity();
    static bool CollectableWithoutSdk();

    // A Java string made of exactly these UTF-16 units (a local reference of the caller's).
    static jstring Units(JNIEnv* env, const std::u16string& units);
};

} // namespace StarTest
