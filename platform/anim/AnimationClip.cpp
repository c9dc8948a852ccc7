/*
 * Turns clip JSON into an immutable AnimationClip and answers what the clip shows at a given play
 * time. FromText parses and hands over to FromJson, which reads the curves, each curve its keys,
 * and then settles the length. Faults are handled at the lowest level possible: a bad key costs
 * that key, a curve left without keys costs that curve, and only a value that is no object gives
 * null. Playback goes through Sample, which wraps the time once and evaluates each curve at it.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/anim/DataText.h"
#include "platform/runtime/Log.h"

namespace Engine {
namespace {

void Warn(std::string_view source, const std::string& message) {
    Debug::LogWarning("Animation clip " + std::string(source) + ": " + message);
}

std::optional<KeyInterpolation> ReadInterpolation(const Json& value, std::string_view source) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "constant") return KeyInterpolation::Constant;
        if (text == "linear") return KeyInterpolation::Linear;
        if (text == "smooth") return KeyInterpolation::Smooth;
    }
    Warn(source, "unknown interpolation " + value.dump() + ", using linear");
    return std::nullopt;
}

std::optional<float> ReadNumber(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1.f : 0.f;
    if (value.is_number()) return value.get<float>();
    return std::nullopt;
}

// Reads the array and the object form into the same three pointers. A key of another shape, such
// as an array of one or four elements, leaves them null and so ends in the skip below.
std::optional<Keyframe> ReadKey(const Json& key, KeyInterpolation fallback, std::string_view source) {
    const Json* time = nullptr;
    const Json* value = nullptr;
    const Json* interpolation = nullptr;
    if (key.is_array() && (key.size() == 2 || key.size() == 3)) {
        time = &key[0];
        value = &key[1];
        if (key.size() == 3) interpolation = &key[2];
    } else if (key.is_object()) {
        auto find = [&key](const char* name) {
            auto it = key.find(name);
            return it == key.end() ? nullptr : &*it;
        };
        time = find("time");
        value = find("value");
        interpolation = find("interpolation");
    }
    auto t = time && time->is_number() ? std::optional<float>(time->get<float>()) : std::nullopt;
    auto v = value ? ReadNumber(*value) : std::nullopt;
    // Non-finite values must not get through: a NaN time would break the ordering that
    // AnimationCurve sorts and searches by.
    if (!t || !v || !std::isfinite(*t) || !std::isfinite(*v)) {
        Warn(source, "skipping the key " + key.dump());
        return std::nullopt;
    }
    Keyframe frame{*t, *v, fallback};
    if (interpolation) frame.interpolation = ReadInterpolation(*interpolation, source).value_or(fallback);
    return frame;
}

std::optional<ClipCurve> ReadCurve(const Json& json, std::string_view source) {
    auto property = json.is_object() ? json.find("property") : json.end();
    if (!json.is_object() || property == json.end() || !property->is_string() || property->empty()) {
        Warn(source, "skipping a curve without a property");
        return std::nullopt;
    }
    ClipCurve curve;
    curve.property = property->get<std::string>();
    if (auto path = json.find("path"); path != json.end() && path->is_string()) curve.path = path->get<std::string>();
    // The curve's own interpolation has to be known before its keys are read, since each key
    // without one takes it as its fallback.
    KeyInterpolation fallback = KeyInterpolation::Linear;
    if (auto it = json.find("interpolation"); it != json.end())
        fallback = ReadInterpolation(*it, source).value_or(fallback);
    std::vector<Keyframe> keys;
    if (auto it = json.find("keys"); it != json.end() && it->is_array())
        for (const auto& key : *it)
            if (auto frame = ReadKey(key, fallback, source)) keys.push_back(*frame);
    // Dropping the curve here means that every curve in a clip read from JSON has at least one
    // key.
    if (keys.empty()) {
        Warn(source, "skipping the curve " + curve.path + ":" + curve.property + " without keys");
        return std::nullopt;
    }
    curve.curve = AnimationCurve(std::move(keys));
    return curve;
}

// A missing wrapMode is normal and silent; one that is present but not understood is logged, and
// both play once.
WrapMode ReadWrapMode(const Json& json, std::string_view source) {
    auto it = json.find("wrapMode");
    if (it == json.end()) return WrapMode::Once;
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text == "once") return WrapMode::Once;
        if (text == "loop") return WrapMode::Loop;
        if (text == "clampForever") return WrapMode::ClampForever;
    }
    Warn(source, "unknown wrapMode " + it->dump() + ", playing once");
    return WrapMode::Once;
}

} // namespace

float AnimationClip::WrapTime(double time) const {
    // The length test also keeps fmod from dividing by zero, which would give NaN. With length
    // 0.5, a time of 1.2 wraps to 0.2 in a loop and is held at 0.5 in the other modes. A loop at
    // exactly 0.5 is back at 0.
    if (length <= 0 || time <= 0) return 0;
    if (wrapMode == WrapMode::Loop) return static_cast<float>(std::fmod(time, static_cast<double>(length)));
    return static_cast<float>(std::min(time, static_cast<double>(length)));
}

// Takes the unwrapped time, because a wrapped one would never exceed the length. A clip of length
// 0 that plays once counts as finished from time 0 on.
bool AnimationClip::IsFinishedAt(double time) const { return wrapMode == WrapMode::Once && time >= length; }

void AnimationClip::Sample(double time, std::vector<float>& values) const {
    const float t = WrapTime(time);
    // The caller's vector is reused between frames. Slot i belongs to curves[i], and ClipBinding
    // relies on that index.
    values.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) values[i] = curves[i].curve.Evaluate(t);
}

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const Json& json, std::string_view source) {
    if (!json.is_object()) {
        Debug::LogError("Animation clip " + std::string(source) + ": not a clip object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    // For a source without a slash, find_last_of returns npos, and npos + 1 wraps round to 0, so
    // the whole source becomes the name.
    if (auto it = json.find("name"); it != json.end() && it->is_string())
        clip->name = it->get<std::string>();
    else
        clip->name = std::string(source.substr(source.find_last_of('/') + 1));
    clip->wrapMode = ReadWrapMode(json, source);
    if (auto it = json.find("curves"); it != json.end() && it->is_array())
        for (const auto& curve : *it)
            if (auto read = ReadCurve(curve, source)) clip->curves.push_back(std::move(*read));
    // Starting from 0 keeps the length from going negative when the key times are. Curves ending
    // at 0.2 and 0.5 give 0.5.
    float lastKey = 0;
    for (const auto& curve : clip->curves) lastKey = std::max(lastKey, curve.curve.EndTime());
    clip->length = lastKey;
    // A given length may differ from the last key's time. With the last key at 0.5, a length of 2
    // holds the final values for another 1.5 seconds before a loop restarts, while a length of 0.3
    // cuts off the keys after it.
    if (auto it = json.find("length"); it != json.end()) {
        if (it->is_number() && it->get<float>() >= 0 && std::isfinite(it->get<float>()))
            clip->length = it->get<float>();
        else
            Warn(source, "bad length " + it->dump() + ", using the last key's time");
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::FromText(std::string_view text, std::string_view source) {
    auto json = ParseDataText(text, "Animation clip", source);
    return json ? FromJson(*json, source) : nullptr;
}

} // namespace Engine
