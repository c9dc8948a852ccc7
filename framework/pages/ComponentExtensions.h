/*
 * Reads and changes a component's node through static templates that work for any type with a
 * GetNode method. Setters pass a small change to Apply, which runs it on the node and returns the
 * same pointer with its own type, so calls can be nested. Angles on screen are computed here by
 * adding up the parent chain, while the other getters read the node directly. No state is kept,
 * and the component pointer is not tested, so it must not be null.
 */
#pragma once
// Chainable shortcuts on the node of any component; every setter returns the component:
//   ComponentExtensions::SetScale(ComponentExtensions::SetActive(label, true), 1.2f);
// Rotations are Euler angles in degrees (the engine's nodes turn about z), so Rotation and
// LocalRotation are the same values as EulerAngles and LocalEulerAngles.
#include <algorithm>
#include <vector>

#include "platform/scene/Math.h"
#include "platform/scene/Node.h"
#include "platform/ui/LayoutRebuilder.h"

namespace OFramework {

class ComponentExtensions {
public:
    // Returns the node itself by reference, for calls that have no shortcut here.
    template <class C> static Engine::Node& RectTransform(C* c) { return c->GetNode(); }

    template <class C> static bool GetActive(C* c) { return c->GetNode().ActiveSelf(); }
    // Capturing by reference is fine here and in the setters below, because Apply runs the change
    // before it returns and never stores it.
    template <class C> static C* SetActive(C* c, bool active) { return Apply(c, [&](Engine::Node& n) { n.SetActive(active); }); }

    // Null for a node without a parent; WorldAngles relies on this to end its walk.
    template <class C> static Engine::Node* GetParent(C* c) { return c->GetNode().Parent(); }
    template <class C> static C* SetParent(C* c, Engine::Node* parent, bool worldPositionStays = false) {
        return Apply(c, [&](Engine::Node& n) { n.SetParent(parent, worldPositionStays); });
    }

