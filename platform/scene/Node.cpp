/*
 * Keeps the node tree: who owns a node, whether it is active, where its rectangle lies and how it
 * is taken down. A node is owned by its parent's child list or by its scene's root list, while
 * parent_ and scene_ point back without owning. Transform setters mark the node and its subtree
 * dirty, and getters recompute on demand, parent first. Component callbacks may change the tree
 * while it is being walked, so the code around them goes through weak snapshots or rereads the
 * lists.
 */
#include "platform/scene/Node.h"

#include <algorithm>

#include "platform/runtime/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {
namespace {
// Where the anchors differ, the node's size depends on its parent's size.
bool Stretches(const Node& node) {
    return node.AnchorMin().x != node.AnchorMax().x || node.AnchorMin().y != node.AnchorMax().y;
}

// Weak copies of a list, for loops whose callbacks may add or destroy items. An item destroyed
// meanwhile tests false, and one added meanwhile is not visited in that round.
template <class T>
std::vector<WeakRef<T>> Snapshot(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<WeakRef<T>> out;
    out.reserve(list.size());
    for (auto& item : list) out.emplace_back(item.get());
    return out;
}
} // namespace

Node::Node(std::string name) : name_(std::move(name)) {}

// The explicit pops fix the order, since std::vector promises none for destroying its elements.
Node::~Node() {
    // Components go before children, both newest first, as their destroys were announced.
    while (!components_.empty()) components_.pop_back();
    while (!children_.empty()) children_.pop_back();
}

Node* Node::Create(std::string name, Node* parent) {
    auto owned = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* node = owned.get();
    if (parent) {
        node->parent_ = parent;
        node->scene_ = parent->scene_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& scene = SceneGraph::Current().ActiveScene();
        node->scene_ = &scene;
        scene.roots_.push_back(std::move(owned));
    }
    // Set directly instead of through RefreshActive, as a new node has no components to reconcile.
    node->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    // The parent hears of the child last, when it is linked, has its scene and knows its active
    // state.
    if (parent) parent->NotifyChildrenChangedOnSelf();
    return node;
}

Node* Node::Create(std::string name, Scene& scene) {
    auto owned = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* node = owned.get();
    node->scene_ = &scene;
    node->activeInHierarchy_ = true;
    scene.roots_.push_back(std::move(owned));
    return node;
}

void Node::SetLayerRecursively(int layer) {
    Visit([layer](Node& n) { n.layer_ = layer; });
}

Node& Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

// An index out of range gives null.
Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index].get();
}

// A node counts as a child of itself, which lets SetParent refuse a node as its own parent with
// the same test.
bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

// Takes the path one name at a time and goes down into the first child that matches, active or
// not. There is no backtracking: if the first of two children named "a" has no "b", "a/b" gives
// null even when the second has one. Empty segments are skipped, so "a//b/" equals "a/b" and an
// empty path gives this node.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty()) continue;
        const Node* next = nullptr;
        for (auto& child : current->children_)
            if (child->name_ == segment) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

// Parents come before their children. The child count is reread on each step, so children that the
// visitor appends are visited too.
void Node::Visit(const std::function<void(Node&)>& visitor) {
    visitor(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(visitor);
}

// ---- Hierarchy changes -------------------------------------------------------------------------

std::unique_ptr<Node> Node::Detach() {
    // parent_ and scene_ must still describe the place the node is leaving, because they choose
    // the list, and the node must be in it. Neither pointer is changed here.
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
}

void Node::SetParentInternal(Node* parent, Scene* scene, int index) {
    // Detaching comes before parent_ changes, since Detach finds the old list through it. The
    // index is then clamped against a list that no longer holds this node.
    auto owned = Detach();
    Node* oldParent = parent_;
    parent_ = parent;
    if (scene_ != scene) Visit([scene](Node& n) { n.scene_ = scene; });
    auto& list = parent ? parent->children_ : scene->roots_;
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(owned));
    // The cached matrix and size were derived from the old parent.
    MarkTransformDirty();
    if (oldParent) oldParent->NotifyChildrenChangedOnSelf();
    for (auto& c : Snapshot(components_))
        if (c) c->OnTransformParentChanged();
    if (parent) parent->NotifyChildrenChangedOnSelf();
    // The new parent may differ in active state, so the subtree is brought into line once the move
    // itself is complete.
    RefreshActive();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        Debug::LogError("Cannot move " + NodePath(*this) + " under its own descendant " + NodePath(*parent));
        return;
    }
    // Taken before the move, because afterwards the position would be worked out from the new
    // parent. Rotation and scale are not compensated, so they keep their local values under the
    // new parent.
    Vector3 position = Position();
    // A node that becomes a root stays in its scene. The huge index is clamped to the end of the
    // list, which makes the node the last sibling.
    SetParentInternal(parent, parent ? parent->scene_ : scene_, 1 << 30);
    if (worldPositionStays) SetPosition(position);
}

