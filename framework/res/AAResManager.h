#pragma once
// The game's resource manager: synchronous loads from the built-in resources, asynchronous loads
// through the keyed asset loader, each remembered in the release tree under its path.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/TypeRegistry.h"
#include "framework/res/AAResHandler.h"
#include "framework/res/ResManagerBase.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace OFramework::Res {

class AAResManager : public ResManagerBase {
public:
    static constexpr const char* kNotStringError = "Error param is not string! 此模块只支持根据路径卸载资源";

    void Initialize() override {}

    AssetPtr LoadSync(const std::string& path) override;
    AssetPtr LoadSync(const std::string& path, const Accept& accept) override;
    using ResManagerBase::LoadSync;
    std::vector<AssetPtr> LoadAllSync(const std::string& path) override;
    using ResManagerBase::LoadAllSync;
    Engine::Task<std::vector<AssetPtr>> LoadAllAsync(std::vector<std::string> paths,
                                                    LoadAllCallback callback = nullptr) override;
    using ResManagerBase::LoadAllAsync;
    Engine::Task<AssetPtr> LoadAsync(std::string path, LoadCallback callback = nullptr) override;
    using ResManagerBase::LoadAsync;
    Engine::Task<Engine::SceneInstance> LoadSceneAsync(std::string path,
                                                       Engine::LoadSceneMode loadSceneMode = Engine::LoadSceneMode::Single,
                                                       bool activateOnLoad = true, int priority = 100) override;
    void Release(const Argument& obj) override;

    // The keys of the keyed assets carrying `label`.
    Engine::Task<std::vector<std::string>> AALoadLocationsAsync(std::string label);
    // Instantiates the keyed layout at `path` under `parent` (not remembered for release).
    Engine::Task<Engine::Node*> AAInstantiateAsync(std::string path, Engine::WeakRef<Engine::Node> parent);

    // The root node of the release tree for a path's first segment, or null.
    const AAResHandler* RootHandler(const std::string& segment) const;

private:
    friend class OFramework::TypeRegistry;
    AAResManager() = default;

    AAResHandler& Root(std::string_view segment);
    void AddHandle(const std::string& path, std::shared_ptr<AAResHandle> handle);
    void ReleasePath(const std::string& path);

    std::map<std::string, std::unique_ptr<AAResHandler>, std::less<>> _rootHandlers;
};

} // namespace OFramework::Res
