#pragma once
// Finding components across the loaded scenes, the way scene singletons find their instance and
// the page system adopts the pages placed in a scene. Scenes in load order, each tree parents
// first.
#include <vector>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    for (auto& scene : SceneGraph::Current().Scenes())
        for (Node* root : scene->GetRootNodes())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) found.push_back(t);
    return found;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (auto& scene : SceneGraph::Current().Scenes())
        for (Node* root : scene->GetRootNodes())
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

} // namespace Engine
