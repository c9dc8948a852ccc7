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

void ApplyGroup(const CanvasGroup& group, WalkState& state) {
    if (group.ignoreParentGroups) {
        state.alpha = group.alpha;
        state.blocks = group.blocksRaycasts;
    } else {
        state.alpha *= group.alpha;
        state.blocks = state.blocks && group.blocksRaycasts;
    }
}

void ApplyMask(const Node& node, WalkState& state) {
    Rect bounds = node.WorldBounds();
    state.clip = state.clipped ? Rect::Intersect(state.clip, bounds) : bounds;
    state.clipped = true;
}

// What one node brings to the walk, read in one pass over its components (this runs for every
// node on every raycast and every drawn frame): its canvas groups, applied to `state`, its first
// graphic, whether it masks what is beneath it, and whether it is a canvas drawing on its own.
struct NodeParts {
    Graphic* graphic = nullptr;
    bool masks = false;
    bool overridesSorting = false;
};

NodeParts ReadNode(const Node& node, WalkState& state) {
    NodeParts parts;
    for (auto& owned : node.Components()) {
        Component* c = owned.get();
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* graphic = ComponentCast<Graphic>(c)) {
            if (!parts.graphic && !graphic->IsDestroyRequested()) parts.graphic = graphic;
        } else if (auto* group = ComponentCast<CanvasGroup>(c)) {
            ApplyGroup(*group, state);
        } else if (auto* canvas = ComponentCast<Canvas>(c)) {
            parts.overridesSorting = parts.overridesSorting || canvas->OverrideSorting();
        } else if (ComponentCast<RectMask>(c)) {
            parts.masks = true;
        }
    }
    return parts;
}

// What the nodes above an overriding canvas make of it.
WalkState InheritedState(const Node& canvasNode) {
    std::vector<const Node*> ancestors;
    for (const Node* n = canvasNode.Parent(); n; n = n->Parent()) ancestors.push_back(n);
    WalkState state;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (ReadNode(**it, state).masks) ApplyMask(**it, state);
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
    NodeParts parts = ReadNode(node, state);
    if (parts.overridesSorting && &node != &canvas.GetNode()) return; // drawn with its own sorting order
    if (parts.graphic) out.push_back({parts.graphic, &canvas, state.alpha, state.blocks, raycastable, state.clipped, state.clip});
    if (parts.masks) ApplyMask(node, state);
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
