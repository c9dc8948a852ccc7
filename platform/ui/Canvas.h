#pragma once
// Canvases and what hangs on them. A root canvas covers the screen; its scaler decides how many
// canvas units a screen pixel is. Canvases draw, and are hit by the pointer, in sorting order
// (higher on top); a nested canvas draws with its parent unless it overrides the sorting.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Node.h"
#include "platform/ui/Camera.h"

namespace Engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool pixelPerfect = false;
    WeakRef<Camera> worldCamera;

    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    // A canvas with no canvas above it.
    bool IsRootCanvas() const;
    // The sorting order that decides where this canvas draws: its own when it is a root or
    // overrides the sorting, else its parent canvas's.
    int EffectiveSortingOrder() const;
    float ScaleFactor() const;
    // Sizes a root screen-space canvas to the screen and centres it there, whatever its parent.
    void RefreshPlacement();

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{720, 1280};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;
    float scaleFactor = 1; // for a constant pixel size

    // Screen pixels per canvas unit for a screen of that size. "Expand" keeps the whole reference
    // resolution visible: the canvas grows along the axis where the screen has room to spare.
    float ComputeScaleFactor(Vector2 screen) const;
    void Deserialize(const Json& properties) override;
};

// Makes a canvas (and the canvases nested in it) reachable by the pointer.
class GraphicRaycaster : public Component {};

// Alpha, interactability and raycast blocking for everything beneath a node.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

    // The combined effect of the groups on a node and its ancestors (up to one that ignores
    // its parents); disabled groups count for nothing.
    static float EffectiveAlpha(const Node& node);
    static bool AllowsInteraction(const Node& node);
    static bool AllowsRaycasts(const Node& node);
};

} // namespace Engine
