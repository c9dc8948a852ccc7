#pragma once
// The scene object that carries the native SDK object for the rest of the process: the loading
// page makes it in the "DontDestroyOnLoad" scene, so no scene change ends the SDK.
#include <memory>

#include "platform/scene/Component.h"

namespace Vesko {
class VeskoSDK;
}

namespace Star {

class VeskoSDKObject : public Engine::Component {
public:
    static constexpr const char* kNodeName = "VeskoSDK";

    // The SDK object; a second call finds the one already made.
    static Vesko::VeskoSDK& Ensure();

    ~VeskoSDKObject() override;

private:
    std::unique_ptr<Vesko::VeskoSDK> sdk_;
};

} // namespace Star
