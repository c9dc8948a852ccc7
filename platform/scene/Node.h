#pragma once
// A node: a game object with its rect transform. Parents own their children, nodes own their
// components; a node without a parent is a root of its scene.
//
// Rect transform: the node's rectangle is placed in its parent's rectangle by its anchors (the
// fractions of the parent's rectangle its corners follow), its size delta (what it adds to the
// anchored span), its pivot (the point it rotates and scales around, as a fraction of its own
// rectangle) and its anchored position (the pivot's offset from the anchor reference point).
// Offsets are the same placement written as the corners' distances from their anchors.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Object.h"

namespace Engine {

class Scene;

class Node final : public Object {
public:
    // A new active node under `parent`, or a root of the active scene.
    static Node* Create(std::string name, Node* parent = nullptr);
    // A new active root node of `scene`.
    static Node* Create(std::string name, Scene& scene);
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // Sets the layer of this node and every node beneath it.
    void SetLayerRecursively(int layer);

    // ---- Hierarchy -------------------------------------------------------------------------
    Node* Parent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    Node& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;
    // Moves the node under `parent` (null: a root of its scene) as the last child. With
    // `worldPositionStays` the node keeps its place on screen.
    void SetParent(Node* parent, bool worldPositionStays = false);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Node& ancestor) const;
    // The descendant at a plain "a/b/c" path of child names (first match at each step), or
    // null. The empty path is this node.
    Node* Find(std::string_view path) const;
    // Visits this node and every node beneath it, parents first.
    void Visit(const std::function<void(Node&)>& visitor);

    // ---- Activation ------------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // ---- Rect transform --------------------------------------------------------------------
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 Pivot() const { return pivot_; }
    Vector2 AnchoredPosition() const { return anchoredPosition_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    Vector3 LocalScale() const { return localScale_; }
    Vector3 LocalEulerAngles() const { return localEulerAngles_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetLocalEulerAngles(Vector3 v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors span.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The pivot's position in the parent's space (z kept apart).
    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 v);
    // The pivot's position on screen.
    Vector3 Position() const;
    void SetPosition(Vector3 v);
    // The node's rectangle in its own space (the pivot at the origin).
    Rect GetRect() const;
    Vector2 Size() const { return GetRect().size(); }
    const Matrix2D& LocalToWorld() const;
    Matrix2D WorldToLocal() const { return LocalToWorld().Inverse(); }
    // The centre of the node's rectangle on screen, and its screen-aligned bounds.
    Vector2 WorldCenter() const;
    Rect WorldBounds() const;
    // Whether a screen point falls inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // ---- Components ------------------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (auto* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // The first T on this node or beneath it (parents first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The first T on this node or its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The layout this node was made from, for the layout loader's clones; may be empty.
    struct LayoutSource {
        std::shared_ptr<const Json> document;
        const Json* node = nullptr;
        std::string name;
    };
    const LayoutSource& Source() const { return source_; }
    void SetSource(LayoutSource source) { source_ = std::move(source); }

protected:
    void DestroyNow() override;

private:
    friend class Component;
    friend class SceneGraph;
    friend class SceneManager;

    explicit Node(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void SetParentInternal(Node* parent, Scene* scene, int index);
    std::unique_ptr<Node> Detach();
    void RefreshActive();
    void DestroyNewcomers(const std::vector<WeakRef<Node>>& nodes);
    void CollectActivationChanges(bool parentActive, std::vector<WeakRef<Node>>& changed);
    void MarkTransformDirty();
    void UpdateTransformCache() const;
    void NotifyDimensionsChanged();
    void NotifyChildrenChangedOnSelf();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    int layer_ = 0;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{}, sizeDelta_{100, 100};
    Vector3 localScale_ = Vector3::One(), localEulerAngles_{};
    float localZ_ = 0;

    mutable bool transformDirty_ = true;
    mutable Rect rect_{};
    mutable Vector2 localPosition2D_{};
    mutable Matrix2D localToWorld_{};

    LayoutSource source_;
};

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

template <class T>
T* Component::LayoutComponent(std::string_view path) const {
    Node* node = path.empty() ? node_ : LayoutNode(path);
    if (!node) return nullptr;
    T* found = node->GetComponent<T>();
    if (!found) LogMissingLayoutComponent(*this, path, typeid(T));
    return found;
}

// The path of a node from its scene's root ("UIRoot/Canvas_Popup/UIGiftPopup"), for logs and the
// driver's listings.
std::string NodePath(const Node& node);

} // namespace Engine
