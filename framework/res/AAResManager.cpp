/*
 * Loads assets and scenes by path and undoes the asynchronous ones by path. LoadAsync and
 * LoadSceneAsync share a pattern: start the load, put a shared handle in the release tree, await
 * the result, then complete the handle. Release splits its path and passes it to the root node of
 * the first segment. The synchronous loads record no handle, so Release does not affect them.
 */
#include "framework/res/AAResManager.h"

#include "framework/core/ODebug.h"
#include "platform/assets/Resources.h"

namespace OFramework::Res {

OSSEL_REGISTER_TYPE(AAResManager, "OFramework.Res.AAResManager");

ResManagerBase::AssetPtr AAResManager::LoadSync(const std::string& path) { return Engine::Resources::Load(path); }

ResManagerBase::AssetPtr AAResManager::LoadSync(const std::string& path, const Accept& accept) {
    return Engine::AssetDatabase::Current().LoadResource(path, accept);
}

std::vector<ResManagerBase::AssetPtr> AAResManager::LoadAllSync(const std::string& path) {
    return Engine::Resources::LoadAll(path);
}

Engine::Task<std::vector<ResManagerBase::AssetPtr>> AAResManager::LoadAllAsync(std::vector<std::string> paths,
                                                                             LoadAllCallback callback) {
    std::vector<Engine::Task<AssetPtr>> loads;
    loads.reserve(paths.size());
    // Each entry goes through LoadAsync and gets its own handle, so a path listed twice needs two
    // releases.
    for (auto& path : paths) loads.push_back(LoadAsync(path));
    auto all = Engine::WhenAll(std::move(loads));
    std::vector<AssetPtr> assets = co_await all;
    if (callback) callback(assets);
    co_return assets;
}

Engine::Task<ResManagerBase::AssetPtr> AAResManager::LoadAsync(std::string path, LoadCallback callback) {
    auto handle = std::make_shared<AAResHandle>();
    auto load = Engine::KeyedAssets::LoadAssetAsync(path);
    // Registered before the await, so a Release during the wait finds the handle. The coroutine
    // shares ownership, which keeps the handle alive after the tree has dropped it.
    AddHandle(path, handle);
    Engine::AssetHandle loaded = co_await load;
    // Taken out before `loaded` is moved into the handle on the next line.
    AssetPtr asset = loaded.Result();
    // Completed before the callback runs, so a callback that releases this path frees the asset at
    // once instead of leaving it pending.
    handle->Complete(std::move(loaded));
    if (callback) callback(asset);
    co_return asset;
}

Engine::Task<Engine::SceneInstance> AAResManager::LoadSceneAsync(std::string path, Engine::LoadSceneMode loadSceneMode,
                                                                bool activateOnLoad, int priority) {
    auto handle = std::make_shared<AAResHandle>();
    auto load = Engine::KeyedAssets::LoadSceneAsync(path, loadSceneMode, activateOnLoad, priority);
    // As in LoadAsync, a release during the wait is remembered, and Complete then unloads the
    // scene.
    AddHandle(path, handle);
    Engine::SceneInstance scene = co_await load;
    handle->Complete(scene);
    co_return scene;
}

void AAResManager::Release(const Argument& obj) {
    if (const auto* path = obj.As<std::string>()) {
        ReleasePath(*path);
        return;
    }
    ODebug::LogError(kNotStringError);
}

Engine::Task<std::vector<std::string>> AAResManager::AALoadLocationsAsync(std::string label) {
    return Engine::KeyedAssets::LoadResourceLocationsAsync(std::move(label));
}

Engine::Task<Engine::Node*> AAResManager::AAInstantiateAsync(std::string path, Engine::WeakRef<Engine::Node> parent) {
    return Engine::KeyedAssets::InstantiateAsync(std::move(path), std::move(parent));
}

// A plain lookup: unlike Root, it adds no node for an unknown segment.
const AAResHandler* AAResManager::RootHandler(const std::string& segment) const {
    auto it = _rootHandlers.find(segment);
    return it == _rootHandlers.end() ? nullptr : it->second.get();
}

// Root nodes are made on first use and stay, even when nothing is left beneath them.
AAResHandler& AAResManager::Root(std::string_view segment) {
    auto it = _rootHandlers.find(segment);
    if (it == _rootHandlers.end())
        it = _rootHandlers.emplace(std::string(segment), std::make_unique<AAResHandler>(std::string(segment))).first;
    return *it->second;
}

// "UI/Popup/A" is stored beneath the root "UI". An empty path is not recorded, since Split would
// turn it into a root with an empty key.
void AAResManager::AddHandle(const std::string& path, std::shared_ptr<AAResHandle> handle) {
    if (path.empty()) return;
    auto segments = AAResHandler::Split(path);
    Root(segments.front()).AddHandle(segments, std::move(handle));
}

void AAResManager::ReleasePath(const std::string& path) {
    if (path.empty()) return;
    auto segments = AAResHandler::Split(path);
    // Releasing a path that was never loaded does nothing beyond making its root node.
    Root(segments.front()).Release(segments);
}

} // namespace OFramework::Res
