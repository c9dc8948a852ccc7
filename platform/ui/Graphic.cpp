/*
 * Keeps a graphic's colour, material and cached mesh. Changes only mark the mesh dirty; GetMesh
 * rebuilds it when next asked, letting the graphic fill it and then the enabled mesh effects alter
 * it. Layout changes go separately to the layout rebuilder.
 */
#include "platform/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

// Corners run lower left, upper left, upper right, lower right. Indices count from the vertices
// already present: after one quad the next uses 4, 5, 6 and 6, 7, 4.
void VertexHelper::AddQuad(Rect p, Rect uv, Color color) {
    int start = CurrentVertCount();
    AddVert(p.min(), color, uv.min());
    AddVert({p.xMin(), p.yMax()}, color, {uv.xMin(), uv.yMax()});
    AddVert(p.max(), color, uv.max());
    AddVert({p.xMax(), p.yMin()}, color, {uv.xMax(), uv.yMin()});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void MeshEffect::OnEnable() {
    // The cached mesh has the effect baked in or lacks it, so switching the effect must rebuild
    // it.
    if (auto* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}

void MeshEffect::OnDisable() {
    if (auto* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}

void Graphic::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    OnColorChanged();
    SetVerticesDirty();
}

void Graphic::SetMaterial(UiMaterial material) { material_ = material; }

Canvas* Graphic::GetCanvas() const {
    for (Node* n = &GetNode(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

void Graphic::SetLayoutDirty() { LayoutRebuilder::MarkLayoutForRebuild(GetNode()); }

const VertexHelper& Graphic::GetMesh() {
    Rect rect = GetNode().GetRect();
    // Comparing the rectangle as well catches a resize that nobody reported.
    if (!meshDirty_ && rect == meshRect_) return mesh_;
    meshDirty_ = false;
    meshRect_ = rect;
    mesh_.Clear();
    PopulateMesh(mesh_);
    // Effects run in component order, each on the result of the one before.
    for (auto* effect : GetNode().GetComponents<MeshEffect>())
        if (effect->IsActiveAndEnabled()) effect->ModifyMesh(mesh_);
    return mesh_;
}

bool Graphic::Raycast(Vector2) const { return true; }

void Graphic::PopulateMesh(VertexHelper& mesh) { mesh.AddQuad(GetNode().GetRect(), {0, 0, 1, 1}, color_); }

void Graphic::OnEnable() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Graphic::OnDisable() {
    if (!IsDestroying()) SetLayoutDirty(); // a parent group hears of a destroyed child itself
}

std::optional<UiMaterial> ReadMaterial(const Json& v) {
    if (v.is_number_integer()) return v.get<int>() == 1 ? UiMaterial::Grey : UiMaterial::Default;
    if (v.is_string()) {
        if (v == "Grey" || v == "Gray") return UiMaterial::Grey;
        if (v == "Default") return UiMaterial::Default;
    }
    return std::nullopt;
}

void Graphic::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.Read("raycastTarget", raycastTarget);
    Color color = color_;
    // Goes through the setter so that OnColorChanged runs and the mesh is rebuilt.
    if (in.Read("color", color)) SetColor(color);
    if (const Json* m = in.Find("material")) {
        if (auto material = ReadMaterial(*m)) SetMaterial(*material);
        else in.Reject("material", *m, "\"Default\" or \"Grey\"");
    }
}

} // namespace Engine
