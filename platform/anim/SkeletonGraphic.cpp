/*
 * Plays skeleton animations on a node and lists the sprites to draw for the current pose. SetData
 * makes the pose, SetAnimation puts an animation on a numbered track, and Update advances the
 * track times. Changes to the tracks and each update go through Repose, which works the pose out
 * anew. PosedSprites then turns the posed slots into sprites with screen matrices and colours.
 * Without a pose, updating does nothing and the list is empty.
 */
#include "platform/anim/SkeletonGraphic.h"

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<SkeletonGraphic>("SkeletonGraphic");
}

SkeletonGraphic::SkeletonGraphic() { WantUpdate(); }

void SkeletonGraphic::SetData(std::shared_ptr<const SkeletonDataAsset> asset) {
    asset_ = std::move(asset);
    // Track entries point at animations of the old data and the sprite cache is keyed by addresses
    // of its attachments, so neither may outlive the change.
    tracks_.clear();
    startFrames_.clear();
    sprites_.clear();
    pose_ = asset_ && asset_->Data() ? std::make_unique<SkeletonPose>(asset_->Data()) : nullptr;
}

TrackEntry* SkeletonGraphic::SetAnimation(int track, std::string_view name, bool loop) {
    const SkeletonAnimation* animation = pose_ ? pose_->Data().FindAnimation(name) : nullptr;
    if (!animation) {
        Debug::LogWarning("SkeletonGraphic on " + NodePath(GetNode()) + ": no animation " + std::string(name) +
                          (asset_ ? " in " + asset_->Path() : std::string(" (no skeleton)")));
        return nullptr;
    }
    TrackEntry& entry = tracks_[track];
    // Replacing the whole entry restarts the track, even if it was already playing this animation.
    entry = TrackEntry{animation, loop, 0, 1};
    startFrames_[track] = Runtime::Current().Loop().FrameCount();
    Repose();
    return &entry;
}

TrackEntry* SkeletonGraphic::GetTrack(int track) {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
}

void SkeletonGraphic::ClearTracks() {
    tracks_.clear();
    startFrames_.clear();
    Repose();
}

void SkeletonGraphic::Update() {
    if (!pose_) return;
    auto& loop = Runtime::Current().Loop();
    const double step = loop.DeltaTime() * timeScale;
    // A track set in this frame is not advanced, so its first pose shows time 0. After that, a
    // frame of 0.02 s with a timeScale of 2 and an entry at 0.5 adds 0.02.
    for (auto& [index, entry] : tracks_)
        if (startFrames_[index] != loop.FrameCount()) entry.trackTime += static_cast<float>(step * entry.timeScale);
    Repose();
}

void SkeletonGraphic::Repose() {
    if (!pose_) return;
    // Starting from rest leaves no trace of removed tracks; world transforms come last because
    // they depend on the finished local ones.
    pose_->SetToRest();
    for (auto& [index, entry] : tracks_) pose_->Apply(*entry.animation, entry.trackTime, entry.loop);
    pose_->UpdateWorld();
}

std::shared_ptr<const Sprite> SkeletonGraphic::SpriteOf(const AttachmentData& attachment) const {
    // A failed lookup is cached as null too, so the warning comes once per attachment until
    // SetData clears the cache.
    auto [it, added] = sprites_.try_emplace(&attachment);
    if (!added) return it->second;
    auto atlas = AssetDatabase::Current().FindAtlas(attachment.atlas);
    if (atlas) it->second = atlas->GetSprite(attachment.sprite);
    if (!it->second)
        Debug::LogWarning("SkeletonGraphic on " + NodePath(GetNode()) + ": no sprite " + attachment.sprite +
                          " in the atlas " + attachment.atlas);
    return it->second;
}

std::vector<PosedSprite> SkeletonGraphic::PosedSprites() const {
    std::vector<PosedSprite> out;
    if (!pose_) return out;
    const Matrix2D& toScreen = GetNode().LocalToWorld();
    for (const SlotPose& slot : pose_->Slots()) {
        if (!slot.attachment) continue;
        auto sprite = SpriteOf(*slot.attachment);
        Vector2 size = slot.attachment->size;
        // One non-positive side is enough to take both from the sprite. A slot whose sprite is
        // missing is still listed, with a null sprite.
        if ((size.x <= 0 || size.y <= 0) && sprite) size = sprite->Size();
        out.push_back({std::move(sprite), slot.attachment, size, toScreen * slot.world, slot.color * GetColor()});
    }
    return out;
}

void SkeletonGraphic::Deserialize(const Json& properties) {
    Graphic::Deserialize(properties);
    LayoutProperties in(properties, *this);
    in.Read("timeScale", timeScale);
    // Has to precede the starting animation, because SetData clears all tracks and SetAnimation
    // needs the pose.
    if (auto path = in.Text("skeletonData")) SetData(FindLayoutSkeleton(*path));
    bool loop = true;
    in.Read("startingLoop", loop);
    if (auto animation = in.Text("startingAnimation"); animation && pose_) SetAnimation(0, *animation, loop);
}

std::string SkeletonGraphic::Describe() const {
    if (!asset_) return {};
    // Only track 0 is reported, the one startingAnimation uses.
    auto it = tracks_.find(0);
    return "SkeletonGraphic " + asset_->Path() +
           (it != tracks_.end() ? " playing " + it->second.animation->name : std::string());
}

} // namespace Engine
