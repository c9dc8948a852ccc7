/*
 * Turns skeleton JSON into a SkeletonData whose cross references are indices instead of names.
 * FromText parses and hands over to FromJson, which runs one Reader over the bones, then the
 * slots, then the animations. That order matters: slots look up bones, and tracks look up bones,
 * slots and attachments already stored. Indices are positions in the vectors, so reordering or
 * removing elements afterwards would break them. A faulty entry costs a warning and is dropped or
 * given a default, while invalid JSON or a skeleton without bones yields null.
 */
#include "platform/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/anim/DataText.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Layout.h"

namespace Engine {
namespace {

// Linear, exact match; the first hit wins and -1 means not found. Reader stores no empty names, so
// looking up the empty string that Text returns for a missing key also ends in -1.
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

// Answers null for anything that is not an object, so callers can pass unchecked values. A key
// holding JSON null still gives a pointer, which RestAttachment relies on to tell null from
// absent. The pointer leads into the document and lasts only as long as it does.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string Text(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Checked after the conversion to float, because a number such as 1e39 is fine as a double but
// becomes infinite here.
std::optional<float> Finite(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    float v = value.get<float>();
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

// Fills `data_` in place, one public method per section of the file. It keeps only a view of the
// source name and a reference to the data, so both must outlive it.
class Reader {
public:
    Reader(std::string_view source, SkeletonData& data) : source_(source), data_(data) {}

    void Warn(const std::string& message) const {
        Debug::LogWarning("Skeleton " + std::string(source_) + ": " + message);
    }

    // An absent key takes the fallback silently; one that is present but unusable, such as the
    // string "2", takes it with a warning.
    float Number(const Json& object, const char* key, float fallback) const {
        const Json* value = Member(object, key);
        if (!value) return fallback;
        if (auto v = Finite(*value)) return *v;
        Warn(std::string("bad ") + key + " " + value->dump() + ", using " + std::to_string(fallback));
        return fallback;
    }

    void Bones(const Json& list) {
        if (!list.is_array()) return;
        for (const auto& json : list) {
            BoneData bone;
            bone.name = Text(json, "name");
            // Of two bones with the same name the first is kept, since the second would be
            // unreachable by name.
            if (bone.name.empty() || data_.FindBone(bone.name) >= 0) {
                Warn("skipping a bone without a name of its own: " + json.dump());
                continue;
            }
            if (auto parent = Text(json, "parent"); !parent.empty()) {
                // Only bones already stored can be found, so a parent's index is always below its
                // child's, and a bone naming itself or a later one gets -1 and becomes a root.
                // This is what keeps parents before children and rules out cycles.
                bone.parent = data_.FindBone(parent);
                if (bone.parent < 0) Warn("bone " + bone.name + " names an unknown or later parent " + parent);
            }
            bone.x = Number(json, "x", 0);
            bone.y = Number(json, "y", 0);
            bone.rotation = Number(json, "rotation", 0);
            bone.scaleX = Number(json, "scaleX", 1);
            bone.scaleY = Number(json, "scaleY", 1);
            data_.bones.push_back(std::move(bone));
        }
    }

    void Slots(const Json& list, const std::string& atlas) {
        if (!list.is_array()) return;
        for (const auto& json : list) {
            SlotData slot;
            slot.name = Text(json, "name");
            slot.bone = data_.FindBone(Text(json, "bone"));
            // A missing "bone" key reads as an empty name, finds -1 and drops the slot, so each
            // stored slot has a valid bone index.
            if (slot.name.empty() || data_.FindSlot(slot.name) >= 0 || slot.bone < 0) {
                Warn("skipping a slot without a name of its own or a known bone: " + json.dump());
                continue;
            }
            if (const Json* attachments = Member(json, "attachments"); attachments && attachments->is_array())
                for (const auto& a : *attachments) Attachment(a, atlas, slot);
            // Must follow the attachments, because the rest attachment is looked up among those
            // just read.
            slot.attachment = RestAttachment(json, slot);
            if (const Json* color = Member(json, "color")) {
                if (auto c = Layouts::ReadColor(*color))
                    slot.color = *c;
                else
                    Warn("slot " + slot.name + " has a bad color " + color->dump());
            }
            data_.slots.push_back(std::move(slot));
        }
    }

    void Animations(const Json& list) {
        if (!list.is_array()) return;
        for (const auto& json : list) {
            SkeletonAnimation animation;
            animation.name = Text(json, "name");
            if (animation.name.empty() || data_.FindAnimation(animation.name)) {
                Warn("skipping an animation without a name of its own");
                continue;
            }
            if (const Json* tracks = Member(json, "tracks"); tracks && tracks->is_array())
                for (const auto& track : *tracks) Track(track, animation);
            // Without a "length" the animation ends at its latest key: tracks ending at 0.5 and
            // 0.8 give 0.8. Calling back() is valid because Track stores no track without keys,
            // and it is the latest key because Keys sorts them. A given length wins even when it
            // is shorter, and a negative one becomes 0.
            float lastKey = 0;
            for (const auto& t : animation.boneTracks) lastKey = std::max(lastKey, t.keys.back().time);
            for (const auto& t : animation.slotTracks) lastKey = std::max(lastKey, t.keys.back().time);
            animation.length = std::max(0.f, Number(json, "length", lastKey));
            data_.animations.push_back(std::move(animation));
        }
    }

private:
    void Attachment(const Json& json, const std::string& atlas, SlotData& slot) const {
        AttachmentData a;
        a.name = Text(json, "name");
        if (a.name.empty() || slot.FindAttachment(a.name) >= 0) {
            Warn("slot " + slot.name + " skips an attachment without a name of its own");
            return;
        }
        a.sprite = Text(json, "sprite");
        // The sprite defaults to the attachment's own name and the atlas to the skeleton's, so a
        // simple attachment needs only a name.
        if (a.sprite.empty()) a.sprite = a.name;
        a.atlas = Text(json, "atlas");
        if (a.atlas.empty()) a.atlas = atlas;
        a.offset = Vector(json, "offset", slot.name);
        // An absent or bad size stays (0, 0), which SkeletonGraphic::PosedSprites reads as the
        // sprite's own size.
        a.size = Vector(json, "size", slot.name);
        slot.attachments.push_back(std::move(a));
    }

    Vector2 Vector(const Json& json, const char* key, const std::string& slot) const {
        const Json* value = Member(json, key);
        if (!value) return {};
        std::optional<Vector2> v;
        // The elements are checked first, so an array such as [1, "2"] or one with three numbers
        // is reported and read as (0, 0).
        if (value->is_array() && value->size() == 2 && Finite((*value)[0]) && Finite((*value)[1]))
            v = Layouts::ReadVector2(*value);
        if (!v) Warn("slot " + slot + " has a bad " + key + " " + value->dump());
        return v.value_or(Vector2{});
    }

    // Absent: the first attachment; null: none; a name: that one.
    int RestAttachment(const Json& json, const SlotData& slot) const {
        const Json* value = Member(json, "attachment");
        if (!value) return slot.attachments.empty() ? -1 : 0;
        if (value->is_null()) return -1;
        // A value that is neither null nor a string counts as unknown. The slot then shows nothing
        // at rest; it does not fall back to the first attachment.
        int index = value->is_string() ? slot.FindAttachment(value->get<std::string>()) : -1;
        if (index < 0) Warn("slot " + slot.name + " shows an unknown attachment " + value->dump());
        return index;
    }

    // The presence of "bone" decides the kind: with it the track moves a bone, otherwise it is
    // read as a slot track. A track with an unknown target, an unknown channel or no usable key is
    // dropped whole, while an unknown interpolation only falls back to linear.
    void Track(const Json& json, SkeletonAnimation& animation) const {
        const std::string channel = Text(json, "channel");
        const std::string interpolation = Text(json, "interpolation");
        if (!interpolation.empty() && interpolation != "linear" && interpolation != "stepped")
            Warn("animation " + animation.name + " has an unknown interpolation " + interpolation + ", using linear");
        const bool stepped = interpolation == "stepped";
        const Json* keys = Member(json, "keys");
        bool kept = false;
        if (Member(json, "bone")) {
            BoneTrack track{data_.FindBone(Text(json, "bone")), BoneChannel::Translate, stepped, {}};
            bool known = track.bone >= 0 && (channel == "translate" || channel == "rotate" || channel == "scale");
            if (channel == "rotate") track.channel = BoneChannel::Rotate;
            if (channel == "scale") track.channel = BoneChannel::Scale;
            // `known` is tested first, so an unknown channel, which leaves track.channel at
            // Translate, never gets its keys read as translations.
            kept = known && Keys(track, keys, animation, [&](const Json& key) { return BoneKey(key, track.channel); });
            if (kept) animation.boneTracks.push_back(std::move(track));
        } else {
            SlotTrack track{data_.FindSlot(Text(json, "slot")), SlotChannel::Attachment, stepped, {}};
            bool known = track.slot >= 0 && (channel == "attachment" || channel == "color" || channel == "alpha");
            if (channel == "color") track.channel = SlotChannel::Color;
            if (channel == "alpha") track.channel = SlotChannel::Alpha;
            // The test of `known` also guards the lambda, which indexes data_.slots and must not
            // run with slot -1.
            kept = known && Keys(track, keys, animation,
                                 [&](const Json& key) { return SlotKey(key, track.channel, data_.slots[track.slot]); });
            if (kept) animation.slotTracks.push_back(std::move(track));
        }
        if (!kept) SkipTrack(json, animation);
    }

    // Reads a track's keys in time order; false when none is usable.
    template <class Track, class Parse>
    bool Keys(Track& track, const Json* keys, const SkeletonAnimation& animation, Parse parse) const {
        // `keys` is null when the track has no such member.
        if (!keys || !keys->is_array()) return false;
        for (const auto& key : *keys) {
            if (auto k = parse(key))
                track.keys.push_back(*k);
            else
                Warn("animation " + animation.name + " skips the key " + key.dump());
        }
        // Keys may come in any order in the file. The stable sort leaves keys with equal times in
        // file order, so two keys at 1 keep their sequence.
        std::stable_sort(track.keys.begin(), track.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        return !track.keys.empty();
    }

    void SkipTrack(const Json& json, const SkeletonAnimation& animation) const {
        Json shown = json;
        shown.erase("keys");
        Warn("animation " + animation.name + " skips the track " + shown.dump());
    }

    // [time, x, y] (translate, scale), [time, degrees] (rotate), [time, s] (uniform scale).
    static std::optional<BoneTrack::Key> BoneKey(const Json& key, BoneChannel channel) {
        if (!key.is_array() || key.size() < 2) return std::nullopt;
        // Every element is checked before any is read, since get<float> throws on a value that is
        // not a number.
        for (const auto& v : key)
            if (!Finite(v)) return std::nullopt;
        float t = key[0].get<float>(), a = key[1].get<float>();
        if (channel == BoneChannel::Rotate) {
            if (key.size() != 2) return std::nullopt;
            // Only x carries the angle; y is filler.
            return BoneTrack::Key{t, {a, 0}};
        }
        if (key.size() == 3) return BoneTrack::Key{t, {a, key[2].get<float>()}};
        // [0.5, 2] on a scale track becomes (2, 2) at time 0.5. The same key on a translate track
        // is rejected, as it lacks a y.
        if (channel == BoneChannel::Scale && key.size() == 2) return BoneTrack::Key{t, {a, a}};
        return std::nullopt;
    }

    // [time, "attachment" | null], [time, colour], [time, alpha].
    static std::optional<SlotTrack::Key> SlotKey(const Json& key, SlotChannel channel, const SlotData& slot) {
        if (!key.is_array() || key.size() != 2 || !Finite(key[0])) return std::nullopt;
        // Starts as "show nothing" in white, and each channel fills in its own part.
        SlotTrack::Key k{key[0].get<float>(), -1, Color::White()};
        const Json& value = key[1];
        switch (channel) {
        case SlotChannel::Attachment:
            if (value.is_null()) return k;
            if (!value.is_string()) return std::nullopt;
            k.attachment = slot.FindAttachment(value.get<std::string>());
            // An unknown name has to be refused here, because a stored -1 would mean the same as
            // null and hide the attachment.
            return k.attachment < 0 ? std::nullopt : std::optional(k);
        case SlotChannel::Color:
            if (auto c = Layouts::ReadColor(value))
                k.color = *c;
            else
                return std::nullopt;
            return k;
        case SlotChannel::Alpha:
            if (auto a = Finite(value))
                k.color.a = *a;
            else
                return std::nullopt;
            return k;
        }
        return std::nullopt;
    }

    std::string_view source_;
    SkeletonData& data_;
};

} // namespace

int SlotData::FindAttachment(std::string_view name) const { return IndexByName(attachments, name); }
int SkeletonData::FindBone(std::string_view name) const { return IndexByName(bones, name); }
int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(slots, name); }

const SkeletonAnimation* SkeletonData::FindAnimation(std::string_view name) const {
    int index = IndexByName(animations, name);
    // Points into the vector, so it stays valid only while `animations` is not changed and the
    // data is alive.
    return index < 0 ? nullptr : &animations[index];
}

std::shared_ptr<const SkeletonData> SkeletonData::FromJson(const Json& json, std::string_view source) {
    auto data = std::make_shared<SkeletonData>();
    Reader reader(source, *data);
    if (const Json* bones = Member(json, "bones")) reader.Bones(*bones);
    // Tested after reading, so a list whose bones were all skipped fails just like a missing one.
    if (data->bones.empty()) {
        Debug::LogError("Skeleton " + std::string(source) + ": no bones");
        return nullptr;
    }
    data->name = Text(json, "name");
    // "ui/hero.json" gives "hero.json", extension included. Without a slash find_last_of returns
    // npos, and adding 1 wraps to 0, which takes the whole source.
    if (data->name.empty()) data->name = std::string(source.substr(source.find_last_of('/') + 1));
    if (const Json* slots = Member(json, "slots")) reader.Slots(*slots, Text(json, "atlas"));
    if (const Json* animations = Member(json, "animations")) reader.Animations(*animations);
    return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::FromText(std::string_view text, std::string_view source) {
    auto json = ParseDataText(text, "Skeleton", source);
    return json ? FromJson(*json, source) : nullptr;
}

} // namespace Engine
