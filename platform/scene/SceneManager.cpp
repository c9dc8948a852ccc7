/*
 * Loads, activates and unloads scenes on top of the scene graph. A load awaits the layout from the
 * installed source and wraps it in a SceneInstance; activating that posts the build to the Update
 * step of the frame loop, so scenes are built and unloaded there and not inside the caller's code.
 * The subjects for loaded and unloaded events belong to the running engine, while the source is
 * one static for the whole process and has to be set before the first load.
 */
#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {
namespace {

struct SceneNotices {
    Subject<SceneLoadedEvent> loaded;
    Subject<SceneUnloadedEvent> unloaded;
};
SceneNotices& Notices() { return Runtime::Current().Service<SceneNotices>(); }

void Unload(Scene& scene) {
    // Copied before the removal, which can free the scene.
    SceneUnloadedEvent info{scene.Name(), scene.Path(), scene.Handle()};
    SceneGraph::Current().RemoveScene(scene);
    Notices().unloaded.OnNext(info);
}

Scene* Build(const std::shared_ptr<const Json>& layout, const std::string& name, const std::string& path,
             LoadSceneMode mode) {
    auto& graph = SceneGraph::Current();
    if (mode == LoadSceneMode::Single) {
        // Unloading changes the graph's scene list and runs destroy callbacks that may remove
        // further scenes, so the walk uses its own list of weak references.
        std::vector<WeakRef<Scene>> others;
        for (auto& s : graph.Scenes())
            if (!graph.IsDontDestroyOnLoad(*s)) others.emplace_back(s.get());
        for (auto& weak : others)
            if (Scene* s = weak.Get()) Unload(*s);
    }
    Scene& scene = graph.CreateScene(name, path);
    WeakRef<Scene> sceneRef(&scene);
    // Active before its nodes exist, so parentless nodes created by their components land in this
    // scene.
    if (mode == LoadSceneMode::Single) graph.SetActiveScene(scene);
    auto roots = layout->find("roots");
    if (roots == layout->end() || !roots->is_array()) {
        Debug::LogWarning("Layout " + path + ": a scene layout has no \"roots\" list");
    } else {
        for (auto& root : *roots) {
            // Code run by an instantiated root may have removed the scene; the remaining roots are
            // then dropped and no loaded event is sent.
            if (!sceneRef) break;
            Layouts::Instantiate(layout, root, nullptr, path, &scene);
        }
    }
    if (!sceneRef) return nullptr;
    Notices().loaded.OnNext({&scene, mode});
    // Read again through the weak reference, as a subscriber may have unloaded the scene.
    return sceneRef.Get();
}

SceneManager::SceneSource& Source() {
    static SceneManager::SceneSource source;
    return source;
}

} // namespace

// Held through a shared pointer, so the const ActivateAsync can record its progress and a running
// activation can outlive the handle.
struct SceneInstance::State {
    std::string key;
    std::shared_ptr<const Json> layout;
    LoadSceneMode mode = LoadSceneMode::Single;
    WeakRef<Scene> scene;
    bool activated = false;
};

SceneInstance::SceneInstance(std::string key, std::shared_ptr<const Json> layout, LoadSceneMode mode)
    : state_(std::make_shared<State>(State{std::move(key), std::move(layout), mode, nullptr, false})) {}

const std::string& SceneInstance::Key() const {
    static const std::string empty;
    return state_ ? state_->key : empty;
}

Scene* SceneInstance::GetScene() const { return state_ ? state_->scene.Get() : nullptr; }
bool SceneInstance::IsActivated() const { return state_ && state_->activated; }

Task<Scene*> SceneInstance::ActivateAsync() const {
    // Keeps the state alive across the await even if this handle goes away.
    auto state = state_;
    if (!state) co_return nullptr;
    if (state->activated) co_return state->scene.Get();
    // Set before the await so that the layout is built at most once; a second call made meanwhile
    // gets null, since the scene is not stored yet.
    state->activated = true;
    // The scene is named after the last part of its key: "UI/Shop/Main" gives "Main", and a key
    // without a slash is used whole.
    auto slash = state->key.rfind('/');
    std::string name = slash == std::string::npos ? state->key : state->key.substr(slash + 1);
    Scene* scene = co_await SceneManager::ActivateSceneLayout(state->layout, name, state->key, state->mode);
    state->scene = scene;
    co_return scene;
}

bool SceneManager::SetSceneSource(SceneSource source) {
    Source() = std::move(source);
    return true;
}

// Without a source or a layout the result is an empty instance, whose key is empty and whose scene
// is null. With activateOnLoad off nothing is built, and a Single load leaves the current scenes
// in place until ActivateAsync.
Task<SceneInstance> SceneManager::LoadSceneAsync(std::string key, LoadSceneMode mode, bool activateOnLoad) {
    if (!Source()) {
        Debug::LogError("No scene source to load \"" + key + "\" from");
        co_return SceneInstance();
    }
    std::shared_ptr<const Json> layout = co_await Source()(key);
    if (!layout) co_return SceneInstance();
    SceneInstance instance(key, std::move(layout), mode);
    if (activateOnLoad) co_await instance.ActivateAsync();
    co_return instance;
}

Scene& SceneManager::GetActiveScene() { return SceneGraph::Current().ActiveScene(); }
void SceneManager::SetActiveScene(Scene& scene) { SceneGraph::Current().SetActiveScene(scene); }
int SceneManager::SceneCount() { return static_cast<int>(SceneGraph::Current().Scenes().size()); }

// Names may repeat; the earliest created scene wins.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : SceneGraph::Current().Scenes())
        if (s->Name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneByPath(const std::string& path) {
    for (auto& s : SceneGraph::Current().Scenes())
        if (s->Path() == path) return s.get();
    return nullptr;
}

Scene& SceneManager::CreateScene(const std::string& name) { return SceneGraph::Current().CreateScene(name); }

void SceneManager::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    // The whole tree moves, even when a node deep inside it is passed.
    Node& root = node->Root();
    Scene& target = SceneGraph::Current().DontDestroyOnLoadScene();
    if (root.GetScene() == &target) return;
    root.SetParentInternal(nullptr, &target, 1 << 30);
}

Observable<SceneLoadedEvent> SceneManager::SceneLoaded() { return Notices().loaded.AsObservable(); }
Observable<SceneUnloadedEvent> SceneManager::SceneUnloaded() { return Notices().unloaded.AsObservable(); }

Task<Scene*> SceneManager::ActivateSceneLayout(std::shared_ptr<const Json> layout, std::string name, std::string path,
                                               LoadSceneMode mode) {
    TaskCompletionSource<WeakRef<Scene>> done;
    Runtime::Current().Loop().Post(PlayerLoopTiming::Update, [done, layout, name, path, mode]() mutable {
        done.TrySetResult(WeakRef<Scene>(Build(layout, name, path, mode)));
    });
    // Weak, because the scene may go between the build and this resuming.
    WeakRef<Scene> scene = co_await done;
    co_return scene.Get();
}

Task<void> SceneManager::UnloadSceneAsync(Scene* scene) {
    TaskCompletionSource<void> done;
    // A scene that is null or gone by the time Update runs is skipped, and the task still
    // completes.
    Runtime::Current().Loop().Post(PlayerLoopTiming::Update, [done, weak = WeakRef<Scene>(scene)]() mutable {
        if (Scene* s = weak.Get()) Unload(*s);
        done.TrySetResult();
    });
    co_await done;
}

} // namespace Engine
