#pragma once
// Animation clips: keyframed float curves on named properties of a node tree, as data.
//
// A clip file (JSON):
//   {"name": "popup_open", "length": 0.5, "wrapMode": "once",
//    "curves": [
//      {"path": "content_tr", "property": "localScale.x", "interpolation": "smooth",
//       "keys": [[0, 0], [0.35, 1.1], [0.5, 1]]},
//      {"path": "content_tr/title_txtpro", "property": "active",
//       "keys": [[0, false], {"time": 0.2, "value": true}]}]}
// "path" is a child path from the animated node ("" or absent: the node itself). A key is
// [time, value], [time, value, interpolation] or {"time", "value", "interpolation"}; values are
// numbers or booleans (1 and 0). "interpolation" is "constant", "linear" (the default) or
// "smooth", for a whole curve or one key. "wrapMode" is "once" (the default: the clip stops at
// its end), "loop" or "clampForever" (it holds its last frame and keeps playing). "length"
// defaults to the time of the last key; "name" to the last segment of the asset path.
// What a property name drives is up to the player (see ClipBinding).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationCurve.h"

namespace Engine {

using Json = nlohmann::ordered_json;

enum class WrapMode { Once, Loop, ClampForever };

struct ClipCurve {
    std::string path;
    std::string property;
    AnimationCurve curve;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<ClipCurve> curves;

    // The clip time shown after playing for `time` seconds: looped, or held at the ends.
    float WrapTime(double time) const;
    // Whether a clip played for `time` seconds has stopped; only a clip played once stops.
    bool IsFinishedAt(double time) const;
    // Every curve's value after playing for `time` seconds, in curve order.
    void Sample(double time, std::vector<float>& values) const;

    // The clip a file describes; null (and logged) when it is not a clip at all. Bad curves and
    // keys are logged with `source` and left out.
    static std::shared_ptr<const AnimationClip> FromJson(const Json& json, std::string_view source);
    static std::shared_ptr<const AnimationClip> FromText(std::string_view text, std::string_view source);
};

} // namespace Engine
