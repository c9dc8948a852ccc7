/*
 * Turns the synchronous AssetDatabase into tasks that wait one frame and then load. Only
 * LoadAssetAsync takes a counted reference, which its handle gives back on Release; scenes and
 * instantiated layouts use FindKeyed and count none. A static registration also makes this the
 * place SceneManager gets its scene layouts from.
 */
#include "platform/assets/KeyedAssets.h"

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Engine {
namespace {
const std::string kEmpty;

// Accepts only layouts of the wanted sort, so a scene is not instantiated as a plain layout, nor
// the reverse.
auto IsLayout(bool scene) {
    return [scene](const Asset& a) {
        auto* layout = dynamic_cast<const LayoutAsset*>(&a);
        return layout && layout->IsScene() == scene;
    };
}

// Scenes come from the keyed folder. The built scene holds its layout, so the load counts no
// reference that nothing would release.
Task<std::shared_ptr<const Json>> LoadSceneLayout(std::string key) {
    co_await NextFrame();
    auto asset = AssetDatabase::Current().FindKeyed(key, IsLayout(true));
    if (!asset) {
        Debug::LogError("Keyed scene \"" + key + "\" " + AssetDatabase::Current().WhyNoLayout(key, true, true));
        co_return nullptr;
    }
    co_return std::static_pointer_cast<LayoutAsset>(asset)->Document();
}
const bool registered = SceneManager::SetSceneSource(LoadSceneLayout);

} // namespace

// Copies of a handle share this state, so releasing one copy releases them all.
AssetHandle::AssetHandle(std::string key, std::shared_ptr<Asset> asset) : state_(std::make_shared<State>()) {
    state_->key = std::move(key);
    state_->status = asset ? AsyncOperationStatus::Succeeded : AsyncOperationStatus::Failed;
    state_->asset = std::move(asset);
}

// Answers a reference, so a default handle needs a string that outlives the call.
const std::string& AssetHandle::Key() const { return state_ ? state_->key : kEmpty; }
AsyncOperationStatus AssetHandle::Status() const { return state_ ? state_->status : AsyncOperationStatus::None; }
std::shared_ptr<Asset> AssetHandle::Result() const { return state_ && !state_->released ? state_->asset : nullptr; }

void AssetHandle::Release() {
    if (!state_ || state_->released) return;
    state_->released = true;
    // A failed load counted no reference, so there is none to give back.
    if (state_->status == AsyncOperationStatus::Succeeded) AssetDatabase::Current().ReleaseKeyed(state_->key);
    state_->asset.reset();
}

// The key is taken by value because the coroutine still needs it after the wait.
Task<AssetHandle> KeyedAssets::LoadAssetAsync(std::string key) {
    co_await NextFrame();
    auto asset = AssetDatabase::Current().LoadKeyed(key);
    if (!asset) Debug::LogError("Keyed asset \"" + key + "\" not found");
    co_return AssetHandle(key, std::move(asset));
}

Task<std::vector<std::string>> KeyedAssets::LoadResourceLocationsAsync(std::string label) {
    co_await NextFrame();
    co_return AssetDatabase::Current().KeysWithLabel(label);
}

Task<SceneInstance> KeyedAssets::LoadSceneAsync(std::string key, LoadSceneMode mode, bool activateOnLoad, int) {
    return SceneManager::LoadSceneAsync(std::move(key), mode, activateOnLoad);
}

Task<Node*> KeyedAssets::InstantiateAsync(std::string key, WeakRef<Node> parent) {
    // Noted before the wait, to tell a call made without a parent from one whose parent died
    // meanwhile.
    bool hadParent = parent.IsAlive();
    co_await NextFrame();
    // The filter has checked the type, so a static cast is enough; null stays null.
    auto layout = std::static_pointer_cast<LayoutAsset>(AssetDatabase::Current().FindKeyed(key, IsLayout(false)));
    if (!layout) {
        Debug::LogError("Keyed layout \"" + key + "\" " + AssetDatabase::Current().WhyNoLayout(key, true, false));
        co_return nullptr;
    }
    if (hadParent && !parent) co_return nullptr; // the parent went while the layout loaded
    co_return layout->Instantiate(parent.Get());
}

} // namespace Engine
