#pragma once
// Easing curves: Penner's equations on a normalised time. Each maps t in [0, 1] to the share of
// the way from the start value to the end value; back and elastic curves leave [0, 1] on the way
// and all of them answer exactly 0 at t = 0 and 1 at t = 1.
namespace Engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// How far back curves pull back or overshoot (about 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;

// `t` is clamped to [0, 1]. `overshoot` shapes the back curves; `period` is the oscillation
// period of the elastic curves as a share of the duration (0 picks 0.3, or 0.45 for in-out).
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0);

} // namespace Engine
