#pragma once
// A scene: a named set of root nodes. The engine starts with one empty scene ("Untitled"); scene
// layouts loaded through the asset database add more (SceneManager), and nodes marked to survive
// scene changes live in the "DontDestroyOnLoad" scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace Engine {

class Node;

class Scene final : public Object {
public:
    Scene(std::string name, std::string path, int handle);
    ~Scene() override;

    const std::string& Name() const { return name_; }
    // The key the scene was loaded by ("Game/Game"); the name for scenes made in code.
    const std::string& Path() const { return path_; }
    int Handle() const { return handle_; }
    bool IsLoaded() const { return loaded_; }
    int RootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<Node*> GetRootNodes() const;
    // The first root node of that name, or null.
    Node* FindRoot(const std::string& name) const;

protected:
    void DestroyNow() override;

private:
    friend class Node;
    friend class SceneGraph;
    friend class SceneManager;

    std::string name_;
    std::string path_;
    int handle_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<Node>> roots_;
};

} // namespace Engine
