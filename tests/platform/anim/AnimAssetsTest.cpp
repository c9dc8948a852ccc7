/*
 * Writes small JSON assets into a temporary folder, then loads them by path and through a layout
 * to check that animations, skeletons and animators come up working. The fixture lays out two
 * folders under one root: keyed/ holds what KeyedAssets and layouts look up, resources/ holds what
 * Resources looks up. Paths in code and layouts leave out the folder and the file suffix. Loading
 * and playback move on as the fake-time runtime runs frames, so each test steps it before looking
 * at results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/assets/Resources.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "tests/platform/anim/StarSkeleton.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {
namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anything reads it. Binary mode keeps the bytes as given on every
    // platform.
    std::ofstream(file, std::ios::binary) << text;
}

// A popup layout whose page grows in, with a star picture and an animated button.
const char* kLayout = R"({
    "name": "UIChooseStarPopup",
    "components": [{"type": "Animation", "clip": "Anim/popup_open"}],
    "children": [
        {"name": "content_tr", "children": [
            {"name": "leftSG", "components": [{"type": "SkeletonGraphic", "skeletonData": "Spin/male/3/n3_SkeletonData",
                                               "startingAnimation": "idle", "raycastTarget": false}]},
            {"name": "leftSignBtn", "components": [{"type": "Animator", "controller": "Anim/button"}]}]}]})";

class AnimAssets : public testing::Test {
protected:
    void SetUp() override {
        const fs::path keyed = dir.Path() / "keyed";
        Write(keyed / "Spin/male/3/n3_SkeletonData.skeleton.json", kStarSkeleton);
        // The skeleton's attachments take their sprites from here. The 30 by 20 rect of "open"
        // matters: the layout test expects that size for an attachment that states none.
        Write(keyed / "Spin/male/3/n3.atlas.json",
              R"({"texture": "n3.png", "size": [256, 256], "sprites": [{"name": "n3_body", "rect": [0, 0, 120, 160]},
                                                                       {"name": "open", "rect": [120, 0, 30, 20]}]})");
        Write(keyed / "Anim/popup_open.clip.json",
              R"({"curves": [{"path": "content_tr", "property": "localScale.x", "keys": [[0, 0], [0.5, 1]]}]})");
        Write(keyed / "Anim/pressed.clip.json",
              R"({"curves": [{"property": "localScale.y", "keys": [[0, 1], [0.25, 0.9]]}]})");
        Write(keyed / "Anim/button.controller.json",
              R"({"states": [{"name": "Normal"}, {"name": "Pressed", "clip": "Anim/pressed"}],
                  "transitions": [{"trigger": "Pressed", "to": "Pressed"}]})");
        // Here "bones" is a string instead of a list, which makes the load fail with an error that
        // names the asset by its path.
        Write(dir.Path() / "resources/Anim/broken.skeleton.json", R"({"bones": "none"})");
        AssetDatabase::Current().SetRoot(dir.Path());
    }

    // Declared before the runtime, so it is destroyed after it and the files outlast whatever the
    // runtime still holds.
    StarTest::TempDir dir;
    FakeTimeRuntime rt;
};

} // namespace

TEST_F(AnimAssets, StarPicturesLoadByTheirPathAsSkeletons) {
    auto load = KeyedAssets::LoadAsync<SkeletonDataAsset>("Spin/male/3/n3_SkeletonData");
    // The load finishes while frames run, so Result() is read only once IsCompleted() holds; the
    // limit keeps a stuck load from hanging the test.
    ASSERT_TRUE(rt.RunUntil([&] { return load.IsCompleted(); }, 1));
    auto asset = load.Result();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Name(), "n3_SkeletonData");
    ASSERT_TRUE(asset->Data());
    EXPECT_EQ(asset->Data()->bones.size(), 3u);
    EXPECT_TRUE(asset->Data()->FindAnimation("idle"));

    LogCapture log(true);
    EXPECT_FALSE(Resources::Load<SkeletonDataAsset>("Anim/broken"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Skeleton Anim/broken: no bones"));
}

TEST_F(AnimAssets, LayoutsNameClipsSkeletonsAndControllersByPath) {
    auto document = std::make_shared<const Json>(Json::parse(kLayout));
    Node* page = Layouts::Instantiate(document, *document, nullptr, "Recruit/UIChooseStarPopup");
    ASSERT_TRUE(page);
    Node* content = page->Find("content_tr");
    auto* animation = page->GetComponent<Animation>();
    auto* picture = page->Find("content_tr/leftSG")->GetComponent<SkeletonGraphic>();
    auto* animator = page->Find("content_tr/leftSignBtn")->GetComponent<Animator>();
    ASSERT_TRUE(animation && picture && animator);

    // The page clip plays by itself from the first frame.
    rt.RunFrames(1, 0.25);
    // The first frame starts the clip at time 0 and does not count its own 0.25, so the scale is
    // still 0. Two more frames reach 0.5, the last key, where the clip shows 1 and stops.
    EXPECT_TRUE(animation->IsPlaying("popup_open"));
    EXPECT_EQ(content->LocalScale().x, 0.f);
    rt.RunFrames(2, 0.25);
    EXPECT_EQ(content->LocalScale().x, 1.f);
    EXPECT_FALSE(animation->IsPlaying());

    EXPECT_FALSE(picture->raycastTarget);
    ASSERT_TRUE(picture->GetTrack(0));
    EXPECT_EQ(picture->GetTrack(0)->animation->name, "idle");
    // The layout says nothing about looping, so this is the default for a starting animation.
    EXPECT_TRUE(picture->GetTrack(0)->loop);
    auto sprites = picture->PosedSprites();
    ASSERT_EQ(sprites.size(), 2u);
    ASSERT_TRUE(sprites[0].sprite);
    EXPECT_EQ(sprites[0].sprite->name, "n3_body");
    ASSERT_TRUE(sprites[1].sprite);
    EXPECT_EQ(sprites[1].size, (Vector2{30, 20})); // no size of its own: the sprite's

    EXPECT_EQ(animator->CurrentState()->name, "Normal");
    animator->SetTrigger("Pressed");
    // One frame takes the transition, the next brings the pressed clip to its last key at 0.25,
    // where the scale is 0.9.
    rt.RunFrames(2, 0.25);
    EXPECT_EQ(animator->CurrentState()->name, "Pressed");
    // The curve in pressed.clip.json has no path, so it drives the animator's own node,
    // leftSignBtn.
    EXPECT_FLOAT_EQ(animator->GetNode().LocalScale().y, 0.9f);

    LogCapture log(true);
    auto missing = std::make_shared<const Json>(Json::parse(
        R"({"name": "x", "components": [{"type": "Animation", "clips": ["Anim/none"]},
                                        {"type": "SkeletonGraphic", "skeletonData": "Spin/none"}]})"));
    Node* other = Layouts::Instantiate(missing, *missing, nullptr, "x");
    ASSERT_TRUE(other);
    EXPECT_TRUE(log.Contains(LogType::Warning, "No animation clip at Anim/none"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "No skeleton at Spin/none"));
    // A missing asset costs a warning, not the component: the Animation exists without clips, and
    // the SkeletonGraphic exists but has nothing to pose.
    EXPECT_EQ(other->GetComponent<Animation>()->GetClipCount(), 0);
    EXPECT_FALSE(other->GetComponent<SkeletonGraphic>()->Pose());
}

TEST_F(AnimAssets, LayoutsTakeNoReferenceOnWhatTheyName) {
    auto document = std::make_shared<const Json>(Json::parse(kLayout));
    // Several copies of one layout, so a reference taken per instance would show up as a count of
    // 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Layouts::Instantiate(document, *document, nullptr, "Recruit/UIChooseStarPopup"));
    rt.RunFrames(2); // the animator enters its state and looks up its clip
    auto& db = AssetDatabase::Current();
    // The last key is the atlas, which the skeleton uses without the layout naming it. Streaming
    // the key tells which asset was still held when a count is not 0.
    for (const char* key : {"Anim/popup_open", "Spin/male/3/n3_SkeletonData", "Anim/button", "Spin/male/3/n3"})
        EXPECT_EQ(db.ReferenceCount(key), 0) << key;
}
