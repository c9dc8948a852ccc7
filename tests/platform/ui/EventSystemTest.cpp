/*
 * Drives the UI through simulated frames and pointer input, then checks canvas layout, hit
 * testing, event delivery and the behaviour of scroll views, buttons, toggles and sliders. Tests
 * build their own fixture, place image nodes on its 720 x 1280 canvas, and act through the
 * fixture's driver or by queueing raw pointer actions that the next frame handles. What happened
 * is read back from handler logs, from observable streams, or straight from node and raycast
 * state. Positions are given by an element's centre, so a 200 wide image at x 360 covers 260 to
 * 460.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Log.h"
#include "platform/ui/RectMask.h"
#include "platform/runtime/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiFixture.h"

namespace Engine {
namespace {
using Testing::UiFixture;

// Records the pointer events that reach its node.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    // Names of the events in order of arrival. Tests compare the whole list, so a missing, extra
    // or reordered event fails them.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin-drag"); }
    void OnDrag(PointerEventData&) override {
        // A run of drag events is logged once, so expected lists do not depend on how many moves a
        // gesture is split into. Another event in between starts a new run: a pointer leaving
        // mid-drag gives "drag", "exit", "drag".
        if (events.back() != "drag") events.push_back("drag");
    }
    void OnEndDrag(PointerEventData&) override { events.push_back("end-drag"); }
};

using Events = std::vector<std::string>;

// The scale is the smaller of width / 720 and height / 1280, and the canvas grows along the other
// axis to fill the screen. For 1440 x 1280 the ratios are 2 and 1, so the scale is 1 and the
// canvas becomes 1440 wide; 360 x 640 gives 0.5 and keeps 720 x 1280.
TEST(Canvases, ScaleWithTheScreenAndExpand) {
    struct Case {
        int width, height;
        float scale;
        Vector2 canvasSize;
    } cases[] = {
        {720, 1280, 1, {720, 1280}},     {1080, 1920, 1.5f, {720, 1280}}, {1440, 1280, 1, {1440, 1280}},
        {720, 1600, 1, {720, 1600}},     {360, 640, 0.5f, {720, 1280}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UiFixture ui;
        Screen::SetSize(c.width, c.height);
        // The canvas picks up the new screen size during a frame, so one has to run before
        // anything is measured.
        ui.driver.RunFrames(1);
        EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), c.scale);
        EXPECT_EQ(ui.canvasNode->Size(), c.canvasSize);
        // World bounds are in screen pixels, the canvas size times the scale: 720 x 1280 at 1.5
        // covers 1080 x 1920.
        EXPECT_EQ(ui.canvasNode->WorldBounds(), (Rect{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)}));
    }
}

// A page that, as it goes, builds something under itself: what it builds goes with it without
// ever being disabled, and must leave nothing behind in the UI.
class BuildsOnDestroy : public Component {
protected:
    // Runs while the node is already being torn down, so the new canvas is born under a dying
    // parent.
    void OnDestroy() override { Node::Create("late", &GetNode())->AddComponent<Canvas>(); }
};

TEST(Canvases, ACanvasMadeUnderADyingNodeLeavesNothingBehind) {
    UiFixture ui;
    Node* page = UiFixture::MakeImage("page", ui.canvasNode, {360, 640}, {200, 200});
    page->AddComponent<BuildsOnDestroy>();
    ui.driver.RunFrames(1);
    // Counted once the page is settled but before it is destroyed, so any canvas still registered
    // from the teardown shows up as a difference.
    size_t canvases = UiSystem::Current().Canvases().size();
    Object::Destroy(page);
    // Destroy is deferred, so frames must run before the teardown and its late canvas can be
    // checked.
    ui.driver.RunFrames(2);
    EXPECT_EQ(UiSystem::Current().Canvases().size(), canvases);
    // The page was the only image at this point, so a hit here would mean that it, or something
    // built under it, still takes raycasts.
    EXPECT_FALSE(EventSystem::current()->Raycast({360, 640}).node);
}

// A scene may hang its canvas under a plain node of any size and place: the canvas still covers
// the screen, as the pointer and the renderer expect.
TEST(Canvases, ARootCanvasCoversTheScreenWhereverItsParentIs) {
    UiFixture ui;
    Node* holder = Node::Create("UIRoot");
    holder->SetAnchoredPosition({20, 30}); // and its default 100 x 100 rectangle
    Node* canvas = UiFixture::MakeCanvas("Canvas_Popup", 5);
    canvas->SetParent(holder);
    Node* button = UiFixture::MakeImage("button", canvas, {360, 640}, {100, 100});
    ui.driver.RunFrames(1);
    EXPECT_EQ(canvas->WorldBounds(), (Rect{0, 0, 720, 1280}));
    EXPECT_EQ(EventSystem::current()->Raycast({360, 640}).node.Get(), button);
}

// Two images overlap at the centre on different canvases. Each way of taking the upper one out of
// hit testing must let the ray through to the lower one, and undoing it must bring the upper one
// back.
TEST(Raycasts, GoTopDownAndRespectWhatBlocks) {
    UiFixture ui;
    Node* below = UiFixture::MakeImage("below", ui.canvasNode, {360, 640}, {200, 200});
    Node* popupCanvas = UiFixture::MakeCanvas("Popup", 400);
    Node* cover = UiFixture::MakeImage("cover", popupCanvas, {360, 640}, {100, 100});
    ui.driver.RunFrames(1);
    auto* system = EventSystem::current();
    auto topAt = [&](Vector2 p) { return system->Raycast(p).node.Get(); };

    EXPECT_EQ(topAt({360, 640}), cover);
    // RaycastAll also reports what is covered, so both images are in the list, while Raycast gives
    // the topmost alone.
    EXPECT_EQ(system->RaycastAll({360, 640}).size(), 2u);
    // The cover spans x 310 to 410 and the image below 260 to 460, so x 280 meets only the lower
    // one.
    EXPECT_EQ(topAt({280, 640}), below); // outside the cover
    EXPECT_EQ(topAt({10, 10}), nullptr);

    // An undo must restore the state fully, since the next entry starts from it. The group is
    // removed with DestroyImmediate because the check after the undo comes without a frame in
    // between, and a deferred Destroy would leave the group in place.
    struct Blocker {
        const char* what;
        std::function<void()> apply, undo;
    } blockers[] = {
        {"not a raycast target", [&] { cover->GetComponent<Image>()->raycastTarget = false; },
         [&] { cover->GetComponent<Image>()->raycastTarget = true; }},
        {"inactive", [&] { cover->SetActive(false); }, [&] { cover->SetActive(true); }},
        {"group lets raycasts through", [&] { popupCanvas->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [&] { Object::DestroyImmediate(popupCanvas->GetComponent<CanvasGroup>()); }},
        {"disabled graphic", [&] { cover->GetComponent<Image>()->SetEnabled(false); },
         [&] { cover->GetComponent<Image>()->SetEnabled(true); }},
        {"canvas without raycaster", [&] { popupCanvas->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
         [&] { popupCanvas->GetComponent<GraphicRaycaster>()->SetEnabled(true); }},
    };
    // No frame runs inside this loop, so raycasts have to read the current flags and not a picture
    // taken at the last update.
    for (auto& b : blockers) {
        b.apply();
        EXPECT_EQ(topAt({360, 640}), below) << b.what;
        b.undo();
        EXPECT_EQ(topAt({360, 640}), cover) << b.what;
    }
    // Sorting order decides, not creation order.
    popupCanvas->GetComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(topAt({360, 640}), below);
}

// The mask covers x 310 to 410 and y 590 to 690. The inner image is centred on the mask's
// lower-left corner, so it spans x 160 to 460 and y 440 to 740 before clipping.
TEST(Raycasts, MasksClipAndOverridingCanvasesDrawOnTop) {
    UiFixture ui;
    Node* mask = UiFixture::MakeImage("mask", ui.canvasNode, {360, 640}, {100, 100});
    mask->AddComponent<RectMask>();
    Node* inner = UiFixture::MakeImage("inner", mask, {0, 0}, {300, 300}); // from the mask's lower-left corner
    Node* later = UiFixture::MakeImage("later", ui.canvasNode, {360, 640}, {50, 50});
    ui.driver.RunFrames(1);
    auto* system = EventSystem::current();
    // The later image starts at x 335, so x 320 avoids it and meets the inner image within the
    // mask.
    EXPECT_EQ(system->Raycast({320, 600}).node.Get(), inner); // inside the mask
    EXPECT_FALSE(system->Raycast({500, 700}).node); // on the child, outside the mask
    // All three images cover the centre; on one canvas the later sibling is on top.
    EXPECT_EQ(system->Raycast({360, 640}).node.Get(), later);
    auto* nested = inner->AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(10);
    // The nested canvas now sorts by its own order, 10, and so lifts the inner image above a
    // sibling that comes after its parent.
    EXPECT_EQ(system->Raycast({360, 640}).node.Get(), inner);
    EXPECT_FALSE(system->Raycast({500, 700}).node); // still clipped by the mask above it
}

TEST(PointerEvents, ATapIsDownUpAndClickWithEnterAndExit) {
    UiFixture ui;
    Node* target = UiFixture::MakeImage("target", ui.canvasNode, {360, 640}, {200, 100});
    Node* child = UiFixture::MakeImage("child", target, {100, 50}, {20, 20});
    auto* recorder = target->AddComponent<PointerRecorder>();
    // The child has no handlers of its own, so the events climb to the parent's recorder. The
    // child sits at (100, 50) from the parent's lower-left corner, which is the parent's centre.
    EXPECT_TRUE(ui.driver.Tap(*child)); // reaches the handler on the parent
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "up", "click", "exit"}));

    recorder->events.clear();
    // The pointer goes from x 300 to x 700 and the target ends at 460, so it exits mid-drag. The
    // drag and the up still go to the node that was pressed, but there is no click because the
    // release is not over it.
    ui.driver.DragAt({300, 640}, {400, 0}); // released elsewhere
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "begin-drag", "drag", "exit", "drag", "up", "end-drag"}));
}

TEST(PointerEvents, ANodeDestroyedMidPressHearsNothingMore) {
    UiFixture ui;
    Node* target = UiFixture::MakeImage("target", ui.canvasNode, {360, 640}, {200, 100});
    auto* recorder = target->AddComponent<PointerRecorder>();
    Node* below = UiFixture::MakeImage("below", ui.canvasNode, {360, 640}, {400, 400});
    // It was created after the target and would cover it; moving it first puts the target on top
    // to take the press.
    below->SetAsFirstSibling();
    auto* belowRecorder = below->AddComponent<PointerRecorder>();
    auto& input = UiSystem::Current();
    input.QueuePointer({PointerAction::Down, {360, 640}, 0});
    // Queued input is handled in a frame, so the press must be delivered before the target is
    // destroyed.
    ui.driver.RunFrames(1);
    EXPECT_EQ(recorder->events, (Events{"enter", "down"}));
    Object::Destroy(target);
    // Lets the deferred Destroy finish while the pointer is still held down.
    ui.driver.RunFrames(1);
    input.QueuePointer({PointerAction::Move, {380, 640}, 0});
    input.QueuePointer({PointerAction::Up, {380, 640}, 0});
    ui.driver.RunFrames(1);
    // The press went with its node: what is below now hears only the pointer passing over it.
    EXPECT_EQ(belowRecorder->events, (Events{"enter", "exit"}));
}

// Input waits for the frame's update, so a slow frame can bring a double tap at once. A popup
// that the first tap closes is gone for the second one, though it lives to the end of the frame.
TEST(PointerEvents, AClosingPopupTakesNoSecondTapOfTheSameFrame) {
    UiFixture ui;
    Node* below = UiFixture::MakeImage("below", ui.canvasNode, {360, 640}, {400, 400});
    auto* belowRecorder = below->AddComponent<PointerRecorder>();
    Node* popup = Node::Create("popup", ui.canvasNode);
    // Anchors at opposite corners with a zero size delta stretch the popup over the whole canvas,
    // so positions inside it match canvas positions.
    popup->SetAnchors({0, 0}, {1, 1});
    popup->SetSizeDelta({0, 0});
    Node* close = UiFixture::MakeImage("close", popup, {360, 640}, {200, 100});
    int clicks = 0;
    auto sub = close->AddComponent<Button>()->OnClickAsObservable().Subscribe([&] {
        ++clicks;
        Object::Destroy(popup);
    });
    ui.driver.RunFrames(1);
    auto& input = UiSystem::Current();
    // Both taps are queued before a single frame runs, so the second is handled while the
    // destroyed popup still exists.
    for (int tap = 0; tap < 2; ++tap) {
        input.QueuePointer({PointerAction::Down, {360, 640}, 0});
        input.QueuePointer({PointerAction::Up, {360, 640}, 0});
    }
    ui.driver.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowRecorder->events, (Events{"enter", "down", "up", "click", "exit"})); // the second tap
}

// The click count grows while taps follow quickly on the same element, and goes back to 1 for a
// different element or after a half-second pause.
TEST(PointerEvents, QuickPressesOfOneElementCountUp) {
    UiFixture ui;
    Node* target = UiFixture::MakeImage("target", ui.canvasNode, {360, 640}, {200, 100});
    Node* other = UiFixture::MakeImage("other", ui.canvasNode, {100, 100}, {100, 100});
    std::vector<int> counts;
    struct Counter : Component, IPointerClickHandler {
        std::vector<int>* counts = nullptr;
        void OnPointerClick(PointerEventData& data) override { counts->push_back(data.clickCount); }
    };
    // Both counters write to one list, so it shows the order of clicks across the two elements.
    target->AddComponent<Counter>()->counts = &counts;
    other->AddComponent<Counter>()->counts = &counts;
    ui.driver.Tap(*target);
    ui.driver.Tap(*target);
    ui.driver.Tap(*target);
    ui.driver.Tap(*other); // another element starts over
    ui.driver.RunFor(0.5);
    ui.driver.Tap(*other); // and so does a pause
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST(PointerEvents, AClickThatEndsADragOnTheSameHandlerStillClicks) {
    UiFixture ui;
    Node* target = UiFixture::MakeImage("target", ui.canvasNode, {360, 640}, {400, 400});
    auto* recorder = target->AddComponent<PointerRecorder>();
    // The drag ends at x 390, well inside the target's 160 to 560, so press and release meet the
    // same handler and a click follows even though a drag took place.
    ui.driver.DragAt({360, 640}, {30, 0});
    // The element both drags and clicks: it hears the click, then the end of the drag, and
    // decides itself (the game's pointer listener ignores clicks while dragging).
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "begin-drag", "drag", "up", "click", "end-drag", "exit"}));
}

// A button inside a scroll view, as list rows have them.
struct ScrollWithButton {
    Node* scrollNode;
    ScrollRect* scroll;
    Node* content;
    Node* buttonNode;
    Button* button;
    int clicks = 0;
    Subscription subscription;

    // The view covers y 440 to 840 on screen. Its content is 1000 tall in a 400 tall view, which
    // leaves 600 to scroll. Movement is clamped and inertia is off, so the content stops exactly
    // where the drag leaves it.
    explicit ScrollWithButton(UiFixture& ui) {
        scrollNode = UiFixture::MakeImage("scroll", ui.canvasNode, {360, 640}, {400, 400});
        scrollNode->AddComponent<RectMask>();
        scroll = scrollNode->AddComponent<ScrollRect>();
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        content = Node::Create("content", scrollNode);
        // Anchored to the top edge with its pivot there too, the content has y 0 when scrolled to
        // the top, and a positive y moves it up to reveal lower rows.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        scroll->content = content;
        buttonNode = UiFixture::MakeImage("button", content, {200, 900}, {200, 80});
        buttonNode->SetAnchors({0, 0}, {0, 0});
        button = buttonNode->AddComponent<Button>();
        // The callback keeps a pointer to this object, so it must stay at one address while
        // subscribed and must not be copied or moved.
        subscription = button->OnClickAsObservable().Subscribe([this] { ++clicks; });
    }
};

TEST(PointerEvents, ADragInsideAScrollViewTakesThePressFromTheButton) {
    UiFixture ui;
    ScrollWithButton s(ui);
    ui.driver.RunFrames(1);
    EXPECT_TRUE(ui.driver.Tap(*s.buttonNode));
    EXPECT_EQ(s.clicks, 1);

    // Under the drag threshold it is still a tap.
    ui.driver.Drag(*s.buttonNode, {0, 6}, 3);
    EXPECT_EQ(s.clicks, 2);
    // A drag that never passes the threshold must not move the content at all.
    EXPECT_EQ(s.content->AnchoredPosition().y, 0);

    ui.driver.Drag(*s.buttonNode, {0, 150}, 5);
    // Once the scroll view takes over the drag, the button loses its press and the release adds no
    // click.
    EXPECT_EQ(s.clicks, 2);
    // The content follows the full 150, including the distance covered before the threshold was
    // passed.
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 150);
    // The normalized position is 1 at the top and 0 at the bottom: 150 out of 600 scrolled gives
    // 0.75.
    EXPECT_NEAR(s.scroll->VerticalNormalizedPosition(), 1 - 150.f / 600, 1e-4);

    // Clamped: the content never leaves its bounds.
    ui.driver.Drag(*s.scrollNode, {0, 2000}, 5);
    // The request is 150 + 2000, but content height minus view height limits it to 600.
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 600);
    s.scroll->SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(s.content->AnchoredPosition().y, 0);
}

TEST(PointerEvents, ElasticScrollViewsPullBackAndInertiaGlides) {
    UiFixture ui;
    ScrollWithButton s(ui);
    s.scroll->movementType = ScrollRect::MovementType::Elastic;
    ui.driver.Drag(*s.scrollNode, {0, -200}, 4); // past the top
    float pulled = s.content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -200); // rubber-banded
    // The pull back happens over time, so the frames of a full second run before the content is
    // expected near its bound.
    ui.driver.RunFor(1.0);
    EXPECT_NEAR(s.content->AnchoredPosition().y, 0, 0.5);

    // With inertia on, the content keeps the speed of the drag after release, so it must move on
    // past the point where it was let go.
    s.scroll->inertia = true;
    ui.driver.Drag(*s.scrollNode, {0, 100}, 2);
    float released = s.content->AnchoredPosition().y;
    ui.driver.RunFrames(10);
    EXPECT_GT(s.content->AnchoredPosition().y, released);
    ui.driver.RunFor(5);
    // The glide has to end at exactly zero velocity, not at some tiny remainder that keeps the
    // content creeping.
    EXPECT_EQ(s.scroll->velocity, (Vector2{}));
}

TEST(Buttons, ClickOnlyWhenInteractable) {
    UiFixture ui;
    Node* node = UiFixture::MakeImage("btn", ui.canvasNode, {360, 640}, {200, 80});
    auto* button = node->AddComponent<Button>();
    int clicks = 0;
    auto sub = button->OnClickAsObservable().Subscribe([&] { ++clicks; });
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"not interactable", [&] { button->SetInteractable(false); }, [&] { button->SetInteractable(true); }},
        {"group not interactable", [&] { ui.canvasNode->AddComponent<CanvasGroup>()->interactable = false; },
         [&] { Object::DestroyImmediate(ui.canvasNode->GetComponent<CanvasGroup>()); }},
        {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
    };
    // The driver's query and a real tap are checked together, so the two cannot disagree. The tap
    // after the loop shows that the undos left the button working.
    for (auto& c : cases) {
        c.apply();
        EXPECT_FALSE(ui.driver.IsInteractable(*node)) << c.what;
        ui.driver.Tap(*node);
        EXPECT_EQ(clicks, 0) << c.what;
        c.undo();
    }
    EXPECT_TRUE(ui.driver.IsInteractable(*node));
    ui.driver.Tap(*node);
    EXPECT_EQ(clicks, 1);
}

TEST(Toggles, GroupsKeepOneOnAndStreamTheirState) {
    UiFixture ui;
    Node* groupNode = Node::Create("tabs", ui.canvasNode);
    auto* group = groupNode->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::vector<bool>> seen(3);
    std::vector<Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        Node* n = UiFixture::MakeImage("toggle" + std::to_string(i), ui.canvasNode, {100.f + 200 * i, 100}, {150, 80});
        auto* t = n->AddComponent<Toggle>();
        // The first toggle is turned on without notifying and before it joins the group, so setup
        // adds nothing to the streams.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        subs.push_back(t->OnValueChangedAsObservable().Subscribe([&seen, i](const bool& v) { seen[i].push_back(v); }));
        toggles.push_back(t);
    }
    EXPECT_EQ(seen[0], (std::vector<bool>{true})); // the current state at once
    EXPECT_EQ(seen[1], (std::vector<bool>{false}));
    ui.driver.Tap(toggles[1]->GetNode());
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_FALSE(toggles[0]->IsOn());
    // Tapping the second toggle makes the group turn the first one off, and each of the two
    // streams reports one change after its starting state.
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false}));
    EXPECT_EQ(seen[1], (std::vector<bool>{false, true}));
    ui.driver.Tap(toggles[1]->GetNode()); // the last one on stays on
    EXPECT_TRUE(toggles[1]->IsOn());
    // The refused switch-off must not reach the stream either, so the size stays at two.
    EXPECT_EQ(seen[1].size(), 2u);
    // With this set the group may be left with no toggle on, so the same tap now succeeds.
    group->allowSwitchOff = true;
    ui.driver.Tap(toggles[1]->GetNode());
    EXPECT_FALSE(toggles[1]->IsOn());
    EXPECT_TRUE(group->ActiveToggles().empty());
    // The third toggle was neither tapped nor changed by the group, so its stream holds only the
    // starting state.
    EXPECT_TRUE(seen[2] == std::vector<bool>{false});
}

TEST(Sliders, FollowThePointer) {
    UiFixture ui;
    Node* node = UiFixture::MakeImage("slider", ui.canvasNode, {360, 640}, {400, 40});
    Node* fill = Node::Create("fill", node);
    // With a zero size delta the anchors alone set the fill's width, so the slider can show its
    // value by moving the right anchor.
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetSizeDelta({0, 0});
    auto* slider = node->AddComponent<Slider>();
    slider->fillRect = fill;
    std::vector<float> values;
    auto sub = slider->OnValueChangedAsObservable().Subscribe([&](const float& v) { values.push_back(v); });
    // The slider runs from x 160 to 560, so the value is (460 - 160) / 400 = 0.75.
    ui.driver.TapAt({460, 640}); // three quarters along
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.75f);
    // The pointer ends at 460 - 300 = 160, the slider's left edge, which is value 0.
    ui.driver.DragAt({460, 640}, {-300, 0}, 3); // drags past the start
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    slider->SetValue(2); // clamped
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    // Subscribers receive the clamped value, 1, and not the 2 that was asked for.
    EXPECT_EQ(values.back(), 1);
}

} // namespace
} // namespace Engine
