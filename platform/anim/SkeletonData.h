#pragma once
// Skeletal pictures: bones with a parent and a rest transform, slots that draw sprite
// attachments on bones in draw order, and named animations of keyframed bone and slot tracks.
// The JSON format is described in docs/skeleton-format.md. Loaded data is immutable and shared
// by every picture that shows it; SkeletonPose holds one picture's moving state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Math.h"

namespace Engine {

using Json = nlohmann::ordered_json;

struct BoneData {
    std::string name;
    int parent = -1; // an earlier bone, or -1 for a root
    // Rest transform in the parent's space: position, counter-clockwise degrees, scale.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

// A sprite drawn on a slot's bone, centred at `offset` in the bone's space.
struct AttachmentData {
    std::string name;
    std::string atlas;
    std::string sprite;
    Vector2 offset;
    Vector2 size;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1; // shown at rest: an index into `attachments`, or -1 for none
    Color color = Color::White();
    std::vector<AttachmentData> attachments;

    int FindAttachment(std::string_view name) const;
};

enum class BoneChannel { Translate, Rotate, Scale };
enum class SlotChannel { Attachment, Color, Alpha };

// Bone tracks move a bone away from its rest: translate adds (x, y), rotate adds degrees
// (value.x), scale multiplies the rest scale.
struct BoneTrack {
    struct Key {
        float time;
        Vector2 value;
    };
    int bone = 0;
    BoneChannel channel = BoneChannel::Translate;
    bool stepped = false;  // hold each key's value until the next key
    std::vector<Key> keys; // by time
};

// Slot tracks switch the attachment (always stepped) or set the colour or only its alpha.
struct SlotTrack {
    struct Key {
        float time;
        int attachment = -1;
        Color color;
    };
    int slot = 0;
    SlotChannel channel = SlotChannel::Attachment;
    bool stepped = false;
    std::vector<Key> keys; // by time
};

struct SkeletonAnimation {
    std::string name;
    float length = 0;
    std::vector<BoneTrack> boneTracks;
    std::vector<SlotTrack> slotTracks;
};

class SkeletonData {
public:
    std::string name;
    std::vector<BoneData> bones; // parents before their children
    std::vector<SlotData> slots; // in draw order, first drawn first
    std::vector<SkeletonAnimation> animations;

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const SkeletonAnimation* FindAnimation(std::string_view name) const;

    // The skeleton a file describes; null (and logged) without a single bone. Bad bones, slots,
    // tracks and keys are logged with `source` and left out (a bone with an unknown parent
    // becomes a root).
    static std::shared_ptr<const SkeletonData> FromJson(const Json& json, std::string_view source);
    static std::shared_ptr<const SkeletonData> FromText(std::string_view text, std::string_view source);
};

} // namespace Engine