int Node::GetSiblingIndex() const {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current) return;
    // The node is removed before it is inserted, so `index` is its final position: moving A to 2
    // in [A, B, C] leaves [B, C], then gives [B, C, A].
    auto owned = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(owned));
    if (parent_) parent_->NotifyChildrenChangedOnSelf();
}

void Node::NotifyChildrenChangedOnSelf() {
    for (auto& c : Snapshot(components_))
        if (c) c->OnTransformChildrenChanged();
}

// ---- Activation ----------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
    // The parent is told even when an inactive ancestor keeps the effective state unchanged.
    if (parent_) parent_->NotifyChildrenChangedOnSelf();
}

// A node whose effective state stays the same ends the descent, because what lies beneath depends
// on it and on flags that did not change. `changed` lists parents before their children, and
// RefreshActive reconciles in that order.
void Node::CollectActivationChanges(bool parentActive, std::vector<WeakRef<Node>>& changed) {
    bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.emplace_back(this);
    for (auto& child : children_) child->CollectActivationChanges(now, changed);
}

// Sets the new hierarchy state everywhere first, then runs the callbacks, each of which sees
// the tree as it is by then.
void Node::RefreshActive() {
    std::vector<WeakRef<Node>> changed;
    // A root counts as having an active parent.
    CollectActivationChanges(!parent_ || parent_->activeInHierarchy_, changed);
    for (auto& weak : changed) {
        Node* node = weak.Get();
        if (!node) continue;
        for (auto& c : Snapshot(node->components_))
            if (c) c->Reconcile();
    }
}

// ---- Rect transform ------------------------------------------------------------------------

void Node::MarkTransformDirty() {
    // Below a dirty node everything is dirty already, so the walk can stop here. That holds
    // because UpdateTransformCache brings the parent up to date before it clears a node's own
    // flag.
    if (transformDirty_) return;
    transformDirty_ = true;
    for (auto& child : children_) child->MarkTransformDirty();
}

// Works out the rectangle and world matrix, going up through the parents as far as they are dirty.
// In a 400x200 parent with pivot (0.5, 0.5), anchors (0, 0) to (1, 1), sizeDelta (-20, -20) and
// the same pivot give a size of 380x180, a rect starting at (-190, -90) and an anchor reference of
// (0, 0).
void Node::UpdateTransformCache() const {
    if (!transformDirty_) return;
    Rect parentRect = parent_ ? parent_->GetRect() : Rect{};
    Vector2 parentSize = parentRect.size();
    Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    // The rectangle is in the node's own space, where the pivot is the origin.
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // The reference point lies inside the anchor rectangle at the fraction given by the pivot;
    // anchoredPosition_ is measured from it.
    Vector2 anchorReference =
        parentRect.min() + Vector2::Scale(parentSize, anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_));
    localPosition2D_ = anchorReference + anchoredPosition_;
    Matrix2D local = Matrix2D::TRS(localPosition2D_, localEulerAngles_.z, {localScale_.x, localScale_.y});
    localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
    transformDirty_ = false;
}

// Passes a size change down to the children whose anchors are apart. A child with coinciding
// anchors keeps its size, so its branch is left out.
void Node::NotifyDimensionsChanged() {
    for (auto& c : Snapshot(components_))
        if (c) c->OnRectTransformDimensionsChange();
    for (size_t i = 0; i < children_.size(); ++i)
        if (Stretches(*children_[i])) children_[i]->NotifyDimensionsChanged();
}

