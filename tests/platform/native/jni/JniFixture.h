#pragma once
// A running engine in the Jni native SDK mode on the shared test VM, with a fresh activity whose
// loader sees the Java double; the test fails if the VM reported a JNI fault at any point,
// the engine's teardown included.
#include <memory>

#include <gtest/gtest.h>

#include "platform/native/jni/JniPlatform.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Runtime.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/platform/native/jni/JavaTestVm.h"

namespace StarTest {

class JniFixture : public ::testing::Test {
protected:
    JniFixture() {
        Engine::Jni::OnLoad(vm.checked.Vm());
        JavaDouble::StartActivity();
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Jni);
    }

    // Installs the JNI channel and makes the native SDK object on it, as start-up does.
    void StartSdk() {
        Engine::Jni::InstallNativeChannel();
        sdk = std::make_unique<Vesko::VeskoSDK>();
    }

    // First member: made first and checked last, after the engine and the channel have ended.
    struct VmCheck {
        JavaTestVm& checked = JavaTestVm::Get();
        ~VmCheck() { EXPECT_EQ(checked.TakeOutput(), "") << "the Java VM reported a JNI fault"; }
    } vm;
    Engine::FakeTimeRuntime rt;
    std::unique_ptr<Vesko::VeskoSDK> sdk;
};

} // namespace StarTest
