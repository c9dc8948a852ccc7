/*
 * Creates the SDK object on the first request and gives it to a component on a node that survives
 * scene changes.
 */
#include "game/roster/startup/VeskoSDKObject.h"

#include "platform/scene/Node.h"
#include "platform/scene/SceneManager.h"
#include "sdk/vesko/VeskoSDK.h"

namespace Star {

Vesko::VeskoSDK& VeskoSDKObject::Ensure() {
    if (Vesko::VeskoSDK::INSTANCE) return *Vesko::VeskoSDK::INSTANCE;
    Engine::Node* node = Engine::Node::Create(kNodeName);
    Engine::SceneManager::DontDestroyOnLoad(node);
    auto* holder = node->AddComponent<VeskoSDKObject>();
    holder->sdk_ = std::make_unique<Vesko::VeskoSDK>();
    return *holder->sdk_;
}

// Defined here because destroying sdk_ needs the complete VeskoSDK type, which the header only
// declares.
VeskoSDKObject::~VeskoSDKObject() = default;

} // namespace Star
