/*
 * Sorts the keys and works out a slope for each one up front, so that Evaluate needs only a binary
 * search and the formula of one segment. keys_ and slopes_ run in parallel and are not changed
 * after construction.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    slopes_.assign(keys_.size(), 0.f);
    for (size_t i = 1; i + 1 < keys_.size(); ++i) {
        float span = keys_[i + 1].time - keys_[i - 1].time;
        // Keys (0, 0), (0.35, 1.1) and (0.5, 1) give the middle one a slope of (1 - 0) / 0.5 = 2.
        if (span > 0) slopes_[i] = (keys_[i + 1].value - keys_[i - 1].value) / span;
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [keys_[i], keys_[i + 1]) that holds `time`.
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // The early returns leave a time between the first and last key, so both i and i + 1 are
    // valid.
    size_t i = static_cast<size_t>(next - keys_.begin()) - 1;
    const Keyframe& a = keys_[i];
    const Keyframe& b = keys_[i + 1];
    float span = b.time - a.time;
    if (a.interpolation == KeyInterpolation::Constant || span <= 0) return a.value;
    float s = (time - a.time) / span;
    if (a.interpolation == KeyInterpolation::Linear) return a.value + (b.value - a.value) * s;
    // Cubic Hermite between the two keys.
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Slopes are per unit of time while s runs from 0 to 1, hence the factor span.
    return h00 * a.value + h10 * span * slopes_[i] + h01 * b.value + h11 * span * slopes_[i + 1];
}

} // namespace Engine
