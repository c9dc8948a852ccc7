/*
 * Checks the easing functions in four ways: exact end points for all curves, single values worked
 * out by hand, the symmetry within each family, and the overshoot of OutBack. Evaluate takes the
 * curve, a time from 0 to 1 and, for the back curves, an optional overshoot. The two tables feed
 * the loops, so a new curve is covered once it is entered in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/anim/Ease.h"

using namespace Engine;

namespace {

// Kept by hand: Linear plus the thirty curves of the families below.
constexpr Ease kAll[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

// (in, out, in-out) of each family.
constexpr Ease kFamilies[][3] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}, {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint}, {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

} // namespace

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
    for (Ease ease : kAll) {
        // Adds the curve's number to a failure, which would otherwise not tell which pass of the
        // loop it came from.
        SCOPED_TRACE(static_cast<int>(ease));
        // Exact on purpose: an eased value has to land on its end points without rounding. Times
        // outside 0 to 1 count as the nearer end.
        EXPECT_EQ(Evaluate(ease, 0), 0.f);
        EXPECT_EQ(Evaluate(ease, 1), 1.f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.f);
        EXPECT_EQ(Evaluate(ease, 7), 1.f);
    }
}

TEST(Ease, HandComputedValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InOutCubic is 4 * 0.25^3 = 0.0625. InBack at 0.5 is 1 minus OutBack there. OutBounce at 0.2
    // is still in its first arc, 7.5625 * 0.2^2 = 0.3025; at 0.5 it is in the second, 7.5625 *
    // (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        // s = 1.70158: 0.25 * (2.70158 * -0.5 + 1.70158) + 1
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},
        // 2^-5 * sin((0.5 - 0.075) * 2 pi / 0.3) + 1, the sine being 0.5
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 0.3025f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, InIsOutMirroredAndInOutJoinsThemAtTheMiddle) {
    for (const auto& family : kFamilies) {
        Ease in = family[0], out = family[1], inOut = family[2];
        SCOPED_TRACE(static_cast<int>(in));
        for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
            // For the quadratic pair at 0.3: in gives 0.09, and out at 0.7 gives 0.91.
            EXPECT_NEAR(Evaluate(in, t), 1 - Evaluate(out, 1 - t), 1e-5f);
        }
        EXPECT_NEAR(Evaluate(inOut, 0.5f), 0.5f, 1e-5f);
        // Elastic and back in-out curves are their own shapes; the plain ones are halves.
        if (in == Ease::InElastic || in == Ease::InBack) continue;
        // The first half runs the in curve at double speed and half height: time 0.2 reads it at
        // 0.4. The second does so with the out curve, where 0.7 reads (0.7 - 0.5) * 2 = 0.4. For
        // quadratic curves that makes 0.08 and 0.82.
        EXPECT_NEAR(Evaluate(inOut, 0.2f), 0.5f * Evaluate(in, 0.4f), 1e-5f);
        EXPECT_NEAR(Evaluate(inOut, 0.7f), 0.5f + 0.5f * Evaluate(out, 0.4f), 1e-5f);
    }
}

TEST(Ease, OutBackOvershootsByAboutTenPercentAndTheOvershootIsAdjustable) {
    // Finds the highest value by sampling in steps of 0.001, hence the tolerance below. With the
    // default overshoot the top lies near 0.58.
    auto peak = [](float overshoot) {
        float best = 0;
        for (int i = 0; i <= 1000; ++i) best = std::max(best, Evaluate(Ease::OutBack, i / 1000.f, overshoot));
        return best;
    };
    EXPECT_NEAR(peak(kDefaultOvershoot), 1.0998f, 5e-4f);
    EXPECT_LT(peak(0.5f), peak(kDefaultOvershoot));
    EXPECT_FLOAT_EQ(peak(0), 1.f); // no pull at all: a cubic that never passes 1
}