void Node::SetAnchorMin(Vector2 v) { SetAnchors(v, anchorMax_); }
void Node::SetAnchorMax(Vector2 v) { SetAnchors(anchorMin_, v); }

void Node::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    MarkTransformDirty();
    NotifyDimensionsChanged();
}

// The pivot shifts the rectangle but leaves its size alone, so no dimension callback is sent.
void Node::SetPivot(Vector2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    MarkTransformDirty();
}

void Node::SetAnchoredPosition(Vector2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    MarkTransformDirty();
}

void Node::SetSizeDelta(Vector2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    MarkTransformDirty();
    NotifyDimensionsChanged();
}

void Node::SetLocalScale(Vector3 v) {
    if (v == localScale_) return;
    localScale_ = v;
    MarkTransformDirty();
}

void Node::SetLocalEulerAngles(Vector3 v) {
    if (v == localEulerAngles_) return;
    localEulerAngles_ = v;
    MarkTransformDirty();
}

// The offsets are the distances of the lower left and upper right corners from the matching
// corners of the anchor rectangle. Position (10, 0), sizeDelta (100, 50) and pivot (0.5, 0.5) give
// (-40, -25) and (60, 25).
Vector2 Node::OffsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 Node::OffsetMax() const { return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_); }

// Moves the lower left corner and holds the upper right one. Raising x from -40 to -30 in the
// example above moves the position from 10 to 15 and cuts the width from 100 to 90, so the right
// offset is still 15 + 45 = 60.
void Node::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - OffsetMin();
    anchoredPosition_ += Vector2::Scale(offset, Vector2::One() - pivot_);
    SetSizeDelta(sizeDelta_ - offset);
    // The position was written directly, and SetSizeDelta marks nothing when the size comes out
    // equal.
    MarkTransformDirty();
}

void Node::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - OffsetMax();
    // The mirror case: weighting by the pivot holds the lower left corner in place.
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    SetSizeDelta(sizeDelta_ + offset);
    MarkTransformDirty();
}

// Solves the size formula of UpdateTransformCache for sizeDelta: a width of 380 in a 400 wide
// parent with anchors 0 to 1 needs -20. Axis 0 is the width, any other value the height.
void Node::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parentSize = parent_ ? parent_->Size() : Vector2{};
    Vector2 delta = sizeDelta_;
    if (axis == 0) delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

Vector3 Node::LocalPosition() const {
    UpdateTransformCache();
    return {localPosition2D_.x, localPosition2D_.y, localZ_};
}

void Node::SetLocalPosition(Vector3 v) {
    // The anchor reference is recovered from the cached position, so the cache has to be current
    // first. A change in z alone marks nothing dirty, as z is not part of the matrix.
    UpdateTransformCache();
    Vector2 anchorReference = localPosition2D_ - anchoredPosition_;
    localZ_ = v.z;
    SetAnchoredPosition(v.XY() - anchorReference);
}

// x and y are in world space, but z is the node's own value and is not combined with its parents'.
Vector3 Node::Position() const {
    const Matrix2D& m = LocalToWorld();
    return {m.tx, m.ty, localZ_};
}

void Node::SetPosition(Vector3 v) {
    Vector2 local = parent_ ? parent_->WorldToLocal().MultiplyPoint(v.XY()) : v.XY();
    SetLocalPosition({local.x, local.y, v.z});
}

Rect Node::GetRect() const {
    UpdateTransformCache();
    return rect_;
}

const Matrix2D& Node::LocalToWorld() const {
    UpdateTransformCache();
    return localToWorld_;
}

Vector2 Node::WorldCenter() const { return LocalToWorld().MultiplyPoint(GetRect().center()); }

