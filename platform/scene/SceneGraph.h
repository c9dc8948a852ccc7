#pragma once
// The per-engine state of the node tree (a Runtime service, so each test's engine starts empty):
// the scenes, and the engine systems that run components on the frame loop:
//   EarlyUpdate    at LoopOrder::ComponentStart   Start of components enabled since last frame
//   Update         (default order)                Update of components that asked for it
//   LateUpdate     (default order)                LateUpdate likewise
//   PostLateUpdate at LoopOrder::DeferredDestroy  objects destroyed during the frame go
// The UI layout runs after that at LoopOrder::Layout, the renderer at LoopOrder::Render.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "platform/scene/Object.h"

namespace Engine {

class Component;
class Node;
class Scene;

class SceneGraph {
public:
    SceneGraph();
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // The running engine's graph.
    static SceneGraph& Current();

    Scene& ActiveScene() const { return *active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene& CreateScene(std::string name, std::string path = {});
    // The scene of the nodes that survive scene changes, made on first use.
    Scene& DontDestroyOnLoadScene();
    bool IsDontDestroyOnLoad(const Scene& scene) const { return &scene == dontDestroy_; }
    // Destroys a scene's nodes at once and removes it. Not for the active scene's own code
    // paths: scene changes call it from the frame loop.
    void RemoveScene(Scene& scene);

    // A callback at LoopOrder::Render of PostLateUpdate, for the renderer.
    Subscription AddRenderHook(std::function<void()> render);

    // The name of the layout being instantiated, for log lines of Deserialize; empty outside.
    const std::string& CurrentLayoutName() const { return layoutName_; }
    void SetCurrentLayoutName(std::string name) { layoutName_ = std::move(name); }

    // Number of objects waiting for the end-of-frame destroy (for tests and the driver).
    size_t PendingDestroyCount() const { return destroyQueue_.size(); }
    // Runs the deferred destroys now (the frame loop does this every frame).
    void FlushDestroys();

private:
    friend class Component;
    friend class Node;
    friend class Object;

    void QueueStart(Component* component);
    void RegisterUpdate(Component* component);
    void Unregister(Component* component);
    void QueueDestroy(Object* object) { destroyQueue_.emplace_back(object); }
    void RunStarts();
    void RunUpdates(std::vector<Component*>& list, bool late);

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* dontDestroy_ = nullptr;
    int nextHandle_ = 1;
    std::vector<WeakRef<Component>> startQueue_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    bool compactUpdates_ = false;
    std::vector<WeakRef<Object>> destroyQueue_;
    std::string layoutName_;
    std::vector<Subscription> systems_;
};

} // namespace Engine
