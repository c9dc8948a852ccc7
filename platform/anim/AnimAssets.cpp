/*
 * Registers a loader for each of three animation file suffixes at program start, and finds the
 * loaded assets for layouts by path. A file's text goes through its type's FromText and is wrapped
 * in an AnimDataAsset. The Find functions ask the database for that wrapper and return the data
 * inside it, or the wrapper itself for skeletons.
 */
#include "platform/anim/AnimAssets.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {

// Files of a kind load through its reader; one it rejects has been logged and loads as nothing.
template <class T>
bool RegisterKind(const std::string& suffix) {
    return AssetDatabase::RegisterLoader(
        suffix,
        [](const std::string& path, const std::string& file, const std::string& bytes) -> std::shared_ptr<Asset> {
            auto data = T::FromText(bytes, path);
            return data ? std::make_shared<AnimDataAsset<T>>(path, file, std::move(data)) : nullptr;
        });
}

// The chain registers the kinds in order and skips the rest as soon as one returns false.
const bool registered = RegisterKind<AnimationClip>(".clip.json") && RegisterKind<SkeletonData>(".skeleton.json") &&
                        RegisterKind<AnimatorController>(".controller.json");

template <class T>
std::shared_ptr<const T> FindForLayout(const std::string& path, const char* kind) {
    // Turns away an asset of another kind at the same path, which is also what makes the unchecked
    // cast below valid.
    auto accept = [](const Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; };
    auto asset = AssetDatabase::Current().FindForLayout(path, accept);
    if (!asset) Debug::LogWarning(std::string("No ") + kind + " at " + path);
    return std::static_pointer_cast<const T>(asset);
}

} // namespace

std::shared_ptr<const AnimationClip> FindLayoutClip(const std::string& path) {
    auto asset = FindForLayout<AnimationClipAsset>(path, "animation clip");
    return asset ? asset->Data() : nullptr;
}

std::shared_ptr<const SkeletonDataAsset> FindLayoutSkeleton(const std::string& path) {
    return FindForLayout<SkeletonDataAsset>(path, "skeleton");
}

std::shared_ptr<const AnimatorController> FindLayoutController(const std::string& path) {
    auto asset = FindForLayout<AnimatorControllerAsset>(path, "animator controller");
    return asset ? asset->Data() : nullptr;
}

} // namespace Engine