Rect Node::WorldBounds() const {
    Rect r = GetRect();
    const Matrix2D& m = LocalToWorld();
    // A rotation can make any corner the outermost, so all four are compared: a 100x100 square
    // turned by 45 degrees has bounds about 141 wide.
    Vector2 corners[4] = {m.MultiplyPoint(r.min()), m.MultiplyPoint({r.xMax(), r.yMin()}),
                          m.MultiplyPoint(r.max()), m.MultiplyPoint({r.xMin(), r.yMax()})};
    Vector2 lo = corners[0], hi = corners[0];
    for (auto& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::MinMax(lo, hi);
}

bool Node::ContainsScreenPoint(Vector2 screenPoint) const {
    const Matrix2D& m = LocalToWorld();
    // Inverse gives the identity for a matrix it cannot invert, which would test the screen point
    // as if it were a local one.
    if (!m.IsInvertible()) return false;
    return GetRect().Contains(m.Inverse().MultiplyPoint(screenPoint));
}

// ---- Components ----------------------------------------------------------------------------

Component* Node::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->node_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // Reconcile comes last, so that whatever it runs finds the component in the list with its node
    // set.
    raw->Reconcile();
}

// ---- Destroy -------------------------------------------------------------------------------

// Disable everything beneath, run OnDestroy, end every lifetime (which ends the tasks,
// subscriptions and bindings owned by the nodes and their components), then delete the tree.
void Node::DestroyNow() {
    if (IsDestroying()) return;
    // A callback below may delete this node, so `self` is checked before members are used again.
    WeakRef<Node> self(this);
    std::vector<WeakRef<Node>> nodes;
    // The whole subtree is marked before the first callback runs. Nodes already being destroyed
    // are not collected again.
    Visit([&nodes](Node& n) {
        if (n.IsDestroying()) return;
        n.MarkDestroying();
        nodes.emplace_back(&n);
    });
    // Each pass resolves the nodes and their components afresh, since the pass before may have
    // destroyed some. A pass finishes for the whole subtree before the next begins, so OnDestroy
    // runs after the disabling pass has gone through every node.
    auto forEachComponent = [&nodes](auto&& action) {
        for (auto& weak : nodes)
            if (Node* n = weak.Get())
                for (auto& c : Snapshot(n->components_))
                    if (c) action(*c);
    };
    forEachComponent([](Component& c) {
        c.MarkDestroying();
        c.Reconcile();
    });
    forEachComponent([](Component& c) { c.RunOnDestroyForNode(); });
    forEachComponent([](Component& c) { c.EndLifetimeForNode(); });
    for (auto& weak : nodes)
        if (Node* n = weak.Get()) n->EndLifetime();
    if (!self) return;
    DestroyNewcomers(nodes);
    Node* parent = parent_;
    // The node leaves the list before its parent is notified, so the parent counts its children
    // without it, while `owned` keeps it alive until the reset.
    auto owned = Detach();
    if (parent && !parent->IsDestroying()) parent->NotifyChildrenChangedOnSelf();
    owned.reset();
}

// Components and children that the destroy callbacks attached to the dying nodes woke up on
// their own; each goes through its whole destroy (disable, OnDestroy, the end of its lifetime),
// so nothing they registered outlives them.
void Node::DestroyNewcomers(const std::vector<WeakRef<Node>>& nodes) {
    // Destroying a newcomer can run callbacks that attach more, so the passes repeat until one
    // finds nothing.
    for (bool found = true; found;) {
        found = false;
        for (auto& weak : nodes) {
            Node* n = weak.Get();
            if (!n) continue;
            // Collected first and destroyed afterwards, because destroying changes the lists being
            // walked.
            std::vector<WeakRef<Object>> newcomers;
            for (auto& c : n->components_)
                if (!c->IsDestroying()) newcomers.emplace_back(c.get());
            for (auto& child : n->children_)
                if (!child->IsDestroying()) newcomers.emplace_back(child.get());
            for (auto& newcomer : newcomers) DestroyImmediate(newcomer.Get());
            found = found || !newcomers.empty();
        }
    }
}

// Builds the path from the node upwards, putting each parent in front. Unlike a path for Find, it
// begins with the root's own name.
std::string NodePath(const Node& node) {
    std::string path = node.Name();
    for (const Node* n = node.Parent(); n; n = n->Parent()) path = n->Name() + "/" + path;
    return path;
}

} // namespace Engine
