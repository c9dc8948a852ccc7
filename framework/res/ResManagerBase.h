#pragma once
// The resource manager: every asset is loaded by path through it, reached as
// ResManagerBase::Instance() whatever the concrete manager the settings name. Synchronous loads
// read built-in resources; asynchronous loads are released again by path (Release).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Arguments.h"
#include "framework/core/ManagerBase.h"
#include "framework/res/TypedAssets.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Task.h"
#include "platform/scene/SceneManager.h"

namespace OFramework::Res {

class ResManagerBase : public ManagerBase<ResManagerBase> {
public:
    using AssetPtr = Res::AssetPtr;
    using Accept = std::function<bool(const Engine::Asset&)>;
    using LoadCallback = std::function<void(const AssetPtr&)>;
    using LoadAllCallback = std::function<void(const std::vector<AssetPtr>&)>;

    // The built-in resource at `path` (no extension), or null; with `accept`, the first file of
    // that name it accepts (a typed load).
    virtual AssetPtr LoadSync(const std::string& path) = 0;
    virtual AssetPtr LoadSync(const std::string& path, const Accept& accept) = 0;
    template <class T>
    std::shared_ptr<T> LoadSync(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadSync(path, [](const Engine::Asset& a) { return IsA<T>(a); }));
    }
    // Every built-in resource in the folder and beneath it.
    virtual std::vector<AssetPtr> LoadAllSync(const std::string& path) = 0;
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllSync(const std::string& path) {
        return CastAssets<T>(LoadAllSync(path), false);
    }

    // Loads every path at once; yields each path's asset (or null) at the path's index.
    virtual Engine::Task<std::vector<AssetPtr>> LoadAllAsync(std::vector<std::string> paths,
                                                            LoadAllCallback callback = nullptr) = 0;
    template <class T>
    Engine::Task<std::vector<std::shared_ptr<T>>> LoadAllAsync(
        std::vector<std::string> paths, std::function<void(const std::vector<std::shared_ptr<T>>&)> callback = nullptr) {
        return TypedLoads<T>(LoadAllAsync(std::move(paths)), std::move(callback));
    }
    // A load by path that can be released by path; yields null when nothing loads.
    virtual Engine::Task<AssetPtr> LoadAsync(std::string path, LoadCallback callback = nullptr) = 0;
    template <class T>
    Engine::Task<std::shared_ptr<T>> LoadAsync(std::string path,
                                               std::function<void(const std::shared_ptr<T>&)> callback = nullptr) {
        return TypedLoad<T>(LoadAsync(std::move(path)), std::move(callback));
    }
    virtual Engine::Task<Engine::SceneInstance> LoadSceneAsync(
        std::string path, Engine::LoadSceneMode loadSceneMode = Engine::LoadSceneMode::Single,
        bool activateOnLoad = true, int priority = 100) = 0;
    // Undoes a load by its path (a string); any other value is refused with an error line.
    virtual void Release(const Argument& obj) = 0;

protected:
    ResManagerBase() = default;

private:
    template <class T>
    static bool IsA(const Engine::Asset& asset) {
        return dynamic_cast<const T*>(&asset) != nullptr;
    }
};

} // namespace OFramework::Res
