#pragma once
// One picture's pose of a skeleton: every bone's local values and world transform, every
// slot's attachment, colour and world transform. Pure math, no engine objects.
//
//     pose.SetToRest();
//     pose.Apply(*data->FindAnimation("idle"), time, true);  // more tracks may follow
//     pose.UpdateWorld();
#include <memory>
#include <vector>

#include "platform/anim/SkeletonData.h"

namespace Engine {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Matrix2D world; // bone space to skeleton space
};

struct SlotPose {
    const AttachmentData* attachment = nullptr; // none shown
    Color color = Color::White();
    // Attachment space to skeleton space: the sprite's centre is at the origin.
    Matrix2D world;
};

class SkeletonPose {
public:
    explicit SkeletonPose(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data_; }
    const std::vector<BonePose>& Bones() const { return bones_; }
    const std::vector<SlotPose>& Slots() const { return slots_; }

    // Every bone and slot back to its rest values.
    void SetToRest();
    // Sets what `animation` keys at `time` seconds of playing, looped or held at its end,
    // over the current values; channels it does not key stay as they are.
    void Apply(const SkeletonAnimation& animation, double time, bool loop);
    // World transforms from the current local values.
    void UpdateWorld();

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<BonePose> bones_;
    std::vector<SlotPose> slots_;
    std::vector<int> slotAttachments_; // index into the slot's attachments, -1 for none
};

} // namespace Engine
