/*
 * Turns a skeleton's rest data and keyed animations into bone and slot transforms. A frame starts
 * from the rest values, lets one or more animations overwrite local values, and ends with a pass
 * that builds world transforms and resolves attachment indices to pointers. New transforms and
 * attachments show only after that last pass. Bones and slots run parallel to the lists in the
 * shared data.
 */
#include "platform/anim/SkeletonPose.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Mix.h"

namespace Engine {
namespace {

// The key segment that holds `time`: the index of its first key and how far along it is.
// Before the first key and after the last, the share is 0 on that key.
template <class Key>
std::pair<size_t, float> Segment(const std::vector<Key>& keys, float time, bool stepped) {
    // Needs at least one key. Past the first key, i is the last key at or before `time`: with keys
    // at 0, 0.5 and 1, time 0.75 gives key 1 and share 0.5.
    if (time <= keys.front().time) return {0, 0.f};
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    size_t i = static_cast<size_t>(next - keys.begin()) - 1;
    if (next == keys.end() || stepped) return {i, 0.f};
    float span = next->time - keys[i].time;
    return {i, span > 0 ? (time - keys[i].time) / span : 0.f};
}

Vector2 BoneValue(const BoneTrack& track, float time) {
    auto [i, share] = Segment(track.keys, time, track.stepped);
    // The last key has no key i + 1, so a zero share must return before the blend reads it.
    if (share == 0) return track.keys[i].value;
    return Mix(track.keys[i].value, track.keys[i + 1].value, share);
}

// With length 2, time 5 gives 1 when looped and 2 when held; exactly 2 wraps to 0 when looped. The
// remainder is taken in double, so long play times keep their precision.
float PlayTime(const SkeletonAnimation& animation, double time, bool loop) {
    if (animation.length <= 0 || time <= 0) return 0;
    if (loop) return static_cast<float>(std::fmod(time, static_cast<double>(animation.length)));
    return static_cast<float>(std::min(time, static_cast<double>(animation.length)));
}

} // namespace

// The lists are sized from data_, not from the moved-from parameter, so data_ must stay declared
// before them.
SkeletonPose::SkeletonPose(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)), bones_(data_->bones.size()), slots_(data_->slots.size()),
      slotAttachments_(data_->slots.size(), -1) {
    SetToRest();
    UpdateWorld();
}

void SkeletonPose::SetToRest() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& rest = data_->bones[i];
        BonePose& bone = bones_[i];
        bone.x = rest.x;
        bone.y = rest.y;
        bone.rotation = rest.rotation;
        bone.scaleX = rest.scaleX;
        bone.scaleY = rest.scaleY;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = data_->slots[i].color;
        slotAttachments_[i] = data_->slots[i].attachment;
    }
}

void SkeletonPose::Apply(const SkeletonAnimation& animation, double playTime, bool loop) {
    const float time = PlayTime(animation, playTime, loop);
    for (const BoneTrack& track : animation.boneTracks) {
        // Keys are relative to rest, not to the current value, so a later animation replaces an
        // earlier one on the same channel: rest x 10 with key 5 gives 15 either way.
        const BoneData& rest = data_->bones[track.bone];
        BonePose& bone = bones_[track.bone];
        Vector2 v = BoneValue(track, time);
        switch (track.channel) {
        case BoneChannel::Translate:
            bone.x = rest.x + v.x;
            bone.y = rest.y + v.y;
            break;
        case BoneChannel::Rotate: bone.rotation = rest.rotation + v.x; break;
        case BoneChannel::Scale:
            bone.scaleX = rest.scaleX * v.x;
            bone.scaleY = rest.scaleY * v.y;
            break;
        }
    }
    for (const SlotTrack& track : animation.slotTracks) {
        bool switches = track.channel == SlotChannel::Attachment;
        // Attachments cannot be blended, so a switch holds its key until the next one.
        auto [i, share] = Segment(track.keys, time, track.stepped || switches);
        const auto& key = track.keys[i];
        Color color = share == 0 ? key.color : Mix(key.color, track.keys[i + 1].color, share);
        if (switches)
            slotAttachments_[track.slot] = key.attachment;
        else if (track.channel == SlotChannel::Color)
            slots_[track.slot].color = color;
        else
            slots_[track.slot].color.a = color.a;
    }
}

void SkeletonPose::UpdateWorld() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        BonePose& bone = bones_[i];
        Matrix2D local = Matrix2D::TRS({bone.x, bone.y}, bone.rotation, {bone.scaleX, bone.scaleY});
        // A parent must come before its children in the list, or they would use its world
        // transform from the previous pass.
        int parent = data_->bones[i].parent;
        bone.world = parent < 0 ? local : bones_[parent].world * local;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotData& slot = data_->slots[i];
        SlotPose& pose = slots_[i];
        int index = slotAttachments_[i];
        pose.attachment = index < 0 ? nullptr : &slot.attachments[index];
        Vector2 offset = pose.attachment ? pose.attachment->offset : Vector2{};
        pose.world = bones_[slot.bone].world * Matrix2D::TRS(offset, 0, Vector2::One());
    }
}

} // namespace Engine
