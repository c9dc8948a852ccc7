/*
 * Checks how nodes turn anchors, pivot, offset, size, scale and rotation into screen rectangles,
 * and how the hierarchy is searched and reordered. Most of the placement tests hang a child under
 * the 400 x 200 node from MakeParent, so the expected numbers can be worked out by hand from that
 * rectangle. Each test creates a FakeTimeRuntime before its first node. World values are read
 * after the setters, which also shows that later changes to a parent reach the nodes below it.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {

// The tolerance absorbs float rounding, for instance from the sine and cosine of a quarter turn.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// A 400 x 200 parent whose rectangle covers (0, 0) to (400, 200) on screen.
Node* MakeParent() {
    Node* parent = Node::Create("parent");
    parent->SetSizeDelta({400, 200});
    // A new node's pivot is its centre, so half the size, (200, 100), puts the lower-left corner
    // at the origin.
    parent->SetAnchoredPosition({200, 100});
    return parent;
}

// The tables fill this by position, so the order of the members matters. sizeDelta is added to the
// span between the anchors: with anchors 0 to 1 across a width of 400, a delta of -20 gives 380.
struct PlacementCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector3 scale;
    float rotation;
    Rect expectedWorld;
};

TEST(NodeTransform, PlacesRectanglesInTheirParent) {
    // For the upper-right case the pivot lands at (400 - 5, 200 - 5) = (395, 195), and taking off
    // the size of 50 gives (345, 145). For the quarter turn, width and height swap around the
    // centre (200, 100), so the bounds start at (200 - 25, 100 - 50) = (175, 50).
    const PlacementCase cases[] = {
        {"centred point anchors", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, 0, {150, 75, 100, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {1, 1, 1}, 0, {10, 20, 100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {1, 1, 1}, 0, {10, 10, 380, 180}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {1, 1, 1}, 0, {345, 145, 50, 50}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 40}, {1, 1, 1}, 0, {0, 160, 400, 40}},
        {"scaled around the pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {2, 2, 1}, 0, {100, 50, 200, 100}},
        {"rotated a quarter turn", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, 90, {175, 50, 50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTimeRuntime runtime;
        Node* child = Node::Create("child", MakeParent());
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetAnchoredPosition(c.anchoredPosition);
        child->SetSizeDelta(c.sizeDelta);
        child->SetLocalScale(c.scale);
        child->SetLocalEulerAngles({0, 0, c.rotation});
        ExpectRect(child->WorldBounds(), c.expectedWorld);
        EXPECT_TRUE(child->ContainsScreenPoint(c.expectedWorld.center()));
    }
}

TEST(NodeTransform, OffsetsMoveOneCornerOnly) {
    FakeTimeRuntime runtime;
    Node* child = Node::Create("child", MakeParent());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-20, -20});
    // Each offset is measured from its own anchor corner, so a margin of 10 inside the parent
    // reads as +10 at the lower left and -10 at the upper right.
    EXPECT_EQ(child->OffsetMin(), (Vector2{10, 10}));
    EXPECT_EQ(child->OffsetMax(), (Vector2{-10, -10}));
    child->SetOffsetMin({20, 30});
    // The upper-right corner stays at (390, 190), so the size becomes 390 - 20 = 370 by 190 - 30 =
    // 160.
    ExpectRect(child->WorldBounds(), {20, 30, 370, 160});
    child->SetOffsetMax({0, 0});
    ExpectRect(child->WorldBounds(), {20, 30, 380, 170});
}

TEST(NodeTransform, ParentChangesReachDescendants) {
    FakeTimeRuntime runtime;
    Node* parent = MakeParent();
    Node* child = Node::Create("child", parent);
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    Node* grandchild = Node::Create("grandchild", child);
    grandchild->SetSizeDelta({10, 10});
    // Reading the bounds before the parent changes matters: a result remembered from here must not
    // survive the moves below.
    ExpectRect(grandchild->WorldBounds(), {195, 95, 10, 10});
    parent->SetAnchoredPosition({300, 300});
    parent->SetSizeDelta({100, 100});
    // The parent now spans 250 to 350 on both axes. The child stretches with it, and the
    // grandchild stays centred at (300, 300).
    ExpectRect(child->WorldBounds(), {250, 250, 100, 100});
    ExpectRect(grandchild->WorldBounds(), {295, 295, 10, 10});
}

TEST(NodeTransform, LocalAndWorldPositions) {
    FakeTimeRuntime runtime;
    Node* parent = MakeParent();
    parent->SetLocalScale({2, 2, 1});
    Node* child = Node::Create("child", parent);
    child->SetAnchors({0, 0}, {0, 0});
    child->SetLocalPosition({10, 10, 0});
    EXPECT_EQ(child->AnchoredPosition(), (Vector2{210, 110})); // from the lower-left anchor
    // Local positions count from the parent's pivot and are scaled by it: 200 + 2 * 10 = 220 and
    // 100 + 2 * 10 = 120. Setting a world position runs this backwards, so x = 100 gives (100 -
    // 200) / 2 = -50.
    EXPECT_EQ(child->Position(), (Vector3{220, 120, 0}));
    child->SetPosition({100, 50, 0});
    EXPECT_NEAR(child->LocalPosition().x, -50, 1e-4f);
    EXPECT_NEAR(child->LocalPosition().y, -25, 1e-4f);
}

TEST(NodeTransform, ReparentingKeepsTheScreenPositionWhenAsked) {
    FakeTimeRuntime runtime;
    Node* a = MakeParent();
    Node* b = Node::Create("b");
    b->SetAnchoredPosition({1000, 1000});
    Node* moved = Node::Create("moved", a);
    moved->SetAnchoredPosition({30, 40});
    Vector3 before = moved->Position();
    moved->SetParent(b, true);
    EXPECT_EQ(moved->Position(), before);
    EXPECT_EQ(moved->AnchoredPosition(), (Vector2{-770, -860})); // 1000 + x = 230, 1000 + y = 140
    // Without it the placement numbers stay and the screen position follows the new parent.
    moved->SetParent(a, false);
    EXPECT_EQ(moved->AnchoredPosition(), (Vector2{-770, -860}));
    EXPECT_EQ(moved->Position(), (Vector3{200 - 770, 100 - 860, 0}));
}

TEST(NodeHierarchy, FindsDescendantsByChildPath) {
    FakeTimeRuntime runtime;
    Node* page = Node::Create("UIGiftPopup");
    Node* content = Node::Create("content_tr", page);
    Node* sure = Node::Create("btnSure_tr", content);
    Node::Create("btnSure_tr", content); // a later namesake is never found
    // Each path segment names a direct child, so a grandchild's bare name finds nothing. Empty
    // segments are skipped, and an empty path gives the node itself.
    struct Case {
        const char* path;
        Node* expected;
    } cases[] = {
        {"content_tr/btnSure_tr", sure}, {"content_tr", content}, {"", page},
        {"content_tr/missing", nullptr}, {"btnSure_tr", nullptr}, {"content_tr//btnSure_tr/", sure},
    };
    for (auto& c : cases) EXPECT_EQ(page->Find(c.path), c.expected) << c.path;
}

TEST(NodeHierarchy, SiblingOrderAndReparenting) {
    FakeTimeRuntime runtime;
    Node* parent = Node::Create("parent");
    Node* a = Node::Create("a", parent);
    Node* b = Node::Create("b", parent);
    Node* c = Node::Create("c", parent);
    // The order goes from a, b, c to c, a, b here, then to c, b, a, and finally to b, c, a.
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    a->SetAsLastSibling();
    EXPECT_EQ(parent->GetChild(2), a);
    b->SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), b);

    Node* other = Node::Create("other");
    a->SetParent(other);
    EXPECT_EQ(parent->ChildCount(), 2);
    EXPECT_EQ(a->Parent(), other);
    // A node cannot go under its own descendant.
    LogCapture log(true);
    // a already sits under other, so this would close a loop. The call is refused with one error
    // and other stays a root.
    other->SetParent(a);
    EXPECT_EQ(other->Parent(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

} // namespace
} // namespace Engine
