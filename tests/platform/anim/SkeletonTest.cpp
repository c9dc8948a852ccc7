/*
 * Checks how skeleton text becomes SkeletonData and how a SkeletonPose turns that data into
 * matrices, colours and shown attachments. A pose starts at rest, Apply sets the local values for
 * a time, and UpdateWorld then chains them from parent to child, so world matrices are read only
 * after it. Most expected values can be worked out by hand from the keys in kStarSkeleton. The
 * last test feeds in broken text instead, to pin down which parts are dropped, which fall back to
 * a default and which make the whole load fail.
 */
#include <gtest/gtest.h>

#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/runtime/Log.h"
#include "tests/platform/anim/StarSkeleton.h"

using namespace Engine;

namespace {

class SkeletonTest : public testing::Test {
protected:
    void SetUp() override {
        data = SkeletonData::FromText(kStarSkeleton, "Spin/male/3/n3_SkeletonData");
        ASSERT_TRUE(data);
        idle = data->FindAnimation("idle");
        ASSERT_TRUE(idle);
    }
    // The pose after playing idle for `time` seconds.
    SkeletonPose PoseAt(double time, bool loop) {
        // A new pose for each call keeps one sampled time from leaking into the next.
        SkeletonPose pose(data);
        pose.Apply(*idle, time, loop);
        pose.UpdateWorld();
        return pose;
    }

    std::shared_ptr<const SkeletonData> data;
    const SkeletonAnimation* idle = nullptr;
};

} // namespace

TEST_F(SkeletonTest, RestPoseChainsParentsRotationAndScale) {
    SkeletonPose pose(data);
    ExpectMatrix(pose.Bones()[0].world, 1, 0, 0, 1, 100, 0);
    // The first two numbers are where the x axis goes and the next two where the y axis goes: a
    // quarter turn left sends x to (0, 1) and y to (-1, 0).
    ExpectMatrix(pose.Bones()[1].world, 0, 1, -1, 0, 110, 0);
    // (5, 0) on the turned arm is 5 up; the hand's scale turns with it.
    ExpectMatrix(pose.Bones()[2].world, 0, 2, -2, 0, 110, 5);

    // The body slot names no attachment in the text, yet its only one is shown. The atlas is the
    // skeleton's own, since the attachment gives none.
    const SlotPose& body = pose.Slots()[0];
    ASSERT_TRUE(body.attachment);
    EXPECT_EQ(body.attachment->atlas, "Spin/male/3/n3");
    EXPECT_EQ(body.attachment->sprite, "n3_body");
    EXPECT_EQ(body.attachment->size, (Vector2{120, 160}));
    ExpectMatrix(body.world, 1, 0, 0, 1, 100, 0);

    // The glove's offset (1, 0) in the hand's space: scaled twice and turned, 2 up.
    const SlotPose& glove = pose.Slots()[1];
    ASSERT_TRUE(glove.attachment);
    EXPECT_EQ(glove.attachment->name, "open");
    // Without a sprite of its own, an attachment uses its name.
    EXPECT_EQ(glove.attachment->sprite, "open");
    ExpectMatrix(glove.world, 0, 2, -2, 0, 110, 7);
    EXPECT_EQ(glove.color, (Color{1, 0, 0, 128 / 255.f}));
}

TEST_F(SkeletonTest, AnimationMovesBonesFromTheirRestAtATime) {
    SkeletonPose pose = PoseAt(1, true);
    // Root moved by (10, 20); the arm's stepped turn of -90 undoes its rest turn; the hand's
    // scale is halfway from 1 to (0.5, 1) times its rest scale of 2.
    ExpectMatrix(pose.Bones()[0].world, 1, 0, 0, 1, 110, 20);
    ExpectMatrix(pose.Bones()[1].world, 1, 0, 0, 1, 120, 20);
    // x is 120 + 5, as the arm is no longer turned. The first scale key has one number, which
    // counts for both axes, so y stays at 1 * 2 while x is 0.75 * 2.
    ExpectMatrix(pose.Bones()[2].world, 1.5f, 0, 0, 2, 125, 20);
    ExpectMatrix(pose.Slots()[1].world, 1.5f, 0, 0, 2, 126.5f, 20);
    // The keyed alpha replaces the slot's rest alpha of 128/255 rather than multiplying it, which
    // would give about 0.25.
    EXPECT_EQ(pose.Slots()[1].color, (Color{1, 0, 0, 0.5f})); // alpha only: the rest red stays
    EXPECT_EQ(pose.Slots()[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));

    // Stepped: just before its second key the arm keeps the first key's value.
    EXPECT_NEAR(PoseAt(0.99, true).Bones()[1].rotation, 90, 1e-4f);
}

