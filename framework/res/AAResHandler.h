#pragma once
// The release tree of the keyed loads: one node per path segment ("UI" → "Popup" → "A"), each
// holding the handles of the loads whose path ends there, oldest first. Releasing a path frees
// one load of it; releasing a folder path with no load of its own frees everything beneath it.
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/KeyedAssets.h"

namespace OFramework::Res {

// One keyed load, registered as soon as it starts: an asset or a scene. A release that comes
// before the load finishes undoes the load when it does.
class AAResHandle {
public:
    void Complete(Engine::AssetHandle handle);
    void Complete(Engine::SceneInstance scene);
    // Frees the asset, or unloads the scene if it is still loaded.
    void Release();
    bool IsReleased() const { return released_; }

private:
    void Free();

    Engine::AssetHandle asset_;
    Engine::SceneInstance scene_;
    bool done_ = false;
    bool released_ = false;
};

class AAResHandler {
public:
    explicit AAResHandler(std::string key) : key(std::move(key)) {}

    // A path's segments: the text between its "/"s.
    static std::vector<std::string_view> Split(std::string_view path);

    // `segments` start with this node's key; the handle goes to the node of the last one.
    void AddHandle(std::span<const std::string_view> segments, std::shared_ptr<AAResHandle> handle);
    // See the header comment; nothing happens when the first segment is not this node's key.
    void Release(std::span<const std::string_view> segments);
    bool IsActive() const { return !_handles.empty() || !_children.empty(); }

    const std::string& Key() const { return key; }
    size_t HandleCount() const { return _handles.size(); }
    const AAResHandler* Child(std::string_view segment) const;

private:
    void ReleaseAll();

    std::deque<std::shared_ptr<AAResHandle>> _handles;
    std::map<std::string, std::unique_ptr<AAResHandler>, std::less<>> _children;
    std::string key;
};

} // namespace OFramework::Res
