#include "platform/ui/UiDraw.h"

#include <algorithm>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {

struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Where a node stands in the whole tree: its scene, then sibling indices from the root.
std::vector<int> HierarchyKey(const Node& node) {
    std::vector<int> key;
    for (const Node* n = &node; n; n = n->Parent()) key.push_back(n->GetSiblingIndex());
    int sceneIndex = 0;
    auto& scenes = SceneGraph::Current().Scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == node.GetScene()) sceneIndex = static_cast<int>(i);
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}

void ApplyGroups(const Node& node, WalkState& state) {
    for (auto* g : node.GetComponents<CanvasGroup>()) {
        if (!g->IsActiveAndEnabled()) continue;
        if (g->ignoreParentGroups) {
            state.alpha = g->alpha;
            state.blocks = g->blocksRaycasts;
        } else {
            state.alpha *= g->alpha;
            state.blocks = state.blocks && g->blocksRaycasts;
        }
    }
}

void ApplyMask(const Node& node, WalkState& state) {
    auto* mask = node.GetComponent<RectMask>();
    if (!mask || !mask->IsActiveAndEnabled()) return;
    Rect bounds = node.WorldBounds();
    state.clip = state.clipped ? Rect::Intersect(state.clip, bounds) : bounds;
    state.clipped = true;
}

// What the nodes above an overriding canvas make of it.
WalkState InheritedState(const Node& canvasNode) {
    std::vector<const Node*> ancestors;
    for (const Node* n = canvasNode.Parent(); n; n = n->Parent()) ancestors.push_back(n);
    WalkState state;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        ApplyGroups(**it, state);
        ApplyMask(**it, state);
    }
    return state;
}

bool HasRaycaster(const Canvas& canvas) {
    for (const Node* n = &canvas.GetNode(); n; n = n->Parent()) {
        auto* raycaster = n->GetComponent<GraphicRaycaster>();
        if (raycaster && raycaster->IsActiveAndEnabled()) return true;
    }
    return false;
}

// Nodes whose destroy was asked for are left out: they go at the end of the frame, and the
// pointer input still to come in this frame must not reach them.
void Walk(Node& node, Canvas& canvas, bool raycastable, WalkState state, std::vector<DrawItem>& out) {
    if (!node.ActiveInHierarchy() || node.IsDestroyRequested()) return;
    if (&node != &canvas.GetNode())
        if (auto* nested = node.GetComponent<Canvas>(); nested && nested->IsActiveAndEnabled() && nested->OverrideSorting())
            return; // drawn with its own sorting order
    ApplyGroups(node, state);
    for (auto* graphic : node.GetComponents<Graphic>()) {
        if (!graphic->IsActiveAndEnabled() || graphic->IsDestroyRequested()) continue;
        out.push_back({graphic, &canvas, state.alpha, state.blocks, raycastable, state.clipped, state.clip});
        break; // one graphic per node
    }
    ApplyMask(node, state);
    for (int i = 0; i < node.ChildCount(); ++i) Walk(*node.GetChild(i), canvas, raycastable, state, out);
}

} // namespace

std::vector<DrawItem> CollectDrawList() {
    std::vector<DrawItem> out;
    auto* ui = UiSystem::Find();
    if (!ui) return out;
    struct Group {
        Canvas* canvas;
        int order;
        std::vector<int> key;
    };
    std::vector<Group> groups;
    for (Canvas* c : ui->Canvases()) {
        if (!c->IsActiveAndEnabled() || !(c->IsRootCanvas() || c->OverrideSorting())) continue;
        groups.push_back({c, c->EffectiveSortingOrder(), HierarchyKey(c->GetNode())});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto& a, auto& b) { return a.order != b.order ? a.order < b.order : a.key < b.key; });
    for (auto& g : groups) {
        WalkState state = g.canvas->IsRootCanvas() ? WalkState{} : InheritedState(g.canvas->GetNode());
        Walk(g.canvas->GetNode(), *g.canvas, HasRaycaster(*g.canvas), state, out);
    }
    return out;
}

} // namespace Engine
