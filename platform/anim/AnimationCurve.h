#pragma once
// A keyframed float curve. Each key says how the curve goes on to the next key: holding its
// value (constant), in a straight line (linear), or smoothly (a cubic through the keys whose
// slope at each key points from the key before to the key after, flat at the first and last).
// Before the first key the curve holds the first value, after the last key the last value.
#include <vector>

namespace Engine {

enum class KeyInterpolation { Constant, Linear, Smooth };

struct Keyframe {
    float time = 0;
    float value = 0;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // 0 for a curve without keys.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    float EndTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
    std::vector<float> slopes_; // per key, for smooth segments
};

} // namespace Engine
