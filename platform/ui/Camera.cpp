#include "platform/ui/Camera.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Camera>("Camera");
}

void Camera::Deserialize(const Json& p) {
    clearFlags = static_cast<CameraClearFlags>(p.value("clearFlags", static_cast<int>(clearFlags)));
    depth = p.value("depth", depth);
    orthographic = p.value("orthographic", orthographic);
    cullingMask = p.value("cullingMask", cullingMask);
    if (auto it = p.find("backgroundColor"); it != p.end())
        if (auto c = Layouts::ReadColor(*it)) backgroundColor = *c;
}

std::string Camera::Describe() const { return "Camera depth=" + std::to_string(static_cast<int>(depth)); }

} // namespace Engine
