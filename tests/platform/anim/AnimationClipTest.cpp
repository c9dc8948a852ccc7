/*
 * Checks animation clips as plain data, with no nodes or runtime: how a curve is evaluated between
 * its keys, how a clip is read from JSON, and how its wrap mode maps play time to clip time.
 * Reading is lenient below the top level: a bad key, curve or setting is logged and dropped or
 * replaced by a default, while text that is not a JSON object yields no clip at all. The warnings
 * carry the asset path given to FromText, so the tests compare whole messages.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/runtime/Log.h"

using namespace Engine;

TEST(AnimationCurve, InterpolatesEachSegmentAsItsFirstKeySays) {
    // A key's interpolation covers the segment from that key to the next, so the last key needs
    // none. Times before the first key or after the last one hold the end values.
    AnimationCurve curve({{2, 3, KeyInterpolation::Smooth},
                          {0, 0, KeyInterpolation::Smooth}, // out of order: sorted
                          {1, 1, KeyInterpolation::Smooth},
                          {3, 5, KeyInterpolation::Constant},
                          {4, 9, KeyInterpolation::Linear},
                          {6, 1}});
    struct Case {
        float time, expected;
    };
    // With those slopes, 0.5 gives 0.5 * 0 + 0.5 * 1 + 0.125 * 0 - 0.125 * 1.5 = 0.3125, and 1.5
    // gives 0.5 * 1 + 0.5 * 3 + 0.125 * 1.5 - 0.125 * 2 = 1.9375. The constant segment keeps 5
    // until key 4 takes over with 9; the linear one is halfway from 9 to 1 at time 5.
    const Case cases[] = {
        {-1, 0},
        {0, 0},
        {1, 1},
        {2, 3}, // through every key
        // Hermite; the slopes are 0 at the first key, (3 - 0) / 2 at key 1, (5 - 1) / 2 at key 2
        {0.5f, 0.3125f},
        {1.5f, 1.9375f},
        {3.5f, 5},
        {4, 9},
        {5, 5},
        {6, 1},
        {10, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << "at " << c.time;
    // A curve without keys evaluates to 0 instead of failing.
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0.f);
}

TEST(AnimationClip, ReadsCurvesAndSamplesByItsWrapMode) {
    // Keys come in two forms, [time, value, interpolation] and an object; booleans read as 0 and
    // 1.
    const char* text = R"({
        "curves": [
            {"path": "content_tr", "property": "localScale.x", "keys": [[0, 0], [0.5, 1]]},
            {"path": "content_tr/title_txtpro", "property": "active",
             "keys": [[0, false, "constant"], {"time": 0.25, "value": true}]}
        ]})";
    auto clip = AnimationClip::FromText(text, "UI/Anim/popup_open");
    ASSERT_TRUE(clip);
    // The text gives no name, so the last part of the path serves. The length is likewise derived,
    // from the latest key of the curves: 0.5, not 0.25.
    EXPECT_EQ(clip->name, "popup_open");
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_EQ(clip->wrapMode, WrapMode::Once);
    ASSERT_EQ(clip->curves.size(), 2u);
    EXPECT_EQ(clip->curves[1].path, "content_tr/title_txtpro");
    EXPECT_EQ(clip->curves[1].property, "active");

    std::vector<float> values;
    // Sample writes one value per curve, in the order of clip->curves. At 0.2 the scale is 0.2 /
    // 0.5 = 0.4, and the constant curve still holds 0 until its key at 0.25.
    clip->Sample(0.2, values);
    EXPECT_FLOAT_EQ(values[0], 0.4f);
    EXPECT_FLOAT_EQ(values[1], 0);
    clip->Sample(0.3, values);
    EXPECT_FLOAT_EQ(values[1], 1);

    struct Case {
        WrapMode mode;
        double time;
        float shown;
        bool finished;
    };
    // The clip is 0.5 long. Once and ClampForever both hold the end, but just Once counts as
    // finished; Loop takes the remainder, so 0.75 and 1.25 both show 0.25.
    const Case cases[] = {
        {WrapMode::Once, 0.75, 0.5f, true},       {WrapMode::Once, 0.25, 0.25f, false},
        {WrapMode::Loop, 0.75, 0.25f, false},     {WrapMode::Loop, 1.25, 0.25f, false},
        {WrapMode::ClampForever, 9, 0.5f, false},
    };
    AnimationClip copy = *clip;
    for (const auto& c : cases) {
        copy.wrapMode = c.mode;
        EXPECT_FLOAT_EQ(copy.WrapTime(c.time), c.shown) << c.time;
        EXPECT_EQ(copy.IsFinishedAt(c.time), c.finished) << c.time;
    }
}

TEST(AnimationClip, ReadsItsSettingsAndLeavesOutWhatItCannotUse) {
    LogCapture log(true);
    const char* text = R"({"name": "spin", "length": 2, "wrapMode": "loop", "interpolation": "smooth",
        "curves": [
            {"property": "localEulerAngles.z", "interpolation": "smooth", "keys": [[0, 0], [2, 360], ["x", 1], [1]]},
            {"path": "a", "keys": [[0, 1]]},
            {"path": "b", "property": "alpha", "keys": []},
            {"path": "c", "property": "alpha", "interpolation": "cubic", "keys": [[0, 1]]},
            7
        ]})";
    auto clip = AnimationClip::FromText(text, "Anim/x");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "spin");
    EXPECT_FLOAT_EQ(clip->length, 2);
    EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
    // Left are the first curve, with two of its four keys, and "c". The entries without a
    // property, without keys, and the bare 7 are dropped.
    ASSERT_EQ(clip->curves.size(), 2u);
    EXPECT_EQ(clip->curves[0].path, "");
    EXPECT_EQ(clip->curves[0].curve.Keys().size(), 2u);
    EXPECT_EQ(clip->curves[0].curve.Keys()[0].interpolation, KeyInterpolation::Smooth);
    // An unknown interpolation falls back to linear, even though the clip itself says "smooth".
    EXPECT_EQ(clip->curves[1].curve.Keys()[0].interpolation, KeyInterpolation::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip Anim/x: skipping the key [\"x\",1]"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip Anim/x: skipping the key [1]"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip Anim/x: skipping a curve without a property"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip Anim/x: skipping the curve b:alpha without keys"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip Anim/x: unknown interpolation \"cubic\", using linear"));

    // Either error is set and no clip comes back, or error is null and the clip loads with the
    // given warning and mode.
    struct Bad {
        const char* text;
        const char* error;
        const char* warning;
        WrapMode mode;
    };
    const Bad cases[] = {
        {"{", "Animation clip Anim/bad: not valid JSON", nullptr, WrapMode::Once},
        {"[1]", "Animation clip Anim/bad: not a clip object", nullptr, WrapMode::Once},
        {R"({"wrapMode": "pingPong", "length": -1})", nullptr,
         "Animation clip Anim/bad: unknown wrapMode \"pingPong\", playing once", WrapMode::Once},
    };
    for (const auto& c : cases) {
        // Without this, a message from an earlier case could satisfy the checks of a later one.
        log.Clear();
        auto bad = AnimationClip::FromText(c.text, "Anim/bad");
        if (c.error) {
            EXPECT_FALSE(bad);
            EXPECT_TRUE(log.Contains(LogType::Error, c.error)) << c.text;
            // There is no clip to look at, and warning is null in these cases.
            continue;
        }
        ASSERT_TRUE(bad);
        EXPECT_TRUE(log.Contains(LogType::Warning, c.warning));
        EXPECT_TRUE(
            log.Contains(LogType::Warning, "Animation clip Anim/bad: bad length -1, using the last key's time"));
        EXPECT_EQ(bad->wrapMode, c.mode);
        // The length -1 is refused, and with no curves there is no last key to take it from, so it
        // ends up 0.
        EXPECT_EQ(bad->length, 0.f);
    }
}
