/*
 * Queues nodes whose layout has changed and rebuilds them together. A mark climbs to the outermost
 * enclosing group, which enters the queue once; RebuildDirty empties the queue and hands each root
 * to ForceRebuildImmediate. That measures from the leaves up and arranges from the root down,
 * first for widths and then for heights. A shared flag drops marks that the rebuild itself causes.
 * LayoutUtility merges the answers of several elements on one node into one size.
 */
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<LayoutElement>("LayoutElement");

struct LayoutState {
    // Weak, because a node may be destroyed between its mark and the rebuild.
    std::vector<WeakRef<Node>> dirty;
    bool rebuilding = false;
};
LayoutState& State() { return Runtime::Current().Service<LayoutState>(); }

template <class I>
bool HasActive(const Node& node) {
    for (auto& c : node.Components())
        if (c->IsActiveAndEnabled() && ComponentCast<I>(c.get())) return true;
    return false;
}

template <class I, class F>
void ForEachActive(const Node& node, F&& call) {
    for (auto& c : node.Components())
        if (auto* i = ComponentCast<I>(c.get()); i && c->IsActiveAndEnabled()) call(*i);
}

// Children come before their parent, so a group adds up totals that its children have already
// worked out. An inactive node cuts off its whole subtree.
void PostOrder(Node& node, const std::function<void(Node&)>& visit) {
    if (!node.ActiveInHierarchy()) return;
    for (int i = 0; i < node.ChildCount(); ++i) PostOrder(*node.GetChild(i), visit);
    visit(node);
}

// Parents come first, so a nested group arranges its children in the size it has just been given.
void PreOrder(Node& node, const std::function<void(Node&)>& visit) {
    if (!node.ActiveInHierarchy()) return;
    visit(node);
    for (int i = 0; i < node.ChildCount(); ++i) PreOrder(*node.GetChild(i), visit);
}

void SetLayout(Node& node, bool horizontal) {
    auto set = [horizontal](ILayoutController& c) { horizontal ? c.SetLayoutHorizontal() : c.SetLayoutVertical(); };
    // Self controllers set the node's own size before the others divide it up. They are
    // controllers too, so the second loop leaves them out to avoid running them twice.
    ForEachActive<ILayoutSelfController>(node, set);
    for (auto& c : node.Components())
        if (auto* controller = ComponentCast<ILayoutController>(c.get());
            controller && c->IsActiveAndEnabled() && !ComponentCast<ILayoutSelfController>(c.get()))
            set(*controller);
}

// Picks one answer for the node. A higher priority wins even with a smaller value: 40 from a
// LayoutElement at priority 1 beats 64 from an image at 0. At equal priority the larger value
// wins, and negative values are passed over; if no element answers, the fallback stands.
float Property(const Node& node, float (ILayoutElement::*getter)() const, float fallback) {
    float value = fallback;
    int priority = std::numeric_limits<int>::min();
    ForEachActive<ILayoutElement>(node, [&](ILayoutElement& e) {
        float v = (e.*getter)();
        if (v < 0) return;
        if (e.LayoutPriority() > priority) {
            priority = e.LayoutPriority();
            value = v;
        } else if (e.LayoutPriority() == priority && v > value) {
            value = v;
        }
    });
    return value;
}
} // namespace

void LayoutRebuilder::MarkLayoutForRebuild(Node& node) {
    auto& state = State();
    // Sizes set by a rebuild can trigger further marks; taking them would queue the same work
    // again.
    if (state.rebuilding) return;
    Node* root = &node;
    // Climbs only while the direct parent has an active group; the first parent without one ends
    // the chain.
    for (Node* p = node.Parent(); p && HasActive<LayoutGroup>(*p); p = p->Parent()) root = p;
    // With no active controller at either end there is nothing to arrange, so plain nodes are not
    // queued.
    if (!HasActive<ILayoutController>(*root) && !HasActive<ILayoutController>(node)) return;
    for (auto& d : state.dirty)
        if (d.Get() == root) return;
    state.dirty.emplace_back(root);
}

void LayoutRebuilder::ForceRebuildImmediate(Node& root) {
    auto& state = State();
    // A nested call must leave the flag set for the call around it; only the outermost one clears
    // it.
    bool outer = !state.rebuilding;
    state.rebuilding = true;
    // Widths are finished throughout the tree before heights are measured, since a height can
    // depend on the width, as in a flexible grid.
    for (bool horizontal : {true, false}) {
        PostOrder(root, [horizontal](Node& n) {
            ForEachActive<ILayoutElement>(n, [horizontal](ILayoutElement& e) {
                horizontal ? e.CalculateLayoutInputHorizontal() : e.CalculateLayoutInputVertical();
            });
        });
        PreOrder(root, [horizontal](Node& n) { SetLayout(n, horizontal); });
    }
    if (outer) state.rebuilding = false;
}

void LayoutRebuilder::RebuildDirty() {
    auto& state = State();
    // Outermost first; a root beneath another dirty root is rebuilt with it.
    auto dirty = std::move(state.dirty);
    // A moved-from vector has unspecified content, so it is emptied explicitly before new marks
    // arrive.
    state.dirty.clear();
    for (auto& weak : dirty) {
        Node* node = weak.Get();
        if (!node) continue;
        bool covered = false;
        for (auto& other : dirty)
            if (Node* o = other.Get(); o && o != node && node->IsChildOf(*o)) covered = true;
        if (!covered) ForceRebuildImmediate(*node);
    }
}


float LayoutUtility::GetMinSize(const Node& node, int axis) {
    return Property(node, axis == 0 ? &ILayoutElement::MinWidth : &ILayoutElement::MinHeight, 0);
}

// Never answers less than the minimum: a minimum of 120 with a preferred size of 80 gives 120.
float LayoutUtility::GetPreferredSize(const Node& node, int axis) {
    float preferred = Property(node, axis == 0 ? &ILayoutElement::PreferredWidth : &ILayoutElement::PreferredHeight, 0);
    return std::max(GetMinSize(node, axis), preferred);
}

// The fallback of 0 turns the -1 that means no weight into a number that can be summed.
float LayoutUtility::GetFlexibleSize(const Node& node, int axis) {
    return Property(node, axis == 0 ? &ILayoutElement::FlexibleWidth : &ILayoutElement::FlexibleHeight, 0);
}

void LayoutElement::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.Read("ignoreLayout", ignoreLayout);
    in.Read("minWidth", minWidth);
    in.Read("minHeight", minHeight);
    in.Read("preferredWidth", preferredWidth);
    in.Read("preferredHeight", preferredHeight);
    in.Read("flexibleWidth", flexibleWidth);
    in.Read("flexibleHeight", flexibleHeight);
    in.Read("layoutPriority", layoutPriority);
}

void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(GetNode()); }
void LayoutElement::OnDisable() {
    if (!IsDestroying()) LayoutRebuilder::MarkLayoutForRebuild(GetNode());
}

} // namespace Engine
