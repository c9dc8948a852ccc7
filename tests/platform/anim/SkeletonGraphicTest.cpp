/*
 * Checks the component that plays skeleton animations on a UI node, from loading its data to the
 * sprites it hands out for drawing. The fixture parses the star skeleton from memory and adds the
 * graphic without data, so a test calls SetData itself, and an animation can start only after
 * that. Frames of a fixed length then advance the tracks, and the expected numbers follow from the
 * keys in kStarSkeleton. The last test leaves the fixture and uses a canvas with simulated taps to
 * see which object receives the pointer.
 */
#include <gtest/gtest.h>

#include "platform/anim/SkeletonGraphic.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/anim/StarSkeleton.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

class SkeletonGraphicTest : public testing::Test {
protected:
    void SetUp() override {
        auto data = SkeletonData::FromText(kStarSkeleton, "Spin/male/3/n3_SkeletonData");
        ASSERT_TRUE(data);
        asset = std::make_shared<SkeletonDataAsset>("Spin/male/3/n3_SkeletonData", "", data);
        node->SetAnchoredPosition({-40, 30});
        graphic = node->AddComponent<SkeletonGraphic>();
    }
    // Bone 0 is the skeleton's root. Its world matrix is in the skeleton's own space, so it reads
    // 100 at rest although the node stands at (-40, 30).
    float RootX() const { return graphic->Pose()->Bones()[0].world.tx; }

    FakeTimeRuntime rt;
    Node* node = Node::Create("roleImg");
    SkeletonGraphic* graphic = nullptr;
    std::shared_ptr<const SkeletonDataAsset> asset;
};

} // namespace

TEST_F(SkeletonGraphicTest, PlaysIdleLoopingOnTrackZeroFromTheTrackTimeItIsGiven) {
    graphic->SetData(asset);
    ASSERT_TRUE(graphic->Pose());
    EXPECT_FLOAT_EQ(RootX(), 100); // at rest

    TrackEntry* idle = graphic->SetAnimation(0, "idle", true);
    ASSERT_TRUE(idle);
    idle->trackTime = 15 / 30.f; // a random start, as the board slots pick
    // The frame adds to the time set by hand: 0.5 + 0.25 = 0.75.
    rt.RunFrames(1, 0.25);
    EXPECT_FLOAT_EQ(idle->trackTime, 0.75f);
    EXPECT_FLOAT_EQ(RootX(), 107.5f); // 10 * 0.75 of the way out
    rt.RunFrames(6, 0.25);            // 2.25: looped to 0.25
    EXPECT_FLOAT_EQ(RootX(), 102.5f);
    // trackTime itself is not wrapped by the loop; it runs on to 2.25, and only the sampled time
    // folds back into the two-second animation.
    EXPECT_EQ(graphic->GetTrack(0), idle);

    graphic->timeScale = 2;
    idle->timeScale = 0.5f;
    rt.RunFrames(1, 0.25);
    // The two time scales multiply: 0.25 * 2 * 0.5 adds 0.25 to the 2.25 reached before.
    EXPECT_FLOAT_EQ(idle->trackTime, 2.5f);
}

TEST_F(SkeletonGraphicTest, ALaterTrackOverridesWhatItKeysAndSpritesArePlacedOnTheScreen) {
    graphic->SetData(asset);
    graphic->SetAnimation(0, "idle", true)->trackTime = 0.5f;
    graphic->SetAnimation(1, "wave", true);
    // Idle goes from 0.5 to 1.0 here. Wave has a single key, so its 45 degrees hold at whatever
    // time it is sampled.
    rt.RunFrames(2, 0.25);
    const auto& bones = graphic->Pose()->Bones();
    EXPECT_FLOAT_EQ(bones[0].world.tx, 110); // idle at 1.0 moves the root
    EXPECT_FLOAT_EQ(bones[1].rotation, 135); // wave's 45 over the rest 90, not idle's -90

    LogCapture log(true);
    // The first result is dropped on purpose: calling twice shows that the warnings below are not
    // repeated for a sprite already reported.
    graphic->PosedSprites();
    auto sprites = graphic->PosedSprites();
    ASSERT_EQ(sprites.size(), 2u);
    // No atlas here: drawn as nothing, said once per sprite.
    EXPECT_FALSE(sprites[0].sprite);
    EXPECT_EQ(log.Lines(LogType::Warning),
              (std::vector<std::string>{"SkeletonGraphic on roleImg: no sprite n3_body in the atlas Spin/male/3/n3",
                                        "SkeletonGraphic on roleImg: no sprite open in the atlas Spin/male/3/n3"}));
    EXPECT_EQ(sprites[0].attachment->sprite, "n3_body");
    EXPECT_EQ(sprites[0].size, (Vector2{120, 160}));
    // A sprite is placed by the slot's matrix first and the node's second. The body slot sits on
    // the root, which idle has moved to 110.
    const Matrix2D expected = node->LocalToWorld() * graphic->Pose()->Slots()[0].world;
    ExpectMatrix(sprites[0].world, expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);
    EXPECT_FLOAT_EQ(sprites[0].world.tx, node->LocalToWorld().tx + 110);

    graphic->ClearTracks();
    // Clearing the tracks puts the pose back to rest at once; no frame runs in between.
    EXPECT_FLOAT_EQ(graphic->Pose()->Bones()[0].world.tx, 100);
    EXPECT_FALSE(graphic->GetTrack(1));
}

