/*
 * Checks the star lookups, time conversion and picture loading of ToolsExts and the asset cache
 * behind KeptAssets. The star tests read the game tables through a launched player, the sprite
 * tests load small atlases written by the test itself, and the last test loads the shipped
 * pictures for every row of the star table. Loading is asynchronous: a test asks for a picture,
 * advances the fake runtime, then reads the sprite the Image holds or the result of the load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/res/AAResManager.h"
#include "game/roster/KeptAssets.h"
#include "game/roster/ToolsExts.h"
#include "platform/assets/Asset.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "tests/framework/res/FrameworkFixture.h"
#include "tests/game/data/PlayerFixture.h"

using Star::ToolsExts;
using Star::Data::Pet;

namespace {

// Launching in the constructor means that Info() and the tables are ready from the first line of a
// test body.
class ToolsExtsStarsTest : public StarTest::PlayerTest {
protected:
    ToolsExtsStarsTest() {
        UseGameTables();
        Launch();
    }
};

// Two keyed atlases of star pictures.
class ToolsExtsSpriteTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    // Half.png is 64 by 32, so its two 32 by 32 sprites lie side by side at x 0 and x 32. An atlas
    // written under keyed/Pets/Half is asked for by the key Pets/Half.
    void SetUp() override {
        Write("keyed/Pets/Half.png", StarTest::Png(64, 32));
        Write("keyed/Pets/Half.atlas.json",
              R"({"texture": "Half.png", "sprites": [{"name": "pet_half_10", "rect": [0, 0, 32, 32]},
                                                      {"name": "pet_half_11", "rect": [32, 0, 32, 32]}]})");
        Write("keyed/Pets/Whole.png", StarTest::Png(32, 32));
        Write("keyed/Pets/Whole.atlas.json",
              R"({"texture": "Whole.png", "sprites": [{"name": "pet_whole_10", "rect": [0, 0, 32, 32]}]})");
        Write("keyed/Pets/Group.png", StarTest::Png(32, 32));
        Write("keyed/Pets/Group.atlas.json",
              R"({"texture": "Group.png", "sprites": [{"name": "pet_group_1", "rect": [0, 0, 32, 32]}]})");
        Start({"OFramework.Res.AAResManager"});
        image = Engine::Node::Create("star_img")->AddComponent<Engine::Image>();
    }
    // Answers a readable word instead of dereferencing a null sprite, so a cleared picture can be
    // compared like a named one.
    std::string Shown() const { return image->GetSprite() ? image->GetSprite()->name : std::string("(none)"); }

    Engine::Image* image = nullptr;
};

} // namespace

TEST_F(ToolsExtsStarsTest, StarsAreLookedUpInTheTableAndAmongTheUnlockedLevels) {
    auto pet = std::make_shared<Pet>(10, 1, 0, 5, 1, 0);
    Info().AddPet(pet);
    auto row = ToolsExts::OriginAttr(*pet);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->halfResName(), "pet_half_10");
    EXPECT_EQ(ToolsExts::PetName(*pet), "陈小北");
    // The dictionary is keyed by level, the lookup goes by star id: star 10 was added at level 1,
    // so both must reach the same object.
    EXPECT_EQ(ToolsExts::FindPetFormUnlockById(10).get(), Info().UnlockPetsDic().Find(1)->get());
    EXPECT_EQ(ToolsExts::FindPetFormUnlockById(11), nullptr);

    // A star without a table row gives an empty name and a logged error.
    Pet unknown(4242, 1, 0, 1, 1, 0);
    EXPECT_EQ(ToolsExts::PetName(unknown), "");
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "OriginalAttribute has no row 4242"));

    // A null pointer yields id 0 and is not skipped, so each id stays at the index of its star.
    std::vector<std::shared_ptr<Pet>> pointers = {pet, nullptr, std::make_shared<Pet>(unknown)};
    EXPECT_EQ(ToolsExts::Ids(pointers), (std::vector<std::int32_t>{10, 0, 4242}));
    EXPECT_EQ(ToolsExts::Ids(std::vector<Pet>{unknown, *pet}), (std::vector<std::int32_t>{4242, 10}));
}

TEST(ToolsExtsTime, ATimeStampReadsAsTheLocalDateTimeOfThatInstant) {
    // The stamp counts milliseconds: the 1500 added below shows up as 01.500 seconds. With local
    // time eight hours ahead, 09:00 UTC reads as 17:00.
    Engine::FakeTimeRuntime runtime(StarTest::kMarch10Morning, 8 * 3600);
    auto local = ToolsExts::Timestamp2DateTime(static_cast<double>(StarTest::kMarch10Morning) + 1500);
    EXPECT_EQ(local.Kind(), Engine::DateTimeKind::Local);
    EXPECT_EQ(local.ToString("yyyy-MM-dd HH:mm:ss.fff"), "2026-03-10 17:00:01.500");
}

TEST_F(ToolsExtsSpriteTest, APictureShowsTheLastSpriteAskedForWhateverLoadEndsFirst) {
    // A recycled row asked for two pictures in a row: the first one's load ends first.
    ToolsExts::LoadSprite(image, "Pets/Whole", "pet_whole_10");
    // This second ask comes before any frame runs, so both loads are pending for the same image
    // and only the later one may set its sprite.
    ToolsExts::LoadSprite(image, "Pets/Half", "pet_half_11");
    runtime.RunFor(0.5);
    EXPECT_EQ(Shown(), "pet_half_11");

    // The first picture's atlas still loads when the second, already loaded, shows at once.
    ToolsExts::LoadSprite(image, "Pets/Group", "pet_group_1");
    ToolsExts::LoadSprite(image, "Pets/Half", "pet_half_10");
    // No frame has run since the ask: a sprite of an already loaded atlas is set within the call
    // itself.
    EXPECT_EQ(Shown(), "pet_half_10");
    runtime.RunFor(0.5);
    // By now the Group atlas has had time to load, and its late end must not replace the newer
    // picture.
    EXPECT_EQ(Shown(), "pet_half_10");

    // The atlas is there but the sprite is not. The image is cleared, so it does not go on showing
    // pet_half_10.
    ToolsExts::LoadSprite(image, "Pets/Half", "pet_half_99");
    runtime.RunFor(0.1);
    EXPECT_EQ(Shown(), "(none)");
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "Sprite atlas Pets/Half has no sprite pet_half_99"));

    ToolsExts::LoadSprite(image, "Pets/Missing", "x");
    // The image goes while a load for it is pending. This step and the null image below have no
    // expectation of their own: they pass if nothing crashes.
    Engine::Object::Destroy(&image->GetNode());
    runtime.RunFor(0.5); // the load ends with the picture
    ToolsExts::LoadSprite(nullptr, "Pets/Half", "pet_half_10");
}

TEST_F(ToolsExtsSpriteTest, AKeptAssetLoadsOnceForEveryAskAndANoShowIsAskedForAgain) {
    auto first = Star::KeptAssets::Load("Pets/Whole");
    // Asked for before any frame runs, so this request arrives while the first load is still under
    // way and has to share it.
    auto second = Star::KeptAssets::Load("Pets/Whole");
    runtime.RunFor(0.5);
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    const auto whole = first.Result();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(second.Result(), whole);
    auto later = Star::KeptAssets::Load("Pets/Whole");
    runtime.RunFor(0.1);
    ASSERT_TRUE(later.IsCompleted());
    EXPECT_EQ(later.Result(), whole);
    // The interface answered by ResMgr() is cast to the concrete manager to reach its handler
    // tree, which tells how many handles the atlas has.
    auto* manager = dynamic_cast<OFramework::Res::AAResManager*>(OFramework::Ossel::ResMgr());
    ASSERT_NE(manager, nullptr);
    // Three asks, two during the load and one after it, left a single handle.
    EXPECT_EQ(manager->RootHandler("Pets")->Child("Whole")->HandleCount(), 1u);

    // The files of this key do not exist yet. The load completes with null, and that failure must
    // not be kept: once the files are written, the same key has to load.
    auto missing = Star::KeptAssets::Load("Pets/Late");
    runtime.RunFor(0.5);
    ASSERT_TRUE(missing.IsCompleted());
    EXPECT_EQ(missing.Result(), nullptr);
    Write("keyed/Pets/Late.png", StarTest::Png(32, 32));
    Write("keyed/Pets/Late.atlas.json", R"({"texture": "Late.png", "sprites": [{"name": "late", "rect": [0, 0, 32, 32]}]})");
    auto again = Star::KeptAssets::Load("Pets/Late");
    runtime.RunFor(0.5);
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_NE(again.Result(), nullptr);
}

// The game's own star table and pictures.
class ToolsExtsShippedArtTest : public testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        // The root is set before the managers start, so the table and the atlases both come from
        // the source tree's assets folder.
        Engine::AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets");
        Start({"OFramework.Res.AAResManager", "OFramework.Cfg.CfgManager"});
    }
};

TEST_F(ToolsExtsShippedArtTest, EveryStarsHalfPictureLoadsFromItsTableRow) {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::OriginalAttribute>();
    ASSERT_NE(table, nullptr);
    std::vector<std::pair<const Game::Cfg::OriginalAttributeEntry*, Engine::Image*>> shown;
    for (const auto& row : table->EntryList()) {
        // Every row gets its own image, and all loads are started before the first frame runs.
        // That makes the handle count at the end meaningful: many simultaneous asks share one
        // atlas.
        auto* image = Engine::Node::Create(row->halfResName())->AddComponent<Engine::Image>();
        ToolsExts::LoadStarHalfImg(image, *row);
        shown.emplace_back(row.get(), image);
    }
    runtime.RunFor(0.5);
    for (const auto& [row, image] : shown) {
        ASSERT_NE(image->GetSprite(), nullptr) << row->petName();
        EXPECT_EQ(image->GetSprite()->name, row->halfResName());
    }
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0u);

    auto* manager = dynamic_cast<OFramework::Res::AAResManager*>(OFramework::Ossel::ResMgr());
    ASSERT_NE(manager, nullptr);
    const auto* pets = manager->RootHandler("Pets");
    ASSERT_NE(pets, nullptr);
    ASSERT_NE(pets->Child("Half"), nullptr);
    EXPECT_EQ(pets->Child("Half")->HandleCount(), 1u) << "one load of the atlas for all the stars";
}
