#pragma once
// The keyed asset loader: assets under <root>/keyed/ loaded asynchronously by key, each load
// answered with a handle that is released once (one release undoes one load), labels from the
// catalogue, and scenes. Loads complete on the frame after they are asked for, on the main
// thread. A key that names nothing completes with a failed handle and an error line.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneManager.h"

namespace Engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

class AssetHandle {
public:
    AssetHandle() = default;
    AssetHandle(std::string key, std::shared_ptr<Asset> asset);

    bool IsValid() const { return state_ != nullptr; }
    const std::string& Key() const;
    AsyncOperationStatus Status() const;
    // The loaded asset; null when the load failed or the handle was released.
    std::shared_ptr<Asset> Result() const;
    template <class T>
    std::shared_ptr<T> As() const {
        return std::dynamic_pointer_cast<T>(Result());
    }
    // Undoes this load (once; later calls do nothing).
    void Release();

private:
    struct State {
        std::string key;
        std::shared_ptr<Asset> asset;
        AsyncOperationStatus status = AsyncOperationStatus::None;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

class KeyedAssets {
public:
    static Task<AssetHandle> LoadAssetAsync(std::string key);
    template <class T>
    static Task<std::shared_ptr<T>> LoadAsync(std::string key) {
        AssetHandle handle = co_await LoadAssetAsync(std::move(key));
        co_return handle.As<T>();
    }
    static void Release(AssetHandle& handle) { handle.Release(); }
    // The keys of the assets carrying `label`.
    static Task<std::vector<std::string>> LoadResourceLocationsAsync(std::string label);
    // SceneManager::LoadSceneAsync, with the priority the callers pass (loads here run in the
    // order asked).
    static Task<SceneInstance> LoadSceneAsync(std::string key, LoadSceneMode mode = LoadSceneMode::Single,
                                              bool activateOnLoad = true, int priority = 100);
    // Instantiates a keyed layout under `parent`, or null when the key names no layout. The nodes
    // hold their layout; no reference is counted.
    static Task<Node*> InstantiateAsync(std::string key, WeakRef<Node> parent);
};

} // namespace Engine
