#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"

namespace Engine {
namespace {

// Writes every lifecycle callback it gets into a shared list.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>* events, std::string tag) : events_(events), tag_(std::move(tag)) {
        WantUpdate();
        WantLateUpdate();
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { events_->push_back(tag_ + "." + what); }
    std::vector<std::string>* events_;
    std::string tag_;
};

using Events = std::vector<std::string>;

TEST(Lifecycle, RunsCallbacksInEngineOrder) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* node = Node::Create("n");
    node->AddComponent<Recorder>(&events, "a");
    EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable"}));
    events.clear();
    runtime.RunFrames(2);
    EXPECT_EQ(events, (Events{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    events.clear();
    node->SetActive(false);
    runtime.RunFrames(1);
    node->SetActive(true);
    EXPECT_EQ(events, (Events{"a.OnDisable", "a.OnEnable"})); // no second Awake or Start
}

TEST(Lifecycle, InactiveNodesWaitForActivation) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* parent = Node::Create("parent");
    parent->SetActive(false);
    Node* child = Node::Create("child", parent);
    child->AddComponent<Recorder>(&events, "c");
    runtime.RunFrames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"c.Awake", "c.OnEnable"}));
    runtime.RunFrames(1);
    EXPECT_EQ(events.at(2), "c.Start");
}

