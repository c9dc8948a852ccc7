#pragma once
// Scenes at run time: the active scene, scene notices, nodes that survive scene changes, and the
// activation of scene layouts loaded by key.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/Observable.h"
#include "platform/runtime/Task.h"

namespace Engine {

// The same alias as platform/json/Json.h, declared over the forward header to keep this light.
using Json = nlohmann::ordered_json;
class Node;
class Scene;

enum class LoadSceneMode { Single, Additive };

struct SceneLoadedEvent {
    Scene* scene = nullptr;
    LoadSceneMode mode = LoadSceneMode::Single;
};
// What is left of a scene once it is unloaded.
struct SceneUnloadedEvent {
    std::string name;
    std::string path;
    int handle = 0;
};

// A scene loaded by key. When it was loaded without activation, ActivateAsync builds it.
class SceneInstance {
public:
    SceneInstance() = default;
    SceneInstance(std::string key, std::shared_ptr<const Json> layout, LoadSceneMode mode);
    bool IsValid() const { return state_ != nullptr; }
    const std::string& Key() const;
    // The scene once activated (null before, and once it is unloaded).
    Scene* GetScene() const;
    bool IsActivated() const;
    // Builds the scene (once; later calls yield the same scene).
    Task<Scene*> ActivateAsync() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    // Where scene layouts come from by key (the asset database's keyed folder registers
    // itself); yields null for a key that names no scene.
    using SceneSource = std::function<Task<std::shared_ptr<const Json>>(std::string key)>;
    static bool SetSceneSource(SceneSource source);
    // Loads a scene layout by key, single or additive; with `activateOnLoad` the scene is built
    // before the task ends, else the instance activates later. Invalid when nothing is found.
    static Task<SceneInstance> LoadSceneAsync(std::string key, LoadSceneMode mode = LoadSceneMode::Single,
                                              bool activateOnLoad = true);

    static Scene& GetActiveScene();
    static void SetActiveScene(Scene& scene);
    static int SceneCount();
    static Scene* GetSceneByName(const std::string& name);
    static Scene* GetSceneByPath(const std::string& path);
    static Scene& CreateScene(const std::string& name);

    // Moves the node's root into the "DontDestroyOnLoad" scene, which no scene change unloads.
    static void DontDestroyOnLoad(Node* node);

    // Delivered after a scene's nodes have awoken and been enabled (before their Start).
    static Observable<SceneLoadedEvent> SceneLoaded();
    // Delivered after a scene's nodes have been destroyed.
    static Observable<SceneUnloadedEvent> SceneUnloaded();

    // Builds a scene from a layout ({"kind": "scene", "roots": [...]}) at the next run of the
    // frame loop's Update, never from inside the caller: a single load first unloads every other
    // scene (the caller's own scene among them, which ends the caller's bound tasks cleanly).
    // The new scene becomes the active one in single mode. Yields the scene, or null when it
    // was unloaded again before the task resumed.
    static Task<Scene*> ActivateSceneLayout(std::shared_ptr<const Json> layout, std::string name, std::string path,
                                            LoadSceneMode mode);
    // Destroys a scene's nodes at the next run of Update and delivers SceneUnloaded.
    static Task<void> UnloadSceneAsync(Scene* scene);
};

} // namespace Engine
