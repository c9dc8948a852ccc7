/*
 * Checks how the resource manager counts loads in a tree with a node for each path segment, and
 * how a release walks that tree. The fixture writes small assets into a temporary root and then
 * starts the manager on a headless engine. Loads and releases go through the Ossel facade, while
 * the tests read the outcome from two sides: the manager's handler nodes and the asset database's
 * reference counts. The two have to agree once a load or release has taken effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/res/AAResManager.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "tests/framework/res/FrameworkFixture.h"

using namespace OFramework;
using OFramework::Res::AAResHandler;
using OFramework::Res::AAResManager;

namespace {

class AAResManagerTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    // The files are written before Start, so they are in place before the manager exists and
    // before anything can load them.
    void SetUp() override {
        for (const char* key : {"UI/Popup/A", "UI/Popup/B", "UI/Other"}) Write(std::string("keyed/") + key + ".json", "{}");
        Write("keyed/Scenes/Extra.json", R"({"kind": "scene", "roots": [{"name": "ExtraRoot"}]})");
        Write("resources/Data/one.json", R"({"n": 1})");
        Write("resources/Data/Deep/two.txt", "two");
        // The picture and the JSON below share the stem "icon", so both answer to the path
        // "Pic/icon" and only the requested type tells them apart.
        Write("resources/Pic/icon.png", StarTest::Png(4, 2));
        Write("resources/Pic/icon.json", "{}");
        Start({"OFramework.Res.AAResManager"});
        manager = static_cast<AAResManager*>(Ossel::ResMgr());
    }

    // Loads a key once and runs frames until the load is done.
    void Load(const std::string& key) {
        auto load = Ossel::LoadAsync(key);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run after a load that never ended.
        ASSERT_TRUE(Finish(load));
    }
    int References(const std::string& key) { return Engine::AssetDatabase::Current().ReferenceCount(key); }
    // Walks from the root handler down one child per segment: {"UI", "Popup", "A"} asks for the
    // root "UI", then its child "Popup", then "A". The result is null as soon as a segment has no
    // node. The list must not be empty, because its first element is read unconditionally.
    const AAResHandler* Node(std::initializer_list<std::string_view> path) {
        const AAResHandler* node = manager->RootHandler(std::string(*path.begin()));
        for (auto it = path.begin() + 1; node && it != path.end(); ++it) node = node->Child(*it);
        return node;
    }

    AAResManager* manager = nullptr;
};

} // namespace

// Two loads of one key share a node that holds two handles, so the counts go 2, 1, 0. At 0 the
// node "A" goes, and so does "Popup", which has nothing left beneath it; the root "UI" stays but
// is inactive.
TEST_F(AAResManagerTest, OneReleaseUndoesOneLoadAndPrunesTheEmptyNodesButNotTheRoot) {
    Load("UI/Popup/A");
    Load("UI/Popup/A");
    ASSERT_NE(Node({"UI", "Popup", "A"}), nullptr);
    EXPECT_EQ(Node({"UI", "Popup", "A"})->HandleCount(), 2u);
    EXPECT_EQ(References("UI/Popup/A"), 2);

    Ossel::Release(std::string("UI/Popup/A"));
    EXPECT_EQ(Node({"UI", "Popup", "A"})->HandleCount(), 1u);
    EXPECT_EQ(References("UI/Popup/A"), 1);

    Ossel::Release(std::string("UI/Popup/A"));
    EXPECT_EQ(References("UI/Popup/A"), 0);
    EXPECT_EQ(Node({"UI", "Popup"}), nullptr);
    ASSERT_NE(Node({"UI"}), nullptr);
    EXPECT_FALSE(Node({"UI"})->IsActive());
}

TEST_F(AAResManagerTest, ReleasingAFolderFreesEverythingLoadedBeneathIt) {
    Load("UI/Popup/A");
    Load("UI/Popup/B");
    Load("UI/Popup/B");
    Load("UI/Other");

    // One release of the inner node drops one reference of A and both of B, whatever their counts.
    // "UI/Other" hangs on a sibling branch and keeps its reference.
    Ossel::Release(std::string("UI/Popup"));
    EXPECT_EQ(References("UI/Popup/A"), 0);
    EXPECT_EQ(References("UI/Popup/B"), 0);
    EXPECT_EQ(Node({"UI", "Popup"}), nullptr);
    EXPECT_EQ(References("UI/Other"), 1);
}

TEST_F(AAResManagerTest, ReleasesThatNameNoLoadOrNoPathFreeNothing) {
    Load("UI/Popup/A");
    struct Case {
        const char* what;
        Argument obj;
        bool logsError;
    } cases[] = {
        {"an asset instead of a path", Argument(Ossel::LoadSync("Data/one")), true},
        {"a number", Argument(3), true},
        {"a path never loaded", Argument(std::string("UI/Popup/C")), false},
        {"another root", Argument(std::string("Elsewhere/A")), false},
    };
    for (auto& c : cases) {
        // Cleared for each case, so an error logged by an earlier case cannot satisfy or spoil the
        // check of a later one.
        log.Clear();
        Ossel::Release(c.obj);
        EXPECT_EQ(References("UI/Popup/A"), 1) << c.what;
        EXPECT_EQ(log.Contains(Engine::LogType::Error, AAResManager::kNotStringError), c.logsError) << c.what;
    }
}

TEST_F(AAResManagerTest, AReleaseBeforeTheLoadEndsUndoesItWhenItDoes) {
    auto load = Ossel::LoadAsync("UI/Popup/A");
    // No frame has run since the load began, so there is no finished handle to free yet. The
    // release has to be kept until the load ends and then cancel its reference.
    Ossel::Release(std::string("UI/Popup/A"));
    ASSERT_TRUE(Finish(load));
    EXPECT_NE(load.Result(), nullptr); // the caller still gets what it asked for
    EXPECT_EQ(References("UI/Popup/A"), 0);
}

TEST_F(AAResManagerTest, AsyncLoadsCallBackAndYieldEachPathsAssetAtItsIndex) {
    std::vector<std::string> called;
    auto one = Ossel::LoadAsync("UI/Other", [&](const Ossel::AssetPtr& asset) { called.push_back(asset->Path()); });
    // A path that fails keeps its slot as null instead of shortening the list, so the callback
    // sees 3 assets and index 2 still belongs to the third path.
    auto all = Ossel::LoadAllAsync({"UI/Popup/A", "UI/Missing", "UI/Popup/B"},
                                   [&](const std::vector<Ossel::AssetPtr>& assets) { called.push_back(std::to_string(assets.size())); });
    ASSERT_TRUE(Finish(one));
    ASSERT_TRUE(Finish(all));
    EXPECT_EQ(called, (std::vector<std::string>{"UI/Other", "3"}));
    auto assets = all.Result();
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0]->Path(), "UI/Popup/A");
    EXPECT_EQ(assets[1], nullptr);
    EXPECT_EQ(assets[2]->Path(), "UI/Popup/B");
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "UI/Missing"));

    auto typed = Ossel::LoadAsync<Engine::LayoutAsset>("UI/Other");
    ASSERT_TRUE(Finish(typed));
    EXPECT_EQ(typed.Result(), nullptr); // "{}" is data, not a layout
}

TEST_F(AAResManagerTest, SyncLoadsReadBuiltInResourcesByPathAndType) {
    EXPECT_NE(Ossel::LoadSync<Engine::TextAsset>("Data/one"), nullptr);
    EXPECT_EQ(Ossel::LoadSync("Data/none"), nullptr);
    // Two files share the name: a plain load takes the data, a typed one the picture.
    EXPECT_NE(std::dynamic_pointer_cast<Engine::TextAsset>(Ossel::LoadSync("Pic/icon")), nullptr);
    auto picture = Ossel::LoadSync<Engine::TextureAsset>("Pic/icon");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 4);

    // The folder is read recursively: "Data/one" and "Data/Deep/two" make 2.
    EXPECT_EQ(Ossel::LoadAllSync("Data").size(), 2u);
    EXPECT_EQ(Ossel::LoadAllSync<Engine::TextureAsset>("Pic").size(), 1u);
    EXPECT_EQ(manager->RootHandler("Data"), nullptr); // synchronous loads need no release
}

TEST_F(AAResManagerTest, ASceneLoadIsRememberedAndItsReleaseUnloadsTheScene) {
    auto load = Ossel::LoadSceneAsync("Scenes/Extra", Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(Finish(load));
    ASSERT_NE(Engine::SceneManager::GetSceneByPath("Scenes/Extra"), nullptr);
    ASSERT_NE(Node({"Scenes", "Extra"}), nullptr);

    // The release names the root, not the scene, and reaches "Extra" beneath it. The unload takes
    // frames to finish, hence the two that follow.
    Ossel::Release(std::string("Scenes"));
    runtime.RunFrames(2);
    EXPECT_EQ(Engine::SceneManager::GetSceneByPath("Scenes/Extra"), nullptr);
}
