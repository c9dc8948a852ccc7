#pragma once
// A running engine whose native side is a scripted channel, with the native SDK object made on
// it as the start-up page makes it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/native/NativePlatform.h"
#include "platform/runtime/Runtime.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/sdk/ScriptedChannel.h"

namespace StarTest {

using Json = nlohmann::ordered_json;

// A channel message text as the native side sends it.
inline std::string NativeMessage(int module, const std::string& method, const std::vector<Json>& params = {}) {
    Json data{{"method_name", method}};
    for (size_t i = 0; i < params.size(); ++i) data["method_params" + std::to_string(i)] = params[i];
    return Json{{"module_name", module}, {"module_call_method_data", data}}.dump();
}

class VeskoFixture : public ::testing::Test {
protected:
    VeskoFixture() : channel(new ScriptedChannel) {
        Engine::NativePlatform::Current().Install(std::unique_ptr<Engine::NativeChannel>(channel));
        sdk = std::make_unique<Vesko::VeskoSDK>();
    }

    // Delivers from the native thread, then runs the frame that hands it to the game.
    void Receive(const std::string& text) {
        channel->Deliver(text);
        rt.RunFrames(1);
    }
    Json LastSent() const { return channel->SentMethods().back(); }

    Engine::FakeTimeRuntime rt;
    ScriptedChannel* channel; // owned by the engine's native platform
    std::unique_ptr<Vesko::VeskoSDK> sdk;
};

} // namespace StarTest