TEST(Lifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* node = Node::Create("n");
    node->SetActive(false);
    auto* recorder = node->AddComponent<Recorder>(&events, "r");
    recorder->SetEnabled(false);
    node->SetActive(true);
    runtime.RunFrames(1);
    EXPECT_EQ(events, (Events{"r.Awake"}));
    recorder->SetEnabled(true);
    runtime.RunFrames(1);
    EXPECT_EQ(events, (Events{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrame) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child", parent);
    child->AddComponent<Recorder>(&events, "child");
    parent->AddComponent<Recorder>(&events, "parent");
    runtime.RunFrames(1);
    events.clear();
    WeakRef<Node> weakChild(child);
    Object::Destroy(parent);
    Object::Destroy(parent); // twice is harmless
    EXPECT_TRUE(weakChild.IsAlive());
    EXPECT_EQ(SceneGraph::Current().PendingDestroyCount(), 1u);
    runtime.RunFrames(1);
    EXPECT_FALSE(weakChild.IsAlive());
    // The frame still updates them; the end of the frame disables, then destroys.
    EXPECT_EQ(events, (Events{"child.Update", "parent.Update", "child.LateUpdate", "parent.LateUpdate",
                              "parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
    EXPECT_EQ(SceneGraph::Current().ActiveScene().RootCount(), 0);
}

TEST(Lifecycle, DestroyingAComponentLeavesTheNode) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* node = Node::Create("n");
    auto* recorder = node->AddComponent<Recorder>(&events, "r");
    WeakRef<Component> weak(recorder);
    Object::Destroy(recorder);
    runtime.RunFrames(1);
    EXPECT_FALSE(weak.IsAlive());
    EXPECT_EQ(node->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(events.back(), "r.OnDestroy");
}

// A component that destroys another one (and itself) from its callbacks.
class Destroyer : public Component {
public:
    Node* victim = nullptr;
    Destroyer() { WantUpdate(); }

protected:
    void Update() override {
        Object::DestroyImmediate(victim);
        Object::Destroy(&GetNode());
    }
};

TEST(Lifecycle, CallbacksMayDestroyWhatTheLoopIsWalking) {
    Events events; // outlives the engine, whose end destroys the recorders
    FakeTimeRuntime runtime;
    Node* a = Node::Create("a");
    auto* destroyer = a->AddComponent<Destroyer>();
    Node* b = Node::Create("b");
    b->AddComponent<Recorder>(&events, "b");
    destroyer->victim = b;
    runtime.RunFrames(3);
    EXPECT_EQ(SceneGraph::Current().ActiveScene().RootCount(), 0);
    // Updates run in the order components were enabled: a's Update destroyed b before b's.
    EXPECT_EQ(events, (Events{"b.Awake", "b.OnEnable", "b.Start", "b.OnDisable", "b.OnDestroy"}));
}

// A component that, as it goes, builds a child of its node with a recorder on it.
class BuildsOnDestroy : public Component {
public:
    Events* events = nullptr;

protected:
    void OnDestroy() override { Node::Create("late", &GetNode())->AddComponent<Recorder>(events, "late"); }
};

TEST(Lifecycle, WhatDestroyCallbacksBuildUnderTheDyingNodeIsDestroyedToo) {
    Events events;
    FakeTimeRuntime runtime;
    Node* page = Node::Create("page");
    page->AddComponent<BuildsOnDestroy>()->events = &events;
    runtime.RunFrames(1);
    Object::Destroy(page);
    runtime.RunFrames(1);
    // It woke up as it was made, so it is also told that it goes.
    EXPECT_EQ(events, (Events{"late.Awake", "late.OnEnable", "late.OnDisable", "late.OnDestroy"}));
    EXPECT_EQ(SceneGraph::Current().ActiveScene().RootCount(), 0);
}

class Thrower : public Component {
protected:
    void Awake() override { throw std::runtime_error("broken"); }
};

TEST(Lifecycle, AThrowingCallbackIsLoggedAndTheRestGoesOn) {
    Events events;
    FakeTimeRuntime runtime;
    LogCapture log(true);
    Node* node = Node::Create("n");
    node->AddComponent<Thrower>();
    node->AddComponent<Recorder>(&events, "r");
    runtime.RunFrames(1);
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "Awake: broken"));
    EXPECT_EQ(events.at(2), "r.Start");
}

// ---- Owner binding: nothing runs against a destroyed node ---------------------------------

// A page whose coroutine touches its own members after awaiting.
class WaitingPage : public Component {
public:
    std::vector<std::string>* trace = nullptr;
    int counter = 0;

    static Task<void> Run(WaitingPage* self) {
        self->trace->push_back("waiting");
        co_await Delay(2.0);
        self->counter++; // a use after free under ASan if it ever ran
        self->trace->push_back("resumed");
    }

protected:
    void Start() override { Run(this).Forget(GetCancellationTokenOnDestroy()); }
};

TEST(OwnerBinding, DestroyingAPageMidAwaitEndsItsTask) {
    std::vector<std::string> trace;
    FakeTimeRuntime runtime;
    Node* node = Node::Create("page");
    node->AddComponent<WaitingPage>()->trace = &trace;
    runtime.RunFor(1.0);
    Object::Destroy(node);
    runtime.RunFor(3.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"waiting"}));
}

TEST(OwnerBinding, DestroyingANodeEndsItsBindingsAndItsComponentsBindings) {
    Events events;
    FakeTimeRuntime runtime;
    ObservableValue<int> money(1);
    std::vector<int> seenByNode, seenByComponent;
    Node* parent = Node::Create("page");
    Node* label = Node::Create("label", parent);
    auto* component = label->AddComponent<Recorder>(&events, "x");
    money.Subscribe([&](const int& v) { seenByNode.push_back(v); }).AddTo(parent->GetCancellationTokenOnDestroy());
    money.Subscribe([&](const int& v) { seenByComponent.push_back(v); }).AddTo(component->GetCancellationTokenOnDestroy());
    money = 2;
    Object::Destroy(parent);
    runtime.RunFrames(1);
    money = 3;
    EXPECT_EQ(seenByNode, (std::vector<int>{1, 2}));
    EXPECT_EQ(seenByComponent, (std::vector<int>{1, 2}));
}

TEST(OwnerBinding, TheEngineEndingDestroysEverything) {
    Events events;
    {
        FakeTimeRuntime runtime;
        Node* node = Node::Create("n");
        node->AddComponent<Recorder>(&events, "r");
        runtime.RunFrames(1);
    }
    EXPECT_EQ(events.back(), "r.OnDestroy");
}

TEST(WeakRefs, ReadNullOnceTheObjectIsGone) {
    FakeTimeRuntime runtime;
    Node* node = Node::Create("n");
    WeakRef<Node> weak(node);
    WeakRef<Node> empty;
    EXPECT_TRUE(weak);
    EXPECT_FALSE(empty);
    EXPECT_EQ(weak.Get(), node);
    Object::DestroyImmediate(node);
    EXPECT_FALSE(weak);
    EXPECT_EQ(weak.Get(), nullptr);
}

} // namespace
} // namespace Engine
