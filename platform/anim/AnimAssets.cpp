#include "platform/anim/AnimAssets.h"

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {

// A file the kind's reader rejects has been logged by it and loads as nothing.
const bool registered = [] {
    AssetDatabase::RegisterLoader(".clip.json", [](const std::string& path, const std::string& file,
                                                   const std::string& bytes) -> std::shared_ptr<Asset> {
        auto clip = AnimationClip::FromText(bytes, path);
        return clip ? std::make_shared<AnimationClipAsset>(path, file, std::move(clip)) : nullptr;
    });
    AssetDatabase::RegisterLoader(".skeleton.json", [](const std::string& path, const std::string& file,
                                                   const std::string& bytes) -> std::shared_ptr<Asset> {
        auto data = SkeletonData::FromText(bytes, path);
        return data ? std::make_shared<SkeletonDataAsset>(path, file, std::move(data)) : nullptr;
    });
    AssetDatabase::RegisterLoader(".controller.json", [](const std::string& path, const std::string& file,
                                                         const std::string& bytes) -> std::shared_ptr<Asset> {
        Json json = Json::parse(bytes, nullptr, false);
        auto controller = AnimatorController::FromJson(json.is_discarded() ? Json() : json, path);
        return controller ? std::make_shared<AnimatorControllerAsset>(path, file, std::move(controller)) : nullptr;
    });
    return true;
}();

template <class T>
std::shared_ptr<const T> FindForLayout(const std::string& path, const char* kind) {
    auto accept = [](const Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; };
    auto& database = AssetDatabase::Current();
    auto asset = database.LoadKeyed(path, accept);
    if (!asset) asset = database.LoadResource(path, accept);
    if (!asset) Debug::LogWarning(std::string("No ") + kind + " at " + path);
    return std::static_pointer_cast<const T>(asset);
}

} // namespace

std::shared_ptr<const AnimationClip> FindLayoutClip(const std::string& path) {
    auto asset = FindForLayout<AnimationClipAsset>(path, "animation clip");
    return asset ? asset->Clip() : nullptr;
}

std::shared_ptr<const SkeletonDataAsset> FindLayoutSkeleton(const std::string& path) {
    return FindForLayout<SkeletonDataAsset>(path, "skeleton");
}

std::shared_ptr<const AnimatorControllerAsset> FindLayoutController(const std::string& path) {
    return FindForLayout<AnimatorControllerAsset>(path, "animator controller");
}

} // namespace Engine
