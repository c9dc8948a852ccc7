/*
 * Loads scenes from a small JSON layout and checks which nodes survive, which scene is active and
 * which notices are sent. Loading and unloading return tasks that finish when the runtime runs
 * frames, so each test starts the work, runs frames and then looks at the result. Nodes that may
 * be destroyed on the way are watched through WeakRef, since a plain pointer to them would dangle.
 * LoadingPage covers the case where the code that asks for a scene is itself destroyed by the
 * switch.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneQuery.h"

namespace Engine {
namespace {

std::shared_ptr<const Json> SceneLayout() {
    return std::make_shared<const Json>(Json::parse(R"({"kind": "scene", "roots": [
        {"name": "Main Camera"}, {"name": "Canvas", "children": [{"name": "UIMain"}]}]})"));
}

// Records load and unload notices as text, in the order they arrive. The handlers capture this, so
// an instance must stay where it was built while it is subscribed.
struct Notices {
    std::vector<std::string> lines;
    Subscription loaded, unloaded;
    Notices() {
        loaded = SceneManager::SceneLoaded().Subscribe([this](const SceneLoadedEvent& e) {
            lines.push_back("loaded " + e.scene->Name() + (e.mode == LoadSceneMode::Single ? " single" : " additive"));
        });
        unloaded = SceneManager::SceneUnloaded().Subscribe(
            [this](const SceneUnloadedEvent& e) { lines.push_back("unloaded " + e.name); });
    }
};

TEST(Scenes, SingleLoadReplacesScenesButKeepsSurvivors) {
    FakeTimeRuntime runtime;
    Notices notices;
    Node* survivor = Node::Create("UIRoot");
    Node::Create("child", survivor);
    SceneManager::DontDestroyOnLoad(survivor->GetChild(0)); // moves the whole root
    // This root lies in the starting scene, "Untitled", and is not marked to survive, so the
    // Single load must destroy it.
    WeakRef<Node> loadingPage(Node::Create("UILoading"));

    auto task = SceneManager::ActivateSceneLayout(SceneLayout(), "Game", "Game/Game", LoadSceneMode::Single);
    EXPECT_FALSE(task.IsCompleted()); // never from inside the caller
    runtime.RunFrames(1);
    ASSERT_TRUE(task.IsCompleted());
    Scene* game = task.Result();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(&SceneManager::GetActiveScene(), game);
    EXPECT_EQ(game->Path(), "Game/Game");
    EXPECT_NE(game->FindRoot("Canvas")->Find("UIMain"), nullptr);
    EXPECT_FALSE(loadingPage.IsAlive());
    EXPECT_EQ(survivor->GetScene()->Name(), "DontDestroyOnLoad");
    // The old scene is reported gone before the new one is reported loaded.
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"unloaded Untitled", "loaded Game single"}));
}

TEST(Scenes, AdditiveLoadsKeepTheOthersAndUnloadRemoves) {
    FakeTimeRuntime runtime;
    Notices notices;
    WeakRef<Node> first(Node::Create("first"));
    auto task = SceneManager::ActivateSceneLayout(SceneLayout(), "Extra", "Extra", LoadSceneMode::Additive);
    runtime.RunFrames(1);
    Scene* extra = task.Result();
    EXPECT_TRUE(first.IsAlive());
    // An additive load does not change the active scene; the new one is reached through the task's
    // result.
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Untitled");
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    WeakRef<Node> canvas(extra->FindRoot("Canvas"));
    auto unload = SceneManager::UnloadSceneAsync(extra);
    runtime.RunFrames(1);
    EXPECT_TRUE(unload.IsCompleted());
    EXPECT_FALSE(canvas.IsAlive());
    EXPECT_EQ(SceneManager::GetSceneByName("Extra"), nullptr);
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"loaded Extra additive", "unloaded Extra"}));
}

// The loading page activates the next scene, which unloads the page's own scene.
class LoadingPage : public Component {
public:
    std::vector<std::string>* trace = nullptr;
    // Static, with the page passed in as a pointer that is valid only while the page lives. The
    // page dies while this is suspended at the await, so nothing after it may touch self.
    static Task<void> SwitchScene(LoadingPage* self) {
        Scene* scene = co_await SceneManager::ActivateSceneLayout(SceneLayout(), "Game", "Game/Game", LoadSceneMode::Single);
        self->trace->push_back(scene ? "after activation" : "no scene"); // must never run: the page is gone
    }

protected:
    // The token ties the task to the page: destroying the page ends the task instead of resuming
    // it.
    void Start() override { SwitchScene(this).Forget(GetCancellationTokenOnDestroy()); }
};

TEST(Scenes, APageThatActivatesTheNextSceneEndsCleanly) {
    // Declared before the runtime, so it is still there when the engine shuts down and destroys
    // what is left.
    std::vector<std::string> trace;
    FakeTimeRuntime runtime;
    Node::Create("UILoading")->AddComponent<LoadingPage>()->trace = &trace;
    runtime.RunFrames(3);
    EXPECT_TRUE(trace.empty());
    EXPECT_NE(SceneManager::GetSceneByPath("Game/Game"), nullptr);
}

// Has no behaviour of its own, so the searches below find just the instances placed by the test.
class Marker : public Component {};

TEST(Scenes, FindComponentsAcrossLoadedScenes) {
    FakeTimeRuntime runtime;
    Node* a = Node::Create("a");
    Node* hidden = Node::Create("hidden", a);
    hidden->SetActive(false);
    auto* inactive = hidden->AddComponent<Marker>();
    // The one Marker so far sits on an inactive node, which the search skips unless true is
    // passed.
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Marker>(true), inactive);
    Node* survivor = Node::Create("survivor");
    auto* kept = survivor->AddComponent<Marker>();
    SceneManager::DontDestroyOnLoad(survivor);
    auto* other = Node::Create("b", SceneManager::CreateScene("Extra"))->AddComponent<Marker>();
    // The comparison is order-sensitive: the survivor's component comes before the one in the
    // scene created later. The inactive one is left out here and makes up the third below.
    EXPECT_EQ(FindObjectsOfType<Marker>(), (std::vector<Marker*>{kept, other}));
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 3u);
}

} // namespace
} // namespace Engine
