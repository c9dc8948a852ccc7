/*
 * Replaces an image's mesh with a centre vertex and a closed ring of rim vertices joined into
 * triangles, taking the colour and texture range from the Image on the same node.
 */
#include "game/roster/main/ImgRound.h"

#include <cmath>
#include <numbers>

#include "platform/assets/Asset.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<ImgRound>("Star.ImgRound");
} // namespace

void ImgRound::Deserialize(const Engine::Json& properties) {
    Engine::LayoutProperties in(properties, *this);
    in.Read("segements", segements);
}

void ImgRound::ModifyMesh(Engine::VertexHelper& mesh) {
    mesh.Clear();
    const auto* image = GetComponent<Engine::Image>();
    // Leaving after Clear means that a missing image or a count below 1 adds no vertices; the
    // check also keeps the angle's division away from zero.
    if (!image || segements < 1) return;
    const Engine::Rect rect = GetNode().GetRect();
    const float r = rect.width / 2;
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    if (const auto& sprite = image->GetSprite()) {
        const Engine::Rect uv = sprite->UV();
        uMin = uv.x, vMin = uv.y, uMax = uv.x + uv.width, vMax = uv.y + uv.height;
    }
    const Engine::Color color = image->GetColor();
    const Engine::Vector2 centre{(uMin + uMax) / 2, (vMin + vMax) / 2};
    const Engine::Vector2 perUnit{rect.width > 0 ? (uMax - uMin) / rect.width : 0, rect.height > 0 ? (vMax - vMin) / rect.height : 0};
    mesh.AddVert({0, 0}, color, centre);
    // The loop is inclusive: 36 segments give rim vertices 1 to 37, the last lying on the first at
    // a full turn, so the closing triangle (36, 0, 37) needs no wrapped index.
    for (int i = 0; i <= segements; ++i) {
        const double angle = i * 2 * std::numbers::pi / segements;
        const Engine::Vector2 position{static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))};
        mesh.AddVert(position, color, {centre.x + position.x * perUnit.x, centre.y + position.y * perUnit.y});
    }
    for (int i = 1; i <= segements; ++i) mesh.AddTriangle(i, 0, i + 1);
}

} // namespace Star
