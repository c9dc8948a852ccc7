/*
 * Records keyed loads in a tree of path segments and frees them by path, even when the release
 * comes before the load has finished. A handle has two flags, done and released, and whichever of
 * Complete and Release comes second calls Free. AddHandle walks down the tree and makes missing
 * nodes; Release recurses and prunes emptied nodes on the way back.
 */
#include "framework/res/AAResHandler.h"

#include "platform/scene/Scene.h"

namespace OFramework::Res {

void AAResHandle::Complete(Engine::AssetHandle handle) {
    asset_ = std::move(handle);
    done_ = true;
    if (released_) Free();
}

void AAResHandle::Complete(Engine::SceneInstance scene) {
    scene_ = std::move(scene);
    done_ = true;
    if (released_) Free();
}

void AAResHandle::Release() {
    // A repeated release stops here, so Free runs once per completed load.
    if (released_) return;
    released_ = true;
    if (done_) Free();
}

// Serves both kinds of load: the member that was never completed still has its default value. The
// scene unload is started but not awaited.
void AAResHandle::Free() {
    asset_.Release();
    if (Engine::Scene* scene = scene_.IsValid() ? scene_.GetScene() : nullptr)
        Engine::SceneManager::UnloadSceneAsync(scene).Forget();
    scene_ = {};
}

// "UI/Popup/A" gives three segments, "UI/" gives "UI" and an empty one, and an empty path gives
// one empty segment. The views point into `path`, which must outlive them.
std::vector<std::string_view> AAResHandler::Split(std::string_view path) {
    std::vector<std::string_view> segments;
    for (size_t start = 0;;) {
        size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

void AAResHandler::AddHandle(std::span<const std::string_view> segments, std::shared_ptr<AAResHandle> handle) {
    if (segments.empty() || segments.front() != key) return;
    AAResHandler* node = this;
    for (auto segment : segments.subspan(1)) {
        auto it = node->_children.find(segment);
        if (it == node->_children.end())
            it = node->_children.emplace(std::string(segment), std::make_unique<AAResHandler>(std::string(segment))).first;
        node = it->second.get();
    }
    node->_handles.push_back(std::move(handle));
}

void AAResHandler::Release(std::span<const std::string_view> segments) {
    if (segments.empty() || segments.front() != key) return;
    if (segments.size() > 1) {
        auto it = _children.find(segments[1]);
        if (it == _children.end()) return;
        // The child gets the span from its own key onward, because it checks the first segment
        // again.
        it->second->Release(segments.subspan(1));
        if (!it->second->IsActive()) _children.erase(it);
        return;
    }
    if (!_handles.empty()) {
        // One release undoes one load of this very path.
        auto oldest = std::move(_handles.front());
        _handles.pop_front();
        oldest->Release();
        return;
    }
    // If "UI/Popup" was loaded twice and "UI/Popup/A" once, two releases of "UI/Popup" free its
    // own loads and the third frees A.
    for (auto& [segment, child] : _children) child->ReleaseAll();
    _children.clear();
}

void AAResHandler::ReleaseAll() {
    for (auto& handle : _handles) handle->Release();
    _handles.clear();
    for (auto& [segment, child] : _children) child->ReleaseAll();
    _children.clear();
}

const AAResHandler* AAResHandler::Child(std::string_view segment) const {
    auto it = _children.find(segment);
    return it == _children.end() ? nullptr : it->second.get();
}

} // namespace OFramework::Res
