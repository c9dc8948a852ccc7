/*
 * Places root canvases on the screen, works out their scale and sorting, and combines the canvas
 * groups above a node. A canvas registers with the UI system when enabled and then sizes itself
 * through RefreshPlacement, which asks the scaler on its node for the scale. Nesting is not
 * stored: each question walks up the parents again, so moving a node or disabling a canvas changes
 * the next answer. The group queries walk the same way, through one shared helper.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/runtime/Screen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Canvas>("Canvas") &&
                        ComponentRegistry::Register<CanvasScaler>("CanvasScaler") &&
                        ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster") &&
                        ComponentRegistry::Register<CanvasGroup>("CanvasGroup");

// Starts at the parent, so a canvas never finds itself. Disabled canvases are passed over, which
// makes a canvas beneath only disabled ones a root.
Canvas* ParentCanvas(const Node& node) {
    for (Node* n = node.Parent(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

// Visits the enabled groups from the node outwards. A group that ignores its parents ends the walk
// only after its own node is finished, so the other groups on that node still count.
template <class F>
void ForGroups(const Node& node, F&& visit) {
    for (const Node* n = &node; n; n = n->Parent()) {
        bool stop = false;
        for (auto* group : n->GetComponents<CanvasGroup>()) {
            if (!group->IsActiveAndEnabled()) continue;
            visit(*group);
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

bool Canvas::IsRootCanvas() const { return ParentCanvas(GetNode()) == nullptr; }

// Climbs until a canvas overrides the sorting or has no parent canvas. A nested canvas with order
// 5 and no override, under a root with order 2, yields 2.
int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting_) return sortingOrder_;
    Canvas* parent = ParentCanvas(GetNode());
    return parent ? parent->EffectiveSortingOrder() : sortingOrder_;
}

// The scaler of the outermost canvas decides for the canvases nested in it; without an enabled one
// a canvas unit is one pixel.
float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* parent = ParentCanvas(root->GetNode())) root = parent;
    auto* scaler = root->GetComponent<CanvasScaler>();
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return scaler && scaler->IsActiveAndEnabled() ? scaler->ComputeScaleFactor(screen) : 1.f;
}

// Size times scale has to give the screen: at 1080x1920 with a scale of 1.5 the canvas is 720x1280
// units. World-space and nested canvases keep the placement they have.
void Canvas::RefreshPlacement() {
    if (renderMode == RenderMode::WorldSpace || !IsRootCanvas()) return;
    Node& node = GetNode();
    float scale = ScaleFactor();
    // The scale divides the screen size below, so zero or less falls back to 1.
    if (scale <= 0) scale = 1;
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // With both anchors on one point the size delta is the full size, and the central pivot lets
    // half the screen serve as the position.
    node.SetAnchors({0, 0}, {0, 0});
    node.SetPivot({0.5f, 0.5f});
    node.SetSizeDelta(screen / scale);
    node.SetLocalScale({scale, scale, 1});
    node.SetLocalEulerAngles({});
    // Placed on the screen itself, wherever the node it hangs under is.
    node.SetPosition({screen.x / 2, screen.y / 2, node.Position().z});
}

void Canvas::OnEnable() {
    UiSystem::Current().Register(this);
    RefreshPlacement();
}

void Canvas::OnDisable() {
    if (auto* ui = UiSystem::Find()) ui->Unregister(this);
}

void Canvas::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.ReadEnum("renderMode", renderMode, {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"});
    in.Read("pixelPerfect", pixelPerfect);
    in.Read("sortingOrder", sortingOrder_);
    in.Read("overrideSorting", overrideSorting_);
    if (auto path = in.Text("worldCamera")) worldCamera = LayoutComponent<Camera>(*path);
}

std::string Canvas::Describe() const { return "Canvas order=" + std::to_string(EffectiveSortingOrder()); }

// For a 1440x1280 screen and a 720x1280 reference the ratios are 2 and 1: Expand gives 1, Shrink
// gives 2, and matching at 0.5 gives 2^0.5, about 1.41. A match of 0 follows the width, 1 the
// height.
float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
        // Averaged in log space, so halving one axis and doubling the other cancel out.
        return std::pow(2.f, std::log2(sx) + (std::log2(sy) - std::log2(sx)) * matchWidthOrHeight);
    }
    return 1;
}

void CanvasScaler::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.ReadEnum("uiScaleMode", uiScaleMode, {"ConstantPixelSize", "ScaleWithScreenSize"});
    in.Read("referenceResolution", referenceResolution);
    in.ReadEnum("screenMatchMode", screenMatchMode, {"MatchWidthOrHeight", "Expand", "Shrink"});
    in.Read("matchWidthOrHeight", matchWidthOrHeight);
    in.Read("scaleFactor", scaleFactor);
}

void CanvasGroup::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.Read("alpha", alpha);
    in.Read("interactable", interactable);
    in.Read("blocksRaycasts", blocksRaycasts);
    in.Read("ignoreParentGroups", ignoreParentGroups);
}

std::string CanvasGroup::Describe() const {
    std::string text = "CanvasGroup alpha=" + std::to_string(alpha).substr(0, 4);
    if (!interactable) text += " not-interactable";
    if (!blocksRaycasts) text += " no-raycasts";
    return text;
}

// Alphas multiply: a group at 0.5 inside another at 0.5 leaves 0.25. With no groups the result is
// 1.
float CanvasGroup::EffectiveAlpha(const Node& node) {
    float alpha = 1;
    ForGroups(node, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
    bool allowed = true;
    ForGroups(node, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Node& node) {
    bool allowed = true;
    ForGroups(node, [&](const CanvasGroup& g) { allowed = allowed && g.blocksRaycasts; });
    return allowed;
}

} // namespace Engine
