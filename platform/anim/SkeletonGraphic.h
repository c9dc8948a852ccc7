#pragma once
// Shows a skeletal picture on a UI node: the skeleton's origin sits at the node's pivot, and
// numbered tracks play its animations in game time, later tracks over earlier ones. The pose is
// made once per frame in the update phase; the renderer draws the posed sprites in slot order.
//
//     graphic->SetData(asset);
//     graphic->SetAnimation(0, "idle", true)->trackTime = k / 30.f;
//
// Layout properties: "skeletonData" (a skeleton's path), "startingAnimation" (played looping
// on track 0 when "startingLoop" is not false), "timeScale", "raycastTarget".
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimAssets.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/ui/Graphic.h"

namespace Engine {

struct Sprite;

struct TrackEntry {
    const SkeletonAnimation* animation = nullptr;
    bool loop = false;
    // Seconds played; set it to start somewhere else in the animation.
    float trackTime = 0;
    float timeScale = 1;
};

// A slot's sprite as the renderer draws it.
struct PosedSprite {
    std::shared_ptr<const Sprite> sprite; // null when its atlas or sprite is missing
    const AttachmentData* attachment;
    Vector2 size;   // the attachment's size, or the sprite's own
    Matrix2D world; // sprite space (its centre at the origin) to the screen
    Color color;    // the slot's colour times the graphic's
};

// A graphic of the UI: it draws in the canvas's order and, with raycastTarget, takes the pointer
// over its rectangle; its colour tints every slot.
class SkeletonGraphic : public Graphic {
public:
    SkeletonGraphic();

    float timeScale = 1;

    // Shows another skeleton (null: nothing) at rest, with every track cleared.
    void SetData(std::shared_ptr<const SkeletonDataAsset> asset);
    const std::shared_ptr<const SkeletonDataAsset>& Data() const { return asset_; }

    // Plays an animation on a track from its start, replacing what the track played; null (and
    // logged) when the skeleton has no such animation. The entry lives until the track is
    // cleared or the data changes.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* GetTrack(int track);
    void ClearTracks();

    // The current pose, or null without data.
    const SkeletonPose* Pose() const { return pose_.get(); }
    // The shown slots' sprites in draw order, placed on the screen.
    std::vector<PosedSprite> PosedSprites() const;

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void Update() override;
    // The sprites are drawn from PosedSprites, not from a mesh.
    void PopulateMesh(VertexHelper&) override {}

private:
    void Repose();
    std::shared_ptr<const Sprite> SpriteOf(const AttachmentData& attachment) const;

    std::shared_ptr<const SkeletonDataAsset> asset_;
    std::unique_ptr<SkeletonPose> pose_;
    std::map<int, TrackEntry> tracks_;
    std::map<int, std::int64_t> startFrames_; // a track moves from the frame after it was set
    mutable std::map<const AttachmentData*, std::shared_ptr<const Sprite>> sprites_;
};

} // namespace Engine
