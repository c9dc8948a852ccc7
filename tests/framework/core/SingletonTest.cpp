/*
 * Checks the life of the two singleton kinds. A scene singleton takes a component already in the
 * scenes or makes its own object, keeps it across scene changes and answers null once it is
 * destroyed. A plain singleton has no scene object and ends with the engine. Each runtime is a
 * fresh engine, so tests that look at an ending open a second one.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/FrameworkScope.h"
#include "framework/core/PlainSingleton.h"
#include "framework/core/SceneSingleton.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneQuery.h"
#include "platform/scene/SceneGraph.h"

using namespace OFramework;

namespace {

class Hub : public SceneSingleton<Hub> {
public:
    static constexpr std::string_view kFullTypeName = "Tests.Hub";
    // Static, so the count can be read after the object is gone; it carries over between tests and
    // must be reset.
    static inline int destroyed = 0;

protected:
    void OnSingletonDestory() override { ++destroyed; }
};

// Asks for itself while it wakes, as a manager that registers itself does.
class SelfAsking : public SceneSingleton<SelfAsking> {
public:
    static constexpr std::string_view kFullTypeName = "Tests.SelfAsking";
    // Holds what Instance answered in the middle of Awake, when the object is still being made.
    SelfAsking* seenInAwake = nullptr;
    int awakes = 0;

protected:
    void Awake() override {
        ++awakes;
        seenInAwake = Instance();
    }
};

class Registry : public PlainSingleton<Registry> {
public:
    int calls = 0;
};

} // namespace

TEST(SceneSingleton, MakesItsObjectOnFirstUseAndKeepsItAcrossScenes) {
    Engine::FakeTimeRuntime rt;
    Hub* hub = Hub::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(hub->GetNode().Name(), "(singleton) Tests.Hub");
    EXPECT_TRUE(Engine::SceneGraph::Current().IsDontDestroyOnLoad(*hub->GetNode().GetScene()));
}

TEST(SceneSingleton, TakesAnExistingComponentFromTheLoadedScenes) {
    Engine::FakeTimeRuntime rt;
    auto* root = Engine::Node::Create("UIRoot");
    // The component sits on a child, so keeping it across scenes means moving the whole tree from
    // its root.
    auto* holder = Engine::Node::Create("GameUtil", root);
    auto* existing = holder->AddComponent<Hub>();
    EXPECT_EQ(Hub::Instance(), existing);
    EXPECT_TRUE(Engine::SceneGraph::Current().IsDontDestroyOnLoad(*root->GetScene()));
}

TEST(SceneSingleton, AnAwakeThatAsksForTheInstanceGetsTheOneBeingMade) {
    Engine::FakeTimeRuntime rt;
    SelfAsking* made = SelfAsking::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seenInAwake, made);
    // One awake and one object found: asking again during creation did not start a second
    // creation.
    EXPECT_EQ(made->awakes, 1);
    EXPECT_TRUE(made->IsActiveAndEnabled());
    EXPECT_EQ(Engine::FindObjectsOfType<SelfAsking>().size(), 1u);
    EXPECT_EQ(SelfAsking::Instance(), made);
}

TEST(SceneSingleton, AnswersNullOnceItsObjectIsDestroyed) {
    Hub::destroyed = 0;
    {
        Engine::FakeTimeRuntime rt;
        Engine::Object::Destroy(&Hub::Instance()->GetNode());
        // Destruction takes effect with the next frame, not inside the Destroy call.
        rt.RunFrames(1);
        EXPECT_EQ(Hub::destroyed, 1);
        EXPECT_TRUE(Hub::applicationIsQuitting());
        // A destroyed singleton is not made anew within the same engine.
        EXPECT_EQ(Hub::Instance(), nullptr);
    }
    Engine::FakeTimeRuntime next; // a new engine starts afresh
    EXPECT_FALSE(Hub::applicationIsQuitting());
    EXPECT_NE(Hub::Instance(), nullptr);
}

TEST(PlainSingleton, IsMadeOnceAndEndsWithTheEngine) {
    {
        Engine::FakeTimeRuntime rt;
        FrameworkScope::Current();
        Registry::Instance()->calls = 3;
        EXPECT_EQ(Registry::Instance()->calls, 3);
    }
    Engine::FakeTimeRuntime next;
    FrameworkScope::Current();
    // Zero and not 3, so this is a new object.
    EXPECT_EQ(Registry::Instance()->calls, 0);
}