TEST_F(SkeletonTest, AttachmentsSwitchAndPlayingTimeLoopsOrHolds) {
    struct Case {
        double time;
        bool loop;
        const char* attachment; // null: none shown
        float rootX;
    };
    // The root's last key is at 1 second, so later times within the loop stay at 110. The glove
    // turns to the fist at 1.5 and to nothing at 1.75.
    const Case cases[] = {
        {0.5, true, "open", 105},   {1.6, true, "fist", 110},
        {1.8, true, nullptr, 110},  {2.5, true, "open", 105}, // looped back to 0.5
        {3.0, false, nullptr, 110},                           // held at its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        SkeletonPose pose = PoseAt(c.time, c.loop);
        const AttachmentData* shown = pose.Slots()[1].attachment;
        if (c.attachment) {
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->name, c.attachment);
        } else {
            EXPECT_FALSE(shown);
        }
        EXPECT_NEAR(pose.Bones()[0].world.tx, c.rootX, 1e-4f);
    }
    SkeletonPose fist = PoseAt(1.6, true);
    // An atlas named by the attachment wins over the skeleton's.
    EXPECT_EQ(fist.Slots()[1].attachment->atlas, "Common/hands");

    // Back to rest undoes everything an animation set.
    SkeletonPose pose = PoseAt(1.6, true);
    pose.SetToRest();
    // SetToRest is followed by UpdateWorld because the world matrices checked next have to be
    // rebuilt from the restored local values.
    pose.UpdateWorld();
    ExpectMatrix(pose.Slots()[1].world, 0, 2, -2, 0, 110, 7);
    EXPECT_EQ(pose.Slots()[1].attachment->name, "open");
}

TEST(SkeletonData, BadPartsAreLoggedAndLeftOut) {
    LogCapture log(true);
    const char* text = R"({
        "bones": [{"name": "a", "parent": "later"}, {"name": "a"}, {"x": 1}, {"name": "later", "x": "far"}],
        "slots": [{"name": "s", "bone": "nope"},
                  {"name": "t", "bone": "later", "attachment": "missing", "color": "blue",
                   "attachments": [{"name": "x", "offset": [1, "y"]}]}],
        "animations": [
            {"name": "idle", "tracks": [
                {"bone": "nope", "channel": "rotate", "keys": [[0, 1]]},
                {"bone": "a", "channel": "wiggle", "keys": [[0, 1]]},
                {"slot": "t", "channel": "attachment", "keys": [[0, "y"]]},
                {"bone": "a", "channel": "rotate", "keys": [[0, 1, 2], [1, 5]]}]},
            {"name": "idle"}]})";
    auto data = SkeletonData::FromText(text, "Spin/bad");
    ASSERT_TRUE(data);
    // The second "a" is a duplicate and the third bone has no name, which leaves "a" and "later".
    ASSERT_EQ(data->bones.size(), 2u);
    // A parent has to stand before its child in the list. Here it comes after, so the bone is kept
    // as a root.
    EXPECT_EQ(data->bones[0].parent, -1);
    EXPECT_EQ(data->bones[1].x, 0.f);
    ASSERT_EQ(data->slots.size(), 1u);
    // Slot "t" survives its bad parts: -1 means that nothing is shown, and the unreadable colour
    // becomes white.
    EXPECT_EQ(data->slots[0].attachment, -1);
    EXPECT_EQ(data->slots[0].color, Color::White());
    // One bad number discards the whole pair, so the valid 1 is not kept either.
    EXPECT_EQ(data->slots[0].attachments[0].offset, (Vector2{0, 0}));
    ASSERT_EQ(data->animations.size(), 1u);
    const auto& idle = data->animations[0];
    // The only attachment key names "y", which the slot does not have, and a track left without
    // keys is dropped.
    EXPECT_TRUE(idle.slotTracks.empty());
    ASSERT_EQ(idle.boneTracks.size(), 1u);
    EXPECT_EQ(idle.boneTracks[0].keys.size(), 1u);
    // The rotate key with two values is skipped and [1, 5] remains. No length is given, so it
    // comes from the time of that last key.
    EXPECT_FLOAT_EQ(idle.length, 1);

    const char* warnings[] = {
        "Skeleton Spin/bad: bone a names an unknown or later parent later",
        "Skeleton Spin/bad: skipping a bone without a name of its own",
        "Skeleton Spin/bad: bad x \"far\", using 0",
        "Skeleton Spin/bad: skipping a slot without a name of its own or a known bone",
        "Skeleton Spin/bad: slot t shows an unknown attachment \"missing\"",
        "Skeleton Spin/bad: slot t has a bad color \"blue\"",
        "Skeleton Spin/bad: slot t has a bad offset [1,\"y\"]",
        "Skeleton Spin/bad: animation idle skips the track {\"bone\":\"nope\",\"channel\":\"rotate\"}",
        "Skeleton Spin/bad: animation idle skips the track {\"bone\":\"a\",\"channel\":\"wiggle\"}",
        "Skeleton Spin/bad: animation idle skips the key [0,\"y\"]",
        "Skeleton Spin/bad: animation idle skips the key [0,1,2]",
        "Skeleton Spin/bad: skipping an animation without a name of its own",
    };
    for (const char* w : warnings) EXPECT_TRUE(log.ContainsFragment(LogType::Warning, w)) << w;

    // A skeleton without a usable bone is an error and gives null, also when the list has an entry
    // that was skipped.
    for (const char* none : {"{}", R"({"bones": []})", R"({"bones": [{"x": 1}]})"}) {
        log.Clear();
        EXPECT_FALSE(SkeletonData::FromText(none, "Spin/empty"));
        EXPECT_TRUE(log.Contains(LogType::Error, "Skeleton Spin/empty: no bones"));
    }
    EXPECT_FALSE(SkeletonData::FromText("{", "Spin/broken"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Skeleton Spin/broken: not valid JSON"));
}
