#pragma once
// A component: behaviour attached to a node. Lifecycle, as the engine runs it:
//   Awake       once, when the component exists on a node that is active in the hierarchy
//               (at once when added to an active node, else when the node first becomes active)
//   OnEnable    each time it becomes active and enabled
//   Start       once, in EarlyUpdate of the frame after it was first enabled, before its Update
//   Update      every frame in Update, LateUpdate in LateUpdate (opt in with WantUpdate)
//   OnDisable   each time it stops being active and enabled (also before it is destroyed)
//   OnDestroy   once, when it is destroyed (only if Awake ran)
// Its destroy token (GetCancellationTokenOnDestroy) is canceled when it or its node goes, so
// everything bound to it ends with it. Tweens and animation clips drive the node's properties
// through the same setters game code uses and bind to the same token.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Object.h"

namespace Engine {

// The same alias as platform/json/Json.h, declared over the forward header to keep this light.
using Json = nlohmann::ordered_json;

class Node;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& GetNode() const { return *node_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const { return enabledState_; }
    bool HasStarted() const { return started_; }

    template <class T>
    T* GetComponent() const;

    // Reads the component's properties from a layout (the component's JSON object, with its
    // "type"). Runs after the whole layout tree exists and before Awake, so references to other
    // elements can be looked up by child path (LayoutNode). Unknown members are ignored.
    virtual void Deserialize(const Json& properties);
    // A short text for the driver's tree listing ("Button interactable=false"); empty for none.
    virtual std::string Describe() const { return {}; }
    // The type name the layout registry knows this component by, or its C++ name.
    std::string TypeName() const;

    // Called by the node when its rectangle's size or anchors change, when its children change
    // (added, removed, reordered, activated) and when it moves to another parent.
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnTransformChildrenChanged() {}
    virtual void OnTransformParentChanged() {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Opts in to per-frame Update / LateUpdate callbacks (usually from the constructor).
    void WantUpdate() { wantsUpdate_ = true; }
    void WantLateUpdate() { wantsLateUpdate_ = true; }

    // The element at `path` under this component's node, for Deserialize. A missing element is
    // logged with the layout's name and answers null.
    Node* LayoutNode(std::string_view path) const;
    // The component of type T on the element at `path` ("" is this node); logged when missing.
    template <class T>
    T* LayoutComponent(std::string_view path) const;

    void DestroyNow() override;

private:
    friend class Node;
    friend class SceneGraph;

    void Reconcile();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    // The node's teardown: OnDestroy (when awoken) and the end of the lifetime.
    void RunOnDestroyForNode();
    void EndLifetimeForNode();

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool wantsUpdate_ = false;
    bool wantsLateUpdate_ = false;
    int updateSlot_ = -1;
    int lateSlot_ = -1;
    bool destroyed_ = false;
};

void LogMissingLayoutComponent(const Component& from, std::string_view path, const std::type_info& type);

// dynamic_cast<T*> for components, remembered per concrete type: the UI asks every node for
// its graphics, groups and handlers on every raycast, and a plain dynamic_cast compares type
// names. A concrete type places its bases at fixed offsets, so the offset is remembered.
template <class T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool matches;
    };
    static thread_local std::vector<Entry> cache;
    const std::type_info* type = &typeid(*component);
    char* base = reinterpret_cast<char*>(component);
    for (const Entry& e : cache)
        if (e.type == type) return e.matches ? reinterpret_cast<T*>(base + e.offset) : nullptr;
    T* cast = dynamic_cast<T*>(component);
    cache.push_back({type, cast ? reinterpret_cast<char*>(cast) - base : 0, cast != nullptr});
    return cast;
}

} // namespace Engine

// GetComponent<T> and LayoutComponent<T> are defined with Node: a component's file that uses
// them sees their definitions whether or not it includes the node's header itself (a template
// used without its definition links only while another file happens to instantiate it).
#include "platform/scene/Node.h"
