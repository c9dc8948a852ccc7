#pragma once
// Animation clips ("<name>.clip.json"), skeletons ("<name>.skeleton.json") and animator
// controllers ("<name>.controller.json") as assets of the asset database, loaded by path without
// extension like every other asset: the star picture "Spin/male/3/n3_SkeletonData" is the file
// Spin/male/3/n3_SkeletonData.skeleton.json.
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkeletonData.h"
#include "platform/assets/Asset.h"

namespace Engine {

// An asset holding one piece of animation data, shared by everything that plays it.
template <class T>
class AnimDataAsset : public Asset {
public:
    AnimDataAsset(std::string path, std::string filePath, std::shared_ptr<const T> data)
        : Asset(std::move(path), std::move(filePath)), data_(std::move(data)) {}
    const std::shared_ptr<const T>& Data() const { return data_; }

private:
    std::shared_ptr<const T> data_;
};

using AnimationClipAsset = AnimDataAsset<AnimationClip>;
using SkeletonDataAsset = AnimDataAsset<SkeletonData>;
using AnimatorControllerAsset = AnimDataAsset<AnimatorController>;

// The clip, skeleton or animator controller a layout names by path: a keyed asset or else a
// built-in resource (AssetDatabase::FindForLayout); null, and logged, when there is none.
std::shared_ptr<const AnimationClip> FindLayoutClip(const std::string& path);
std::shared_ptr<const SkeletonDataAsset> FindLayoutSkeleton(const std::string& path);
std::shared_ptr<const AnimatorController> FindLayoutController(const std::string& path);

} // namespace Engine