TEST_F(SkeletonGraphicTest, MissingDataOrAnimationsAreLoggedAndShowNothing) {
    LogCapture log(true);
    EXPECT_FALSE(graphic->SetAnimation(0, "idle", true));
    EXPECT_TRUE(log.Contains(LogType::Warning, "SkeletonGraphic on roleImg: no animation idle (no skeleton)"));
    EXPECT_TRUE(graphic->PosedSprites().empty());
    rt.RunFrames(1);

    graphic->SetData(asset);
    graphic->SetAnimation(0, "idle", true);
    EXPECT_FALSE(graphic->SetAnimation(0, "dance", true));
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "SkeletonGraphic on roleImg: no animation dance in Spin/male/3/n3_SkeletonData"));
    ASSERT_TRUE(graphic->GetTrack(0)); // the track keeps what it played
    EXPECT_EQ(graphic->GetTrack(0)->animation->name, "idle");

    // Taking the data away drops the pose and the tracks with it, and the frame that follows must
    // cope with having neither.
    graphic->SetData(nullptr);
    EXPECT_FALSE(graphic->Pose());
    EXPECT_FALSE(graphic->GetTrack(0));
    rt.RunFrames(1);
}

// A board slot: the slot's button under the star's picture. The picture ignores the pointer, so
// a tap on it reaches the button; a picture that takes the pointer keeps the tap.
TEST(SkeletonGraphicOnScreen, APictureWithoutRaycastTargetLetsTapsThrough) {
    for (bool raycastTarget : {false, true}) {
        SCOPED_TRACE(raycastTarget);
        Testing::UiFixture ui;
        Node* slot = Testing::UiFixture::MakeImage("StarItem_0", ui.canvasNode, {360, 640}, {200, 200});
        auto* button = slot->AddComponent<Button>();
        int clicks = 0;
        Lifetime owner;
        button->OnClickAsObservable().Subscribe([&](const Unit&) { ++clicks; }).AddTo(owner);
        // The picture is a later sibling at the same place and of the same size as the slot, so it
        // lies over the button at the point that is tapped.
        Node* role = Node::Create("roleImg", ui.canvasNode);
        role->SetAnchors({0, 0}, {0, 0});
        role->SetSizeDelta({200, 200});
        role->SetAnchoredPosition({360, 640});
        auto* picture = role->AddComponent<SkeletonGraphic>();
        picture->raycastTarget = raycastTarget;
        picture->SetColor({1, 1, 1, 0.5f});
        picture->SetData(std::make_shared<SkeletonDataAsset>(
            "n3", "", SkeletonData::FromText(kStarSkeleton, "Spin/male/3/n3_SkeletonData")));
        ui.driver.RunFrames(1);

        ui.driver.TapAt({360, 640});
        EXPECT_EQ(clicks, raycastTarget ? 0 : 1);
        LogCapture quiet(true);
        auto sprites = picture->PosedSprites();
        ASSERT_FALSE(sprites.empty());
        // The body's rest colour is opaque, so the graphic's alpha of 0.5 comes through unchanged.
        EXPECT_FLOAT_EQ(sprites[0].color.a, 0.5f); // tinted by the graphic's colour
    }
}
