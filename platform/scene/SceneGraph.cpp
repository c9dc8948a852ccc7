#include "platform/scene/SceneGraph.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Engine {
namespace {
// While the graph is being destroyed the runtime no longer lists it, but the destroy callbacks
// of its components still reach it.
thread_local SceneGraph* endingGraph = nullptr;

// Destroys a scene's roots; answers false when some root is being destroyed further up the
// stack (it leaves the scene itself when that destroy ends).
bool DestroyRoots(Scene& scene) {
    std::vector<WeakRef<Node>> roots;
    for (Node* root : scene.GetRootNodes()) roots.emplace_back(root);
    for (auto& weak : roots)
        if (Node* root = weak.Get(); root && !root->IsDestroying()) Object::DestroyImmediate(root);
    return scene.RootCount() == 0;
}
} // namespace

SceneGraph::SceneGraph() {
    active_ = &CreateScene("Untitled");
    auto& loop = Runtime::Current().Loop();
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::EarlyUpdate, [this] { RunStarts(); }, LoopOrder::ComponentStart));
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::Update, [this] { RunUpdates(updates_, false); }));
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::LateUpdate, [this] { RunUpdates(lateUpdates_, true); }));
    systems_.push_back(loop.AddCallback(PlayerLoopTiming::PostLateUpdate, [this] { FlushDestroys(); }, LoopOrder::DeferredDestroy));
}

// The engine ends: every scene goes, newest first, with the usual disable and destroy callbacks.
SceneGraph::~SceneGraph() {
    systems_.clear();
    SceneGraph* previous = std::exchange(endingGraph, this);
    while (!scenes_.empty()) {
        DestroyRoots(*scenes_.back());
        scenes_.pop_back();
    }
    endingGraph = previous;
}

SceneGraph& SceneGraph::Current() {
    if (endingGraph) return *endingGraph;
    return Runtime::Current().Service<SceneGraph>();
}

Scene& SceneGraph::CreateScene(std::string name, std::string path) {
    if (path.empty()) path = name;
    scenes_.push_back(std::make_unique<Scene>(std::move(name), std::move(path), nextHandle_++));
    return *scenes_.back();
}

Scene& SceneGraph::DontDestroyOnLoadScene() {
    if (!dontDestroy_) dontDestroy_ = &CreateScene("DontDestroyOnLoad");
    return *dontDestroy_;
}

void SceneGraph::RemoveScene(Scene& scene) {
    if (&scene == dontDestroy_) return;
    scene.loaded_ = false;
    if (!DestroyRoots(scene)) {
        // Asked from inside the destroy of one of its roots: finish once that is over.
        Runtime::Current().Loop().Post(PlayerLoopTiming::PostLateUpdate, [this, weak = WeakRef<Scene>(&scene)] {
            if (Scene* s = weak.Get()) RemoveScene(*s);
        });
        return;
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    auto owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == &scene) {
        active_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != dontDestroy_) active_ = s.get();
        if (!active_) active_ = &CreateScene("Untitled");
    }
}

Subscription SceneGraph::AddRenderHook(std::function<void()> render) {
    return Runtime::Current().Loop().AddCallback(PlayerLoopTiming::PostLateUpdate, std::move(render), LoopOrder::Render);
}

void SceneGraph::QueueStart(Component* component) {
    component->startQueued_ = true;
    startQueue_.emplace_back(component);
}

// Starts run in the order the components were enabled; ones enabled by a Start wait a frame.
void SceneGraph::RunStarts() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& weak : queue)
        if (Component* c = weak.Get()) c->RunStart();
}

void SceneGraph::RegisterUpdate(Component* c) {
    if (c->wantsUpdate_ && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updates_.size());
        updates_.push_back(c);
    }
    if (c->wantsLateUpdate_ && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
}

void SceneGraph::Unregister(Component* c) {
    if (c->updateSlot_ >= 0) updates_[c->updateSlot_] = nullptr;
    if (c->lateSlot_ >= 0) lateUpdates_[c->lateSlot_] = nullptr;
    c->updateSlot_ = c->lateSlot_ = -1;
    compactUpdates_ = true;
}

// Components registered during the walk wait for the next frame; ones removed are skipped.
void SceneGraph::RunUpdates(std::vector<Component*>& list, bool late) {
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || !c->enabledState_ || !c->started_) continue;
        if (late) c->RunLateUpdate();
        else c->RunUpdate();
    }
    if (!compactUpdates_) return;
    compactUpdates_ = false;
    for (auto* l : {&updates_, &lateUpdates_}) {
        std::erase(*l, nullptr);
        for (size_t i = 0; i < l->size(); ++i) {
            if (l == &updates_) (*l)[i]->updateSlot_ = static_cast<int>(i);
            else (*l)[i]->lateSlot_ = static_cast<int>(i);
        }
    }
}

// Objects destroyed by the destroy callbacks themselves go in the same flush.
void SceneGraph::FlushDestroys() {
    while (!destroyQueue_.empty()) {
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& pending : batch)
            if (Object* o = pending.Get(); o && !o->IsDestroying()) o->DestroyNow();
    }
}

} // namespace Engine
