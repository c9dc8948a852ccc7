#pragma once
// Something the renderer draws: a colour, a material, whether the pointer hits it, and its mesh
// (made by the graphic, then passed through the mesh effects on its node).
#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/MeshEffect.h"

namespace Engine {

class Canvas;

// The materials the UI uses: the default one and the greyed one of locked elements.
enum class UiMaterial { Default = 0, Grey = 1 };

class Graphic : public Component, public ILayoutElement {
public:
    bool raycastTarget = true;

    const Color& GetColor() const { return color_; }
    void SetColor(Color color);
    UiMaterial GetMaterial() const { return material_; }
    void SetMaterial(UiMaterial material);
    // The canvas that draws it (the nearest one above), or null.
    Canvas* GetCanvas() const;

    // Asks for the mesh to be made again (a property that changes the geometry changed).
    void SetVerticesDirty() { meshDirty_ = true; }
    // Asks the layout groups above it to arrange again (its preferred size changed).
    void SetLayoutDirty();
    // The graphic's mesh in its node's space, after the mesh effects.
    const VertexHelper& GetMesh();
    // Whether a screen point inside the rectangle hits the graphic (all of it, by default).
    virtual bool Raycast(Vector2 screenPoint) const;

    void Deserialize(const Json& properties) override;

protected:
    // A quad over the whole rectangle in the graphic's colour.
    virtual void PopulateMesh(VertexHelper& mesh);
    virtual void OnColorChanged() {}
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetVerticesDirty(); }

private:
    Color color_ = Color::White();
    UiMaterial material_ = UiMaterial::Default;
    VertexHelper mesh_;
    bool meshDirty_ = true;
    Rect meshRect_{};
};

// Reads "Default"/"Grey" (or 0/1); nothing for anything else.
std::optional<UiMaterial> ReadMaterial(const Json& value);

} // namespace Engine
