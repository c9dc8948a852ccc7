#pragma once
// Base of singletons that live as a component on a scene object which survives scene changes.
// Instance takes an existing T from the loaded scenes, or makes the object
// "(singleton) " + T::kFullTypeName with a T on it. Once the singleton's object is destroyed the
// application is taken to be quitting and Instance answers null. The state is the running
// engine's, so each test's engine starts afresh.
//
// A subclass that overrides OnDestroy calls SceneSingleton<T>::OnDestroy() too.
#include <mutex>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/SceneManager.h"

namespace OFramework {

template <class T>
class SceneSingleton : public Engine::Component {
public:
    // Main thread. Re-entrant: a T whose Awake asks for Instance() gets the one being made.
    static T* Instance() {
        auto& state = Engine::Runtime::Current().Service<State>();
        if (state.applicationIsQuitting) return nullptr;
        std::lock_guard lock(_lock);
        if (!state.instance) {
            if (T* found = FindInLoadedScenes()) {
                state.instance = found;
                Engine::SceneManager::DontDestroyOnLoad(&found->GetNode());
            } else {
                // Made inactive and known before it wakes, so its Awake finds itself.
                auto* node = Engine::Node::Create("(singleton) " + std::string(T::kFullTypeName));
                node->SetActive(false);
                state.instance = node->template AddComponent<T>();
                Engine::SceneManager::DontDestroyOnLoad(node);
                node->SetActive(true);
            }
        }
        return state.instance.Get();
    }

    static bool applicationIsQuitting() {
        auto* state = Engine::Runtime::Current().FindService<State>();
        return state && state->applicationIsQuitting;
    }

protected:
    virtual void OnSingletonDestory() {}

    void OnDestroy() override {
        // Found, never made: the engine may be ending and tearing its services down.
        if (auto* state = Engine::Runtime::Current().FindService<State>()) state->applicationIsQuitting = true;
        OnSingletonDestory();
    }

private:
    struct State {
        Engine::WeakRef<T> instance;
        bool applicationIsQuitting = false;
    };

    static T* FindInLoadedScenes() {
        for (const auto& scene : Engine::SceneGraph::Current().Scenes())
            for (Engine::Node* root : scene->GetRootNodes())
                if (T* found = root->GetComponentInChildren<T>()) return found;
        return nullptr;
    }

    static inline std::recursive_mutex _lock;
};

} // namespace OFramework