    template <class C> static Engine::Vector3 GetPosition(C* c) { return c->GetNode().Position(); }
    template <class C> static C* SetPosition(C* c, Engine::Vector3 v) { return Apply(c, [&](Engine::Node& n) { n.SetPosition(v); }); }
    template <class C> static Engine::Vector3 GetLocalPosition(C* c) { return c->GetNode().LocalPosition(); }
    template <class C> static C* SetLocalPosition(C* c, Engine::Vector3 v) { return Apply(c, [&](Engine::Node& n) { n.SetLocalPosition(v); }); }
    template <class C> static Engine::Vector2 GetAnchorPosition(C* c) { return c->GetNode().AnchoredPosition(); }
    template <class C> static C* SetAnchorPosition(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetAnchoredPosition(v); }); }

    // The angles on screen: the node's own plus its parents'.
    template <class C> static Engine::Vector3 GetEulerAngles(C* c) { return WorldAngles(&c->GetNode()); }
    // Takes an angle on screen and stores what remains after the parents' share. With a parent at
    // z 30 and a grandparent at z 10, asking for 90 stores 90 - 40 = 50, and GetEulerAngles adds
    // up to 90 again. Without a parent the share is zero and the value is stored as given. The
    // result holds for the present parents only: turning one later turns this node on screen too.
    template <class C> static C* SetEulerAngles(C* c, Engine::Vector3 v) {
        return Apply(c, [&](Engine::Node& n) { n.SetLocalEulerAngles(v - WorldAngles(n.Parent())); });
    }
    // Relative to the parent, so it equals GetEulerAngles only when the parents' angles add up to
    // zero.
    template <class C> static Engine::Vector3 GetLocalEulerAngles(C* c) { return c->GetNode().LocalEulerAngles(); }
    template <class C> static C* SetLocalEulerAngles(C* c, Engine::Vector3 v) { return Apply(c, [&](Engine::Node& n) { n.SetLocalEulerAngles(v); }); }
    template <class C> static Engine::Vector3 GetRotation(C* c) { return GetEulerAngles(c); }
    template <class C> static C* SetRotation(C* c, Engine::Vector3 v) { return SetEulerAngles(c, v); }
    template <class C> static Engine::Vector3 GetLocalRotation(C* c) { return GetLocalEulerAngles(c); }
    template <class C> static C* SetLocalRotation(C* c, Engine::Vector3 v) { return SetLocalEulerAngles(c, v); }
    // No rotation.
    template <class C> static C* Identity(C* c) { return SetLocalEulerAngles(c, {}); }

    template <class C> static Engine::Vector3 GetScale(C* c) { return c->GetNode().LocalScale(); }
    template <class C> static C* SetScale(C* c, Engine::Vector3 v) { return Apply(c, [&](Engine::Node& n) { n.SetLocalScale(v); }); }
    // Sets all three axes, z included: 1.2 becomes (1.2, 1.2, 1.2). Use the vector overload to
    // keep an axis different.
    template <class C> static C* SetScale(C* c, float s) { return SetScale(c, Engine::Vector3{s, s, s}); }

    template <class C> static Engine::Vector2 GetAnchorMax(C* c) { return c->GetNode().AnchorMax(); }
    template <class C> static C* SetAnchorMax(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetAnchorMax(v); }); }
    template <class C> static Engine::Vector2 GetAnchorMin(C* c) { return c->GetNode().AnchorMin(); }
    template <class C> static C* SetAnchorMin(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetAnchorMin(v); }); }
    template <class C> static Engine::Vector2 GetOffsetMax(C* c) { return c->GetNode().OffsetMax(); }
    template <class C> static C* SetOffsetMax(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetOffsetMax(v); }); }
    template <class C> static Engine::Vector2 GetOffsetMin(C* c) { return c->GetNode().OffsetMin(); }
    template <class C> static C* SetOffsetMin(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetOffsetMin(v); }); }
    template <class C> static Engine::Vector2 GetPivot(C* c) { return c->GetNode().Pivot(); }
    template <class C> static C* SetPivot(C* c, Engine::Vector2 v) { return Apply(c, [&](Engine::Node& n) { n.SetPivot(v); }); }

    template <class C> static C* SetAsFirstSibling(C* c) { return Apply(c, [](Engine::Node& n) { n.SetAsFirstSibling(); }); }
    template <class C> static C* SetAsLastSibling(C* c) { return Apply(c, [](Engine::Node& n) { n.SetAsLastSibling(); }); }

    // Rebuilds the layout of the component's rectangle now; with `withChildren`, of every
    // rectangle beneath it too, the deepest first.
    template <class C> static C* ForceRebuildImmediate(C* c, bool withChildren = false) {
        return Apply(c, [&](Engine::Node& n) { RebuildLayout(n, withChildren); });
    }

private:
    // C is deduced from the argument, so a chain that starts with a derived component keeps that
    // type to its end instead of falling back to a base class.
    template <class C, class F>
    static C* Apply(C* c, F&& change) {
        change(c->GetNode());
        return c;
    }
    // Adding angles is enough because the nodes turn about one axis. The sum is not wrapped: 200
    // on the node and 200 on its parent give 400, not 40. A null node gives zero, which
    // SetEulerAngles uses for a node without a parent.
    static Engine::Vector3 WorldAngles(const Engine::Node* node) {
        Engine::Vector3 angles{};
        for (; node; node = node->Parent()) angles = angles + node->LocalEulerAngles();
        return angles;
    }
    static void RebuildLayout(Engine::Node& node, bool withChildren) {
        if (!withChildren) {
            Engine::LayoutRebuilder::ForceRebuildImmediate(node);
            return;
        }
        std::vector<Engine::Node*> nodes; // parents first; rebuilt in reverse
        // The nodes are gathered first and rebuilt after the walk, so a rebuild cannot disturb the
        // traversal. The pointers must stay valid until the loop below ends.
        node.Visit([&](Engine::Node& n) { nodes.push_back(&n); });
        // Going backwards puts children before their parents, so a parent is laid out from
        // finished children. If A holds B and B holds D, the visit gives A, B, D and the rebuild
        // runs D, B, A.
        std::for_each(nodes.rbegin(), nodes.rend(), [](Engine::Node* n) { Engine::LayoutRebuilder::ForceRebuildImmediate(*n); });
    }
};

} // namespace OFramework
