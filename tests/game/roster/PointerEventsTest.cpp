/*
 * Sends simulated taps and drags to one picture and checks what its listener and the throttled
 * click streams let through. SetUp builds the canvas, raycaster, event system and picture, so
 * input from driver takes the normal route through the event system instead of calling callbacks
 * directly. The listener tests mostly compare the ordered texts in events, while the stream tests
 * count passed clicks and move the fake time on with RunFor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "game/roster/EventListener.h"
#include "game/roster/StreamExtension.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "tests/framework/res/FrameworkFixture.h"

using Engine::Node;
using Engine::PointerEventData;
using Engine::Vector2;
using Star::EventListener;
using Star::StreamExtension;

namespace {

constexpr const char* kClick = "Common/Audio/click";

// A 720 x 1280 screen with one 200 x 200 picture in its middle, and the click sound.
class PointerEventsTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        // The file sits under the same key as kClick plus its extension. At 0.1 s it is shorter
        // than the pauses between the passed clicks below, so a count of playing sounds does not
        // include earlier ones.
        StarTest::WriteWav(AssetRoot() / "keyed/Common/Audio/click.wav", 0.1);
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::CanvasScaler>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        Node::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        element = Node::Create("star_tr", canvas);
        // With both anchors at the centre, the size delta below is the picture's full size and not
        // an offset from its parent's size.
        element->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        element->SetSizeDelta({200, 200});
        element->AddComponent<Engine::Image>();
        runtime.RunFrames(1);
    }

    // Records every callback of the element's listener as "<kind>@<element name>".
    EventListener* Recorded() {
        EventListener* listener = EventListener::Get(element);
        auto record = [this](const char* kind) {
            // The name comes from the node handed to the callback, so each text also proves that
            // the listener passed its own element.
            return [this, kind](PointerEventData&, Node* node) { events.push_back(std::string(kind) + "@" + node->Name()); };
        };
        listener->onClick = record("click");
        listener->onClickDown = record("down");
        listener->onClickUp = record("up");
        listener->onEnter = record("enter");
        listener->onDragBegin = record("drag-begin");
        listener->onDrag = [this](PointerEventData&, Node*) {
            // A run of drag callbacks is folded into one entry, so the expected list does not
            // depend on how many steps the driver splits a drag into.
            if (events.empty() || events.back() != "drag") events.push_back("drag");
        };
        listener->onDragEnd = record("drag-end");
        return listener;
    }

    Node* element = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(PointerEventsTest, ATapReachesTheListenersCallbacksWithTheElement) {
    EventListener* listener = Recorded();
    EXPECT_EQ(EventListener::Get(element), listener) << "one listener per element";
    EXPECT_EQ(EventListener::Get(nullptr), nullptr);

    driver.Tap(*element);
    EXPECT_EQ(events, (Events{"enter@star_tr", "down@star_tr", "up@star_tr", "click@star_tr"}));
}

TEST_F(PointerEventsTest, AClickThatEndsADragDoesNotReachOnClick) {
    EventListener* listener = Recorded();
    // The picture reaches 100 units from its centre to each side, so a drag of 60 is released
    // inside it. That makes the missing click the listener's doing and not a release elsewhere.
    driver.Drag(*element, {60, 0}); // ends over the element, where the event system still clicks
    EXPECT_EQ(events, (Events{"enter@star_tr", "down@star_tr", "drag-begin@star_tr", "drag", "up@star_tr",
                              "drag-end@star_tr"}));
    EXPECT_FALSE(listener->IsDragging());

    events.clear();
    driver.Tap(*element);
    EXPECT_EQ(events.back(), "click@star_tr") << "the next tap is a click again";
}

TEST_F(PointerEventsTest, ACallbackMayReplaceItselfWhileItRuns) {
    EventListener* listener = EventListener::Get(element);
    int first = 0, second = 0;
    listener->onClick = [&](PointerEventData&, Node*) {
        ++first;
        // Assigning here replaces the function that is still running, so the listener has to keep
        // the running one alive until it returns. The first tap raises only first, the next one
        // only second.
        listener->onClick = [&](PointerEventData&, Node*) { ++second; };
    };
    driver.Tap(*element);
    driver.Tap(*element);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(PointerEventsTest, ThrottledClickStreamsPassAClickOnlyAfterAQuietSpellAndPlayTheClickSound) {
    // Only this test plays the click, so only it starts the resource and audio managers.
    Start({"OFramework.Res.AAResManager", "OFramework.Audio.AudioManager"});
    auto* button = element->AddComponent<Engine::Button>();
    std::vector<int> passed;
    int tap = 0;
    // The subscriber runs inside Tap, before tap is raised, so passed collects the zero-based
    // indexes of the taps that got through.
    auto clicks = StreamExtension::OnClickAsObservableDelay(button, 0.5).Subscribe(
        [&](const Engine::Unit&) { passed.push_back(tap); });

    // Taps at about 0, 0.25, 0.5 and 1.25 s: the second falls inside the first's half second.
    for (double wait : {0.0, 0.25, 0.25, 0.75}) {
        runtime.RunFor(wait, 0.125);
        driver.Tap(*element);
        ++tap;
    }
    // The half second counts from the last click that passed. Tap 1 at 0.25 is dropped and does
    // not restart the wait; if it did, tap 2 at 0.5 would have only 0.25 s behind it and be
    // dropped too.
    EXPECT_EQ(passed, (std::vector<int>{0, 2, 3}));
    runtime.RunFrames(2);
    EXPECT_EQ(OFramework::Ossel::AudioMgr()->PlayingSoundsCount(kClick), 1) << "the last passed click sounds";

    // Long enough for the 0.1 s sound of the last click to end, so the count below starts from
    // zero.
    runtime.RunFor(0.5);
    auto silent = StreamExtension::OnClickAsObservableDelay(button, 0.5, false).Subscribe([](const Engine::Unit&) {});
    // The first stream plays the sound on the same button, so it has to be gone before the tap
    // that tests the silent one.
    clicks.Dispose();
    driver.Tap(*element);
    runtime.RunFrames(2);
    EXPECT_EQ(OFramework::Ossel::AudioMgr()->PlayingSoundsCount(kClick), 0) << "a silent stream plays nothing";
}

TEST_F(PointerEventsTest, AListenersClickStreamIsThrottledAndSkipsDrags) {
    EventListener* listener = EventListener::Get(element);
    int passed = 0;
    auto clicks = StreamExtension::OnClickAsObservableDelay(listener, 1, false).Subscribe(
        [&](const PointerEventData&) { ++passed; });
    // The drag passes nothing and does not start the one-second wait either, or the tap right
    // after it would be dropped.
    driver.Drag(*element, {60, 0});
    EXPECT_EQ(passed, 0);
    driver.Tap(*element);
    driver.Tap(*element);
    EXPECT_EQ(passed, 1);
    runtime.RunFor(1, 0.25);
    driver.Tap(*element);
    EXPECT_EQ(passed, 2);

    Engine::Object::Destroy(element);
    runtime.RunFrames(1);
    // The cast picks the listener version of the function. For a null listener the subscription
    // comes back already disposed.
    EXPECT_TRUE(StreamExtension::OnClickAsObservableDelay(static_cast<EventListener*>(nullptr), 1).Subscribe(
                    [](const PointerEventData&) {}).IsDisposed());
}
