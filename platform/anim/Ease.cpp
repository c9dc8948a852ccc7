/*
 * Computes eased progress with one closed formula per curve, after Evaluate has settled both ends
 * and NaN up front. The in-out curves other than sine split at the midpoint, and each half covers
 * 0.5 of the way. The bounce curves are all built from OutBounce and the elastic ones from Swing.
 * Nothing is stored between calls, so the result depends on the arguments alone.
 */
#include "platform/anim/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each shifted to its own low point. k equals d squared, so the
// first piece reaches 1 at t = 1 / d. The last ends at 1 too: t = 1 leaves 0.04545, its square
// times k is 0.015625, and 0.984375 makes up the rest.
float OutBounce(float t) {
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// Amplitude 1, so the phase shift is a quarter period.
float Swing(float t, float period) { return std::sin((t - period / 4) * 2 * kPi / period); }

} // namespace

float Evaluate(Ease ease, float t, float overshoot, float period) {
    if (!(t > 0)) return 0; // NaN reads as the start
    // The ends are answered here because some formulas only come near them: InExpo at 0 would give
    // 2^-10, about 0.001. The range also keeps the square roots of the circle curves from a
    // negative argument.
    if (t >= 1) return 1;
    const float s = overshoot;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad:
        t *= 2;
        if (t < 1) return 0.5f * t * t;
        t -= 1;
        // For t = 0.75 the doubled and shifted time is 0.5, which gives 0.875.
        return -0.5f * (t * (t - 2) - 1);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1; return t * t * t + 1;
    case Ease::InOutCubic:
        t *= 2;
        if (t < 1) return 0.5f * t * t * t;
        t -= 2;
        return 0.5f * (t * t * t + 2);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
    case Ease::InOutQuart:
        t *= 2;
        if (t < 1) return 0.5f * t * t * t * t;
        t -= 2;
        return -0.5f * (t * t * t * t - 2);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
    case Ease::InOutQuint:
        t *= 2;
        if (t < 1) return 0.5f * t * t * t * t * t;
        t -= 2;
        return 0.5f * (t * t * t * t * t + 2);
    case Ease::InExpo: return std::pow(2.f, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
        t *= 2;
        if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
        return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: t -= 1; return std::sqrt(1 - t * t);
    case Ease::InOutCirc:
        t *= 2;
        if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
        t -= 2;
        return 0.5f * (std::sqrt(1 - t * t) + 1);
    case Ease::InElastic: {
        float p = period > 0 ? period : 0.3f;
        t -= 1;
        // Swing is -1 at time 0, so the shifted curve lands on 1.
        return -std::pow(2.f, 10 * t) * Swing(t, p);
    }
    case Ease::OutElastic: {
        float p = period > 0 ? period : 0.3f;
        return std::pow(2.f, -10 * t) * Swing(t, p) + 1;
    }
    case Ease::InOutElastic: {
        float p = period > 0 ? period : 0.45f;
        t = t * 2 - 1;
        if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * Swing(t, p);
        return 0.5f * std::pow(2.f, -10 * t) * Swing(t, p) + 1;
    }
    // Negative until t = s / (s + 1), about 0.63 with the default overshoot.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: t -= 1; return t * t * ((s + 1) * t + s) + 1;
    case Ease::InOutBack: {
        float s2 = s * 1.525f;
        t *= 2;
        if (t < 1) return 0.5f * (t * t * ((s2 + 1) * t - s2));
        t -= 2;
        return 0.5f * (t * t * ((s2 + 1) * t + s2) + 2);
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        if (t < 0.5f) return 0.5f * (1 - OutBounce(1 - 2 * t));
        return 0.5f * OutBounce(2 * t - 1) + 0.5f;
    }
    return t;
}

} // namespace Engine
