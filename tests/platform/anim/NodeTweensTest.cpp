#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/NodeTweens.h"
#include "platform/anim/TweenManager.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneGraph.h"
#include "platform/ui/Canvas.h"

using namespace Engine;

namespace {

constexpr double kQuarter = 0.25;

class NodeTweens : public testing::Test {
protected:
    FakeTimeRuntime rt;
    Node* node = Node::Create("content_tr");
};

} // namespace

TEST_F(NodeTweens, ScaleMoveAndAnchorReachTheirEnds) {
    node->SetLocalScale({0, 0, 0});
    node->SetAnchoredPosition({10, 20});
    DOScale(*node, 1, 0.5f).SetEase(Ease::OutBack);
    DOAnchorPosX(*node, 30, 0.5f);
    rt.RunFrames(1, kQuarter);
    const float half = Evaluate(Ease::OutBack, 0.5f);
    EXPECT_EQ(node->LocalScale(), (Vector3{half, half, half}));
    EXPECT_EQ(node->AnchoredPosition(), (Vector2{20, 20})); // y is not the tween's
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(node->LocalScale(), Vector3::One());
    EXPECT_EQ(node->AnchoredPosition(), (Vector2{30, 20}));

    // A move of the local height and a scale of one axis side by side, as the toast does.
    Node* toast = Node::Create("toast", node);
    toast->SetLocalPosition({5, 0, 0});
    DOLocalMoveY(*toast, 100, 0.5f);
    DOScale(*toast, Vector3{2, 1, 1}, 0.5f);
    rt.RunFrames(2, kQuarter);
    EXPECT_EQ(toast->LocalPosition(), (Vector3{5, 100, 0}));
    EXPECT_EQ(toast->LocalScale(), (Vector3{2, 1, 1}));

    DOLocalMove(*toast, {0, 0, 0}, 0.25f);
    DOAnchorPos(*node, {0, 0}, 0.25f);
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(toast->LocalPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(node->AnchoredPosition(), (Vector2{0, 0}));
}

TEST_F(NodeTweens, FadeDrivesTheGroupAndEndsWithTheGroup) {
    auto* group = node->AddComponent<CanvasGroup>();
    group->alpha = 0;
    DOFade(*group, 1, 0.5f); // the guide view fades in
    rt.RunFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    rt.RunFrames(1, kQuarter);
    EXPECT_EQ(group->alpha, 1.f);

    auto fadeOut = DOFade(*group, 0, 2);
    rt.RunFrames(1, kQuarter);
    Object::Destroy(group); // the group goes, its node stays
    rt.RunFrames(8, kQuarter);
    EXPECT_FALSE(fadeOut.IsActive());
    EXPECT_FALSE(fadeOut.IsComplete());
}

// Destroyed at the end of the frame, at once, or with its parent: the tweens of the node stop
// before the node goes, and none of their callbacks run afterwards. Under ASan a write to the
// freed node would fail the test.
TEST_F(NodeTweens, DestroyingTheNodeMidTweenStopsEveryTweenBeforeItGoes) {
    enum class How { Deferred, Immediate, WithParent };
    for (How how : {How::Deferred, How::Immediate, How::WithParent}) {
        SCOPED_TRACE(static_cast<int>(how));
        Node* parent = Node::Create("parent");
        Node* child = Node::Create("child", parent);
        std::vector<std::string> calls;
        auto scale = DOScale(*child, 2, 1).OnUpdate([&] { calls.push_back("update"); }).OnComplete([&] {
            calls.push_back("complete");
        });
        auto seq = Sequence::Create(child->GetCancellationTokenOnDestroy())
                       .Append(DOLocalMoveX(*child, 50, 0.5f))
                       .AppendCallback([&] { calls.push_back("callback"); })
                       .Append(DOLocalMoveX(*child, 0, 0.5f));
        auto waiting = [](Tween tween, std::vector<std::string>* calls) -> Task<void> {
            try {
                co_await tween;
                calls->push_back("awaited");
            } catch (const OperationCanceledException&) {
                calls->push_back("canceled");
            }
        }(scale, &calls);
        rt.RunFrames(1, kQuarter);
        ASSERT_EQ(calls, std::vector<std::string>{"update"});

        if (how == How::Deferred) Object::Destroy(child);
        if (how == How::Immediate) Object::DestroyImmediate(child);
        if (how == How::WithParent) Object::Destroy(parent);
        rt.RunFrames(8, kQuarter);
        // A deferred destroy leaves the node one more frame, in which its tweens go on (and the
        // sequence reaches its callback); then nothing runs.
        std::vector<std::string> expected{"update"};
        if (how != How::Immediate) expected.insert(expected.end(), {"update", "callback"});
        expected.push_back("canceled");
        EXPECT_EQ(calls, expected);
        EXPECT_FALSE(scale.IsActive());
        EXPECT_FALSE(seq.IsActive());
        EXPECT_TRUE(waiting.IsCompleted());
        if (how != How::WithParent) Object::Destroy(parent);
        rt.RunFrames(1);
    }
    EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(NodeTweens, ACallbackThatDestroysTheNodeEndsTheRestOfTheSequence) {
    std::vector<float> seen;
    Node* victim = Node::Create("victim", node);
    Sequence::Create(node->GetCancellationTokenOnDestroy())
        .Append(DOLocalMoveX(*victim, 10, 0.25f).OnUpdate([&] { seen.push_back(victim->LocalPosition().x); }))
        .AppendCallback([&] { Object::DestroyImmediate(victim); })
        .Append(DOLocalMoveX(*victim, 20, 0.25f).OnUpdate([&] { seen.push_back(victim->LocalPosition().x); }));
    rt.Loop().SetMaximumDeltaTime(10);
    rt.RunFrames(1, 2.0); // the whole sequence in one frame
    EXPECT_EQ(seen, std::vector<float>{10});
    EXPECT_EQ(node->ChildCount(), 0);
}
