/*
 * Registers the camera under the layout name "Camera" and fills its fields from layout properties;
 * it holds settings and draws nothing itself.
 */
#include "platform/ui/Camera.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Camera>("Camera");
}

void Camera::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    // The enum starts at 1, hence the last argument: "Skybox" stands for 1, not 0.
    in.ReadEnum("clearFlags", clearFlags, {"Skybox", "SolidColor", "Depth", "Nothing"}, 1);
    in.Read("depth", depth);
    in.Read("orthographic", orthographic);
    in.Read("cullingMask", cullingMask);
    in.Read("backgroundColor", backgroundColor);
}

std::string Camera::Describe() const { return "Camera depth=" + std::to_string(static_cast<int>(depth)); }

} // namespace Engine
