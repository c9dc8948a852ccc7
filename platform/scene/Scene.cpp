/*
 * Holds a scene's root nodes and passes its destruction on to the scene graph, which owns the
 * scene.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {

Scene::Scene(std::string name, std::string path, int handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

std::vector<Node*> Scene::GetRootNodes() const {
    // A copy of the pointers, so a caller can destroy roots while walking it.
    std::vector<Node*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

Node* Scene::FindRoot(const std::string& name) const {
    for (auto& r : roots_)
        if (r->Name() == name) return r.get();
    return nullptr;
}

void Scene::DestroyNow() { SceneGraph::Current().RemoveScene(*this); }

} // namespace Engine
