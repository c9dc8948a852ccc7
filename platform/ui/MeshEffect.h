#pragma once
// Geometry of a graphic, in its node's space, and the hook that lets a component rewrite it
// (a round avatar picture draws its sprite as a disc).
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace Engine {

struct UIVertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int CurrentVertCount() const { return static_cast<int>(vertices_.size()); }
    int CurrentIndexCount() const { return static_cast<int>(indices_.size()); }
    void AddVert(Vector2 position, Color color, Vector2 uv) { vertices_.push_back({position, color, uv}); }
    void AddTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }
    // Two triangles over four new vertices (lower-left, upper-left, upper-right, lower-right).
    void AddQuad(Rect position, Rect uv, Color color);
    const std::vector<UIVertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

class MeshEffect : public Component {
public:
    virtual void ModifyMesh(VertexHelper& mesh) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
