#pragma once
// Draws its picture as a disc (the player's avatar): a fan of `segements` triangles around the
// centre, the sprite's texture mapped across the element's rectangle.
//   {"type": "Star.ImgRound", "segements": 48}
#include <cstdint>

#include "platform/ui/MeshEffect.h"

namespace Star {

class ImgRound : public Engine::MeshEffect {
public:
    std::int32_t segements = 36;

    void ModifyMesh(Engine::VertexHelper& mesh) override;
    void Deserialize(const Engine::Json& properties) override;
};

} // namespace Star
