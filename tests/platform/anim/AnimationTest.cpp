/*
 * Plays clips on a small node tree and checks what each frame writes to the nodes. The fixture
 * builds page > content > title with an Animation on the page; curve paths are relative to that
 * node, and a curve without a path drives the page itself. Play shows time 0 at once, and each
 * frame run after that adds its step before writing, so the expected numbers follow from counting
 * quarter-second frames. A clip that ends, is stopped or loses its target writes nothing more
 * there.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animation.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

using namespace Engine;

namespace {

// Half of the 0.5 clip length, and exact in binary, so sums of it reach the key times without
// rounding and EXPECT_EQ on floats is sound.
constexpr double kQuarter = 0.25;

// A popup that grows from nothing while rising into place; its title shows halfway.
const char* kOpenClip = R"({"name": "popup_open", "curves": [
    {"path": "content_tr", "property": "localScale.x", "keys": [[0, 0], [0.5, 1]]},
    {"path": "content_tr", "property": "localScale.y", "keys": [[0, 0], [0.5, 1]]},
    {"path": "content_tr/title_txtpro", "property": "active", "interpolation": "constant", "keys": [[0, 0], [0.25, 1]]},
    {"property": "anchoredPosition.y", "keys": [[0, -100], [0.5, 0]]}]})";

// Starts with the clip registered but idle, so each test chooses when time 0 is.
class AnimationTest : public testing::Test {
protected:
    void SetUp() override {
        clip = AnimationClip::FromText(kOpenClip, "Anim/popup_open");
        ASSERT_TRUE(clip);
        content = Node::Create("content_tr", page);
        title = Node::Create("title_txtpro", content);
        animation = page->AddComponent<Animation>();
        // Must be set before the first frame runs, or the component would start a clip by itself.
        animation->playAutomatically = false;
        animation->AddClip(clip);
    }
    // The loaded clip is shared and const, so another wrap mode needs a copy.
    AnimationClip With(WrapMode mode) const {
        AnimationClip copy = *clip;
        copy.wrapMode = mode;
        return copy;
    }

    // Declared before page, whose initializer already creates a node, so the runtime is in place
    // by then.
    FakeTimeRuntime rt;
    Node* page = Node::Create("UIGiftPopup");
    Node* content = nullptr;
    Node* title = nullptr;
    Animation* animation = nullptr;
    std::shared_ptr<const AnimationClip> clip;
};

// Counts the frames a waiting coroutine sees before the clip is over. The clip is taken by value,
// which keeps it alive across the awaits; the Animation is a plain pointer and must outlive the
// task.
Task<int> PlayAndWait(Animation* animation, std::shared_ptr<const AnimationClip> clip) {
    animation->AddClip(clip, clip->name);
    animation->SetClip(clip);
    // Play without a name starts the clip given to SetClip.
    animation->Play();
    int frames = 0;
    while (animation->IsPlaying()) {
        co_await NextFrame();
        ++frames;
    }
    co_return frames;
}

} // namespace

TEST_F(AnimationTest, PlaysOnTheTreeAndStopsAfterItsLastFrame) {
    ASSERT_TRUE(animation->Play("popup_open"));
    // The first frame is shown at once.
    EXPECT_EQ(content->LocalScale(), (Vector3{0, 0, 1}));
    EXPECT_FALSE(title->ActiveSelf());
    EXPECT_EQ(page->AnchoredPosition().y, -100.f);
    EXPECT_TRUE(animation->IsPlaying("popup_open"));

    rt.RunFrames(1, kQuarter);
    // Halfway at 0.25: the scale is 0.5 and the page has risen from -100 to -50. No curve drives
    // z, so it keeps its 1.
    EXPECT_EQ(content->LocalScale(), (Vector3{0.5f, 0.5f, 1}));
    EXPECT_TRUE(title->ActiveSelf());
    EXPECT_EQ(page->AnchoredPosition().y, -50.f);

    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(content->LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(page->AnchoredPosition().y, 0.f);
    EXPECT_FALSE(animation->IsPlaying());

    // The finished clip no longer writes, so a scale set from outside stays.
    content->SetLocalScale({3, 3, 3});
    rt.RunFrames(2, kQuarter);
    EXPECT_EQ(content->LocalScale(), (Vector3{3, 3, 3}));
}

TEST_F(AnimationTest, LoopingAndClampedClipsKeepPlayingAndPlayStartsOver) {
    // Both copies are still named popup_open inside; the key given here is what Play, IsPlaying
    // and PlayingClipName go by.
    animation->AddClip(std::make_shared<AnimationClip>(With(WrapMode::Loop)), "loop");
    animation->AddClip(std::make_shared<AnimationClip>(With(WrapMode::ClampForever)), "clamp");

    animation->Play("loop");
    rt.RunFrames(3, kQuarter); // 0.75 wraps to 0.25
    EXPECT_EQ(content->LocalScale().x, 0.5f);
    EXPECT_TRUE(animation->IsPlaying("loop"));

    animation->Play("clamp");
    EXPECT_EQ(content->LocalScale().x, 0.f); // from its start again
    // Eight frames make 2 seconds, far past the end. The clip holds its last frame and still
    // counts as playing until Stop.
    rt.RunFrames(8, kQuarter);
    EXPECT_EQ(content->LocalScale().x, 1.f);
    EXPECT_TRUE(animation->IsPlaying("clamp"));
    EXPECT_EQ(animation->PlayingClipName(), "clamp");

    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
    content->SetLocalScale({2, 2, 2});
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(content->LocalScale().x, 2.f);
}

TEST_F(AnimationTest, AWaitingPageGoesOnOnceTheClipHasStopped) {
    auto wait = PlayAndWait(animation, clip);
    // Frame 1 resumes the wait and then moves the clip to 0.25, frame 2 resumes it again before
    // the clip ends at 0.5, and frame 3 finds it stopped. The fourth is spare.
    rt.RunFrames(4, kQuarter);
    ASSERT_TRUE(wait.IsCompleted());
    // Coroutines resume before components update, so the wait sees the end a frame later.
    EXPECT_EQ(wait.Result(), 3);
    EXPECT_EQ(content->LocalScale().x, 1.f);
}

TEST_F(AnimationTest, WhatACurveCannotReachIsLoggedOnceAndTheRestPlays) {
    LogCapture log(true);
    auto broken = AnimationClip::FromText(R"({"name": "broken", "curves": [
        {"path": "missing_tr", "property": "localScale.x", "keys": [[0, 0], [1, 1]]},
        {"path": "content_tr", "property": "colour.q", "keys": [[0, 0], [1, 1]]},
        {"path": "content_tr", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 90]]}]})",
                                          "Anim/broken");
    animation->AddClip(broken);
    ASSERT_TRUE(animation->Play("broken"));
    rt.RunFrames(4, kQuarter);
    EXPECT_EQ(content->LocalEulerAngles().z, 90.f);
    // The whole list is compared: four frames have run, yet each bad curve is named a single time,
    // by element or by property.
    EXPECT_EQ(log.Lines(LogType::Warning),
              (std::vector<std::string>{"Animation clip broken on UIGiftPopup: no element \"missing_tr\"",
                                        "Animation clip broken on UIGiftPopup: unknown property colour.q"}));

    EXPECT_FALSE(animation->Play("nope"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation on UIGiftPopup has no clip nope"));
    // With the default clip cleared, Play without a name has nothing to start and returns false,
    // although named clips remain.
    animation->SetClip(nullptr);
    EXPECT_FALSE(animation->Play());
}

TEST_F(AnimationTest, CurvesFadeCanvasGroupsAndTintGraphics) {
    auto* group = page->AddComponent<CanvasGroup>();
    auto* image = content->AddComponent<Image>();
    auto fade = AnimationClip::FromText(R"({"name": "fade", "curves": [
        {"property": "alpha", "keys": [[0, 1], [0.5, 0]]},
        {"path": "content_tr", "property": "color.g", "keys": [[0, 1], [0.5, 0.5]]},
        {"path": "content_tr", "property": "color.a", "keys": [[0, 1], [0.5, 0]]}]})",
                                        "Anim/fade");
    animation->AddClip(fade);
    animation->Play("fade");
    rt.RunFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // Green goes from 1 to 0.5, so it is 0.75 halfway, and alpha is 0.5. Red and blue have no
    // curve and keep their 1.
    EXPECT_EQ(image->GetColor(), (Color{1, 0.75f, 1, 0.5f}));

    // An element without the component a property needs is named once, and skipped.
    LogCapture log(true);
    auto lost = AnimationClip::FromText(R"({"name": "lost", "curves": [
        {"path": "content_tr/title_txtpro", "property": "alpha", "keys": [[0, 1]]}]})",
                                        "Anim/lost");
    animation->AddClip(lost);
    animation->Play("lost");
    // No frame has run since Play, so the missing target is reported as the clip starts.
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "Animation clip lost on UIGiftPopup: \"content_tr/title_txtpro\" has nothing for alpha"));
}

TEST_F(AnimationTest, ElementsDestroyedWhileItPlaysAreLeftAloneAndItsOwnEndStopsIt) {
    animation->AddClip(std::make_shared<AnimationClip>(With(WrapMode::Loop)), "loop");
    animation->Play("loop");
    rt.RunFrames(1, kQuarter);
    // The title is the target of the clip's "active" curve; the curves on content must go on
    // without it.
    Object::Destroy(title);
    rt.RunFrames(2, kQuarter);
    EXPECT_EQ(content->ChildCount(), 0);
    EXPECT_EQ(content->LocalScale().x, 0.5f); // 0.75 wrapped
    Object::Destroy(page);
    // Nothing is left to compare, and animation is no longer valid. These frames have to pass
    // without the destroyed page being updated.
    rt.RunFrames(3, kQuarter);
}
