#pragma once
// The UI camera: what the renderer clears before drawing the canvases it renders, in which order
// cameras draw (depth), its projection and which render layers it draws (culling mask).
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    float depth = 0;
    bool orthographic = false;
    int cullingMask = -1; // every layer
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // Whether the camera draws nodes of that render layer.
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }
    void Deserialize(const Json& properties) override;
    std::string Describe() const override;
};

} // namespace Engine
