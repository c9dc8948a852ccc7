#include "platform/scene/Component.h"

#include <cxxabi.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {
namespace {
// A throwing lifecycle callback is logged and the engine goes on, as it does for scripts.
template <class F>
void Guarded(const Component& component, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError("Exception in " + component.TypeName() + "." + what + ": " + e.what());
    } catch (...) {
        Debug::LogError("Exception in " + component.TypeName() + "." + what);
    }
}
} // namespace

Component::~Component() {
    if (node_ && (updateSlot_ >= 0 || lateSlot_ >= 0)) SceneGraph::Current().Unregister(this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Reconcile();
}

void Component::Deserialize(const Json&) {}

namespace {
// The name the layout registry knows a type by, or its C++ name.
std::string NameOf(const std::type_info& type) {
    if (auto name = ComponentRegistry::NameOf(type); !name.empty()) return name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}
} // namespace

std::string Component::TypeName() const { return NameOf(typeid(*this)); }

Node* Component::LayoutNode(std::string_view path) const {
    Node* found = node_->Find(path);
    if (!found)
        Layouts::LogWarning(TypeName() + " on " + NodePath(*node_) + " names a missing element \"" + std::string(path) + "\"");
    return found;
}

void LogMissingLayoutComponent(const Component& from, std::string_view path, const std::type_info& type) {
    Layouts::LogWarning(from.TypeName() + " on " + NodePath(from.GetNode()) + " expects a " + NameOf(type) + " at \"" +
                        std::string(path) + "\"");
}

// Brings the callbacks in line with the state: Awake once the node is active in the hierarchy,
// OnEnable/OnDisable whenever "active and enabled" flips. Everything reads the current state,
// so a callback that changes the tree is followed safely.
void Component::Reconcile() {
    if (destroyed_ || !node_) return;
    WeakRef<Component> self(this);
    bool nodeActive = node_->ActiveInHierarchy() && !IsDestroying();
    if (nodeActive && !awoken_) {
        awoken_ = true;
        Guarded(*this, "Awake", [this] { Awake(); });
        if (!self || destroyed_) return;
        nodeActive = node_->ActiveInHierarchy() && !IsDestroying();
    }
    bool want = nodeActive && enabled_;
    if (want == enabledState_) return;
    enabledState_ = want;
    if (want) {
        auto& graph = SceneGraph::Current();
        if (wantsUpdate_ || wantsLateUpdate_) graph.RegisterUpdate(this);
        if (!started_ && !startQueued_) graph.QueueStart(this);
        Guarded(*this, "OnEnable", [this] { OnEnable(); });
    } else {
        Guarded(*this, "OnDisable", [this] { OnDisable(); });
    }
}

void Component::RunStart() {
    startQueued_ = false;
    if (started_ || !enabledState_) return;
    started_ = true;
    Guarded(*this, "Start", [this] { Start(); });
}

void Component::RunUpdate() {
    Guarded(*this, "Update", [this] { Update(); });
}

void Component::RunLateUpdate() {
    Guarded(*this, "LateUpdate", [this] { LateUpdate(); });
}

void Component::RunOnDestroyForNode() {
    if (awoken_ && !destroyed_) Guarded(*this, "OnDestroy", [this] { OnDestroy(); });
}

void Component::EndLifetimeForNode() {
    destroyed_ = true;
    EndLifetime();
}

// Disable, OnDestroy, end the lifetime, then leave the node (which deletes the component).
void Component::DestroyNow() {
    if (destroyed_ || IsDestroying()) return;
    WeakRef<Component> self(this);
    MarkDestroying();
    Reconcile();
    if (!self) return;
    if (awoken_) Guarded(*this, "OnDestroy", [this] { OnDestroy(); });
    if (!self) return;
    EndLifetime();
    destroyed_ = true;
    auto& list = node_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            auto owned = std::move(*it);
            list.erase(it);
            owned.reset();
            return;
        }
    }
}

} // namespace Engine
