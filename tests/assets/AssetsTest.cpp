// The generated art and sound, loaded through the asset database by the names the screens use
// (docs/art.md): every star's skeleton with its "idle" and its sprites, the star pictures of
// the star table, the UI atlases, the glow layout and the clips; and stars drawn offscreen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimAssets.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"
#include "platform/sdl/MixerAudioOutput.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Shell.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {

// A row of the star table cut down to the fields these tests use: level and sex give the
// skeleton's key, and each atlas and sprite pair names one picture of the star.
struct StarRow {
    int id, level, sex;
    std::string halfAtlas, halfSprite, wholeAtlas, wholeSprite;
};

// The star table as the game ships it.
std::vector<StarRow> StarTable() {
    // A file that cannot be opened gives the parser no text, and `parse` then throws, as `at` does
    // for a missing key. A broken table so fails the calling test with an exception instead of
    // coming back as an empty list.
    std::ifstream in(StarTest::SourceDir() / "assets/resources/Ossel/Cfgs/OriginalAttribute.json");
    auto table = nlohmann::json::parse(in);
    std::vector<StarRow> rows;
    for (const auto& r : table.at("_entryList"))
        rows.push_back({r.at("_id"), r.at("_level"), r.at("_sex"), r.at("_halfAtlasName"), r.at("_halfResName"),
                        r.at("_wholeAtlasName"), r.at("_wholeResName")});
    return rows;
}

// The board's rule: "Spin/{female|male}/{level}/{w|n}{level}_SkeletonData".
std::string StarPath(int level, int sex) {
    // Level 15 with sex 1 gives "Spin/female/15/w15_SkeletonData", and level 1 with sex 0 gives
    // "Spin/male/1/n1_SkeletonData". A sex other than 1 takes the male path.
    const bool female = sex == 1;
    return std::string("Spin/") + (female ? "female/" : "male/") + std::to_string(level) + "/" + (female ? "w" : "n") +
           std::to_string(level) + "_SkeletonData";
}

// Points the asset database at the repository's assets and gives tests typed loading. Tests that
// only load leave `shell` and `canvas` null; those that look at pixels call ShowCanvas once and
// then read frames from `shell`, and TearDown takes the canvas down again.
class GeneratedAssets : public testing::Test {
protected:
    // A derived fixture that overrides SetUp has to call this one before it loads or shows
    // anything, as keys are looked up under this root.
    void SetUp() override { AssetDatabase::Current().SetRoot(StarTest::SourceDir() / "assets"); }

    template <class T>
    std::shared_ptr<T> Load(const std::string& key) {
        // The predicate accepts an asset only when it is a T, and the cast gives the typed
        // pointer. A null result stays null through the cast, so callers need only one check.
        return std::dynamic_pointer_cast<T>(AssetDatabase::Current().LoadKeyed(key, [](const Asset& a) {
            return dynamic_cast<const T*>(&a) != nullptr;
        }));
    }
    // A missing atlas gives null just as a missing sprite does, so a caller's failure message has
    // to name both to tell them apart.
    std::shared_ptr<const Sprite> SpriteOf(const std::string& atlas, const std::string& name) {
        auto loaded = Load<SpriteAtlas>(atlas);
        return loaded ? loaded->GetSprite(name) : nullptr;
    }
    // A canvas of `children` on an offscreen 720 x 1280 shell, one canvas unit a pixel, drawn
    // after two frames; `canvas` is null when it did not instantiate.
    void ShowCanvas(nlohmann::ordered_json children, const std::string& name) {
        // In the JSON library's brace lists, a list whose elements are all pairs starting with a
        // string becomes an object, and other lists become arrays. That is why each component has
        // its own double braces inside the list of components; dropping a pair changes the
        // document's shape.
        auto document = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json{
            {"name", "Canvas"},
            {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"uiScaleMode", 1}, {"referenceResolution", {720, 1280}}}}},
            {"children", std::move(children)}});
        // The window has the same size as the scaler's reference resolution, which is what makes a
        // canvas unit one pixel. The pixel sums in the screen tests depend on it, so change the
        // two together.
        ShellOptions options;
        options.offscreen = true;
        options.width = 720;
        options.height = 1280;
        options.audio = false;
        shell = std::make_unique<Shell>(options);
        canvas = Layouts::Instantiate(document, *document, nullptr, name);
        runtime.RunFrames(2);
    }
    // Tests that never showed a canvas, or whose canvas did not instantiate, have nothing to
    // remove. Otherwise a frame is run after Destroy while the runtime and the shell still exist,
    // because both are members that go only after TearDown.
    void TearDown() override {
        if (!canvas) return;
        Node::Destroy(canvas);
        runtime.RunFrames(1);
    }

    // Members are destroyed in reverse order, so the shell goes before the runtime it was created
    // under. Keep `runtime` declared first.
    FakeTimeRuntime runtime;
    std::unique_ptr<Shell> shell;
    // A plain pointer that frees nothing by itself: TearDown destroys the node.
    Node* canvas = nullptr;
};

// The log is captured before the first load, so a complaint from a skeleton, an atlas or a sprite
// counts in the check at the end. A missing skeleton, idle or attachment sprite ends the test at
// that star, while the other checks let it go on to the next.
TEST_F(GeneratedAssets, EveryStarOfTheTableHasASkeletonWithIdleAndEverySpriteItDraws) {
    LogCapture log(true);
    const auto rows = StarTable();
    // Pins the size of the table, so an empty or shortened one cannot pass by giving the loop less
    // to check.
    ASSERT_EQ(rows.size(), 60u);
    for (const StarRow& row : rows) {
        SCOPED_TRACE(StarPath(row.level, row.sex));
        auto asset = Load<SkeletonDataAsset>(StarPath(row.level, row.sex));
        ASSERT_NE(asset, nullptr);
        const SkeletonData& data = *asset->Data();
        const SkeletonAnimation* idle = data.FindAnimation("idle");
        ASSERT_NE(idle, nullptr);
        // StarsOnScreen builds on this length: its track time of 0.5 is a quarter of these 2
        // seconds.
        EXPECT_FLOAT_EQ(idle->length, 2.f);
        EXPECT_FALSE(idle->boneTracks.empty());
        for (const char* bone : {"root", "body", "head", "hair", "arm_l", "arm_r"}) EXPECT_GE(data.FindBone(bone), 0) << bone;
        EXPECT_GE(data.FindSlot("eyes"), 0);
        // Every attachment of a slot is checked, not just the one shown at first. A size of zero
        // would load without trouble and still draw nothing.
        for (const SlotData& slot : data.slots)
            for (const AttachmentData& attachment : slot.attachments) {
                auto sprite = SpriteOf(attachment.atlas, attachment.sprite);
                ASSERT_NE(sprite, nullptr) << attachment.atlas << " / " << attachment.sprite;
                EXPECT_GT(attachment.size.x, 0);
                EXPECT_GT(attachment.size.y, 0);
            }
        EXPECT_NE(SpriteOf(row.halfAtlas, row.halfSprite), nullptr) << row.halfSprite;
        EXPECT_NE(SpriteOf(row.wholeAtlas, row.wholeSprite), nullptr) << row.wholeSprite;
    }
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u) << "the files load without a complaint";
}

// The UI kit of docs/art.md, atlas by atlas, and which sprites are sliced.
const std::map<std::string, std::vector<std::string>> kAtlases = {
    {"Common/common",
     {"panel_popup", "panel_card", "panel_row", "panel_inset", "panel_header", "panel_tabbar", "panel_bubble", "panel_title",
      "mask", "btn_yellow", "btn_yellow_pressed", "btn_green", "btn_green_pressed", "btn_red", "btn_red_pressed", "btn_blue",
      "btn_blue_pressed", "btn_disabled", "btn_close", "btn_round", "btn_round_pressed", "icon_money", "icon_cash", "icon_fans",
      "icon_ad", "icon_lock", "icon_task", "icon_rank", "icon_withdraw", "icon_setting", "icon_time", "icon_income", "icon_plus",
      "icon_check", "icon_star", "icon_film", "icon_recruit", "tab_recruit", "tab_train", "tab_invest", "tab_economy",
      "tab_recruit_locked", "tab_train_locked", "tab_invest_locked", "tab_economy_locked", "tab_bg_on", "tab_bg_off", "bar_bg",
      "bar_fill_yellow", "bar_fill_green", "bar_fill_pink", "bar_fill_blue", "slider_handle", "frame_select", "flag_new",
      "level_badge", "divider", "avatar_frame", "guide_hand", "guide_ring", "redpacket", "redpacket_open", "light_rays", "glow",
      "sparkle", "red_dot"}},
    {"Recruit/recruit", {"board_bg", "slot_bg", "btn_recruit", "btn_recruit_pressed", "btn_free", "next_frame", "star_glow", "star_ring"}},
    {"Train/train", {"item_bg", "icon_frame", "default_icon", "title_bg"}},
    {"Economy/Economy", {"jj_bq1", "jj_bq2", "item_bg", "slot_empty", "slot_frame", "poster"}},
    {"Invest/invest", {"item_bg", "icon_all", "icon_one"}},
    {"Task/task", {"rwhb_an1", "rwhb_an2", "item_bg", "task_icon"}},
    {"Rank/Rank", {"phb_1", "phb_2", "phb_3", "item_bg", "item_bg_self", "banner"}},
    {"CollectCash/collectCash", {"hbtx_xrhbd", "hbtx_detxd", "frame", "flag", "state_done", "state_wait", "wechat"}},
    {"Loading/loading", {"logo", "progress_bg", "progress_fill"}},
};
// Matched by sprite name alone, whatever the atlas, and only while walking kAtlases: a name added
// here but not there is never checked.
const std::vector<std::string> kSliced = {"panel_popup", "panel_row", "panel_title", "btn_yellow", "btn_disabled", "tab_bg_on",
                                          "bar_bg", "bar_fill_pink", "frame_select", "jj_bq1", "jj_bq2", "rwhb_an1"};

TEST_F(GeneratedAssets, TheUiAtlasesHoldEverySpriteTheScreensName) {
    for (const auto& [atlas, names] : kAtlases) {
        auto loaded = Load<SpriteAtlas>(atlas);
        ASSERT_NE(loaded, nullptr) << atlas;
        for (const std::string& name : names) {
            auto sprite = loaded->GetSprite(name);
            ASSERT_NE(sprite, nullptr) << atlas << " / " << name;
            // The far edges must lie within the atlas texture, or the sprite would take in pixels
            // beyond the picture.
            EXPECT_LE(sprite->rect.xMax(), loaded->TextureSize().x) << name;
            EXPECT_LE(sprite->rect.yMax(), loaded->TextureSize().y) << name;
            if (std::find(kSliced.begin(), kSliced.end(), name) != kSliced.end()) {
                // One border above zero is enough, since a picture may be sliced along one
                // direction only.
                EXPECT_GT(sprite->border[0] + sprite->border[1] + sprite->border[2] + sprite->border[3], 0) << name;
            }
        }
    }
    // These pictures are loaded by key as whole textures, not as sprites of an atlas.
    for (const char* texture : {"Common/Textures/avatar", "Loading/loading_bg", "Common/Textures/main_bg"}) {
        auto loaded = Load<TextureAsset>(texture);
        ASSERT_NE(loaded, nullptr) << texture;
        EXPECT_GT(loaded->Width(), 0);
    }
}

TEST_F(GeneratedAssets, TheMusicLoopsForAMinuteAndTheEffectsAreShort) {
    auto music = Load<AudioClip>("Common/Audio/bgm");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->Length(), 60.f);
    EXPECT_EQ(music->Channels(), 2);
    for (const char* effect : {"click", "merge", "recruit", "coin", "reward", "levelup", "withdraw", "unlock", "denied"}) {
        auto clip = Load<AudioClip>(std::string("Common/Audio/") + effect);
        ASSERT_NE(clip, nullptr) << effect;
        EXPECT_GT(clip->Length(), 0.1f) << effect;
        EXPECT_LT(clip->Length(), 4.f) << effect;
    }
}

TEST_F(GeneratedAssets, EveryClipDecodesThroughTheMixer) {
    // SDL's audio has to be started before the mixer opens. As `sdl` is declared first, it is also
    // destroyed last, after the mixer has let go of the device.
    SdlLibrary sdl{SDL_INIT_AUDIO};
    auto mixer = MixerAudioOutput::Open();
    ASSERT_NE(mixer, nullptr);
    for (const char* name : {"bgm", "click", "merge", "recruit", "coin", "reward", "levelup", "withdraw", "unlock", "denied"}) {
        auto clip = Load<AudioClip>(std::string("Common/Audio/") + name);
        ASSERT_NE(clip, nullptr) << name;
        // Finding a clip as an asset does not show that the mixer can take its data, so each one
        // is also handed over here.
        EXPECT_TRUE(mixer->LoadAudioData(*clip)) << name;
    }
}

TEST_F(GeneratedAssets, TheGlowUnderABoardStarBuildsWithItsSpritesAndClip) {
    LogCapture log(true);
    auto layout = Load<LayoutAsset>("Recruit/work/Prafab/star");
    ASSERT_NE(layout, nullptr);
    Node* glow = layout->Instantiate();
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->Find("glow"), nullptr);
    EXPECT_NE(glow->Find("ring"), nullptr);
    // The frames let the new nodes run before the log is counted, so that complaints made while
    // updating are caught as well as those made while loading.
    runtime.RunFrames(3);
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    Node::Destroy(glow);
    runtime.RunFrames(1);
}

// Every picture, skeleton and clip that a layout or scene under assets/keyed names, found by
// walking the files: a screen that names a sprite the kit lacks would show nothing there.
void CollectReferences(const nlohmann::json& node, const std::string& where, std::vector<std::pair<std::string, std::string>>& out) {
    // The path grows with each level of the walk, as in "/Canvas/star15", and serves only to say
    // where a missing reference stands. A node without a name appears as "?".
    const std::string path = where + "/" + node.value("name", std::string("?"));
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        const std::string type = c.value("type", std::string());
        // An Image names its picture in two ways: a string is a texture key, and an object holds
        // an atlas and a sprite name. They become lines such as "texture Loading/loading_bg" or
        // "sprite Common/common btn_red", which the test splits again at the spaces.
        if (type == "Image" && c.contains("sprite")) {
            const auto& sprite = c.at("sprite");
            out.push_back({path, sprite.is_string() ? "texture " + sprite.get<std::string>()
                                                    : "sprite " + sprite.value("atlas", std::string()) + " " +
                                                          sprite.value("name", std::string())});
        }
        if (type == "SkeletonGraphic" && c.contains("skeletonData"))
            out.push_back({path, "skeleton " + c.at("skeletonData").get<std::string>()});
        if (type == "Animation" && c.contains("clip")) out.push_back({path, "clip " + c.at("clip").get<std::string>()});
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) CollectReferences(child, path, out);
}

TEST_F(GeneratedAssets, EveryPictureSkeletonAndClipALayoutNamesExists) {
    int layouts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(StarTest::SourceDir() / "assets/keyed")) {
        const std::string file = entry.path().filename().string();
        // The first and last dot differ when a name has more than one, so "a.b.json" is passed
        // over while "a.json" is read.
        if (!entry.is_regular_file() || entry.path().extension() != ".json" || file.find('.') != file.rfind('.')) continue;
        std::ifstream in(entry.path());
        auto document = nlohmann::json::parse(in, nullptr, false);
        // With exceptions turned off, a file that does not parse gives a discarded value, which is
        // not an object and is skipped. The object check must come first, because `value` throws
        // on anything else.
        if (!document.is_object() || (document.value("kind", "") != "layout" && document.value("kind", "") != "scene")) continue;
        ++layouts;
        std::vector<std::pair<std::string, std::string>> references;
        // Both shapes are walked: a single "root" and a list of "roots". A document that has
        // neither adds no references but still counts in `layouts`.
        if (document.contains("root")) CollectReferences(document.at("root"), "", references);
        for (const auto& root : document.value("roots", nlohmann::json::array())) CollectReferences(root, "", references);
        for (const auto& [node, what] : references) {
            SCOPED_TRACE(entry.path().string() + ": " + node);
            // Splitting at white space works only while keys and sprite names contain no spaces.
            // Kinds other than "sprite" have two words and leave `name` empty.
            std::istringstream words(what);
            std::string kind, key, name;
            words >> kind >> key >> name;
            const bool found = kind == "sprite"     ? SpriteOf(key, name) != nullptr
                               : kind == "texture"  ? Load<TextureAsset>(key) != nullptr
                               : kind == "skeleton" ? Load<SkeletonDataAsset>(key) != nullptr
                                                    : Load<AnimationClipAsset>(key) != nullptr;
            EXPECT_TRUE(found) << "no " << what;
        }
    }
    // Keeps the test from passing because the walk found no documents: at least four have to be
    // read.
    EXPECT_GT(layouts, 3);
}

// Three stars of different tiers on one canvas, drawn offscreen.
class StarsOnScreen : public GeneratedAssets {
protected:
    struct Place {
        int level, sex;
        float x, y;
    };
    // Each x is the middle of a star and each y its feet, measured from the canvas's lower-left
    // corner. Places are 200 wide, so they cover x from 40 to 240, 260 to 460 and 480 to 680 and
    // never share a pixel. Levels must differ, since they name the nodes.
    static constexpr Place kPlaces[] = {{1, 0, 140, 500}, {15, 1, 360, 500}, {30, 0, 580, 500}};

    // The asset root is set before the canvas is built, because its components name skeletons by
    // key. The pivot at the bottom centre is what puts a star's feet on its place. A failed
    // assertion here skips the test body.
    void SetUp() override {
        GeneratedAssets::SetUp();
        nlohmann::ordered_json children = nlohmann::ordered_json::array();
        for (const Place& p : kPlaces)
            children.push_back({{"name", "star" + std::to_string(p.level)},
                                {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"anchoredPosition", {p.x, p.y}},
                                          {"size", {200, 220}}, {"pivot", {0.5, 0}}}},
                                {"components", {{{"type", "SkeletonGraphic"}, {"skeletonData", StarPath(p.level, p.sex)},
                                                 {"startingAnimation", "idle"}}}}});
        ShowCanvas(std::move(children), "Stars");
        ASSERT_NE(canvas, nullptr);
    }

    // The pixels of one star's place (x -100..100, y 0..230 around its feet), y down.
    std::vector<std::uint32_t> PlacePixels(const Place& p) {
        // Canvas y goes up and frame rows go down, hence the subtraction from the height. For y =
        // 500 in a frame 1280 high the rows are 550 to 779, which gives 200 x 230 = 46000 pixels.
        // The pitch is in bytes, so a quarter of it is a row's step in 32-bit pixels, and the mask
        // drops the top byte.
        SurfacePtr frame = shell->Capture();
        std::vector<std::uint32_t> pixels;
        for (int y = frame->h - static_cast<int>(p.y) - 230; y < frame->h - static_cast<int>(p.y); ++y)
            for (int x = static_cast<int>(p.x) - 100; x < static_cast<int>(p.x) + 100; ++x)
                pixels.push_back(static_cast<const std::uint32_t*>(frame->pixels)[y * (frame->pitch / 4) + x] & 0xFFFFFF);
        return pixels;
    }
    // Puts all the stars at the same moment of their animation and draws that pose. A failed
    // assertion leaves only this helper, not the test that called it.
    void SetTrackTime(float time) {
        for (const Place& p : kPlaces) {
            Node* star = canvas->Find("star" + std::to_string(p.level));
            ASSERT_NE(star, nullptr);
            auto* graphic = star->GetComponent<SkeletonGraphic>();
            ASSERT_NE(graphic->GetTrack(0), nullptr);
            graphic->GetTrack(0)->trackTime = time;
        }
        // The frame runs with a time step of zero, so the pose drawn is the one at the time just
        // set.
        runtime.RunFrames(1, 0);
    }
};

TEST_F(StarsOnScreen, EachStarDrawsAndItsIdleMovesIt) {
    // ShowCanvas has already run frames, so the tracks are put back to the start to give a known
    // pose to compare with.
    SetTrackTime(0);
    // With STAR_TEST_SCREENSHOTS set, the frame is written there for a person to look at.
    if (const char* folder = std::getenv("STAR_TEST_SCREENSHOTS"))
        IMG_SavePNG(shell->Capture().get(), (std::string(folder) + "/StarsOnScreen.png").c_str());
    // All places are read before the tracks move on, since a later capture would show the new
    // pose.
    std::vector<std::vector<std::uint32_t>> atRest;
    for (const Place& p : kPlaces) atRest.push_back(PlacePixels(p));
    SetTrackTime(0.5f);
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        SCOPED_TRACE(StarPath(kPlaces[i].level, kPlaces[i].sex));
        const auto moved = PlacePixels(kPlaces[i]);
        // The first pixel is the top-left corner of the place, 230 above the feet and so above the
        // star's 220 high rectangle. It stands for the background, which holds only while no star
        // reaches that corner.
        const std::uint32_t background = atRest[i].front();
        int drawn = 0, changed = 0;
        for (size_t k = 0; k < moved.size(); ++k) {
            drawn += atRest[i][k] != background;
            changed += atRest[i][k] != moved[k];
        }
        // 8000 of the 46000 pixels is about a sixth of the place.
        EXPECT_GT(drawn, 8000) << "a star covers a good part of its place";
        EXPECT_GT(changed, 200) << "a quarter of the way through its idle the star has moved";
    }
}


// The kit's sliced pictures stretched by a fraction both ways on a 720 x 1280 screen, where one
// canvas unit is one pixel. The art is flat along its stretching rows, so each screen row of a
// stretched middle is one colour: a dither pattern stretched by a fraction shows as stripes. And
// a picture drawn taller than its borders has a middle to stretch: no gap runs through it.
class SlicedKitOnScreen : public GeneratedAssets {
protected:
    struct Piece {
        const char* sprite;
        float x, y; // lower-left corner, canvas units
    };
    // Positions have to leave room for the stretched sizes: a piece that overlapped another would
    // put foreign colours into the rows and columns the test reads.
    static constexpr Piece kPieces[] = {
        {"btn_green", 20, 1120},  {"btn_blue", 300, 1120},         {"btn_yellow", 20, 960},     {"btn_red", 300, 960},
        {"btn_disabled", 20, 800}, {"btn_green_pressed", 300, 800}, {"btn_blue_pressed", 20, 640}, {"bar_bg", 300, 680},
        {"bar_fill_pink", 300, 620}, {"panel_popup", 20, 300},      {"panel_row", 400, 300},
    };
    // Factors and the added fractions keep the drawn sizes off whole multiples of the source: a
    // sprite of 100 x 100 is drawn at 163.4 x 121.3. Whole multiples would not show the stripes
    // this test looks for.
    static constexpr float kStretch = 1.63f, kTaller = 1.21f;

    static Vector2 SizeOf(const Sprite& sprite) { return {sprite.rect.width * kStretch + 0.4f, sprite.rect.height * kTaller + 0.3f}; }
};

TEST_F(SlicedKitOnScreen, StretchedButtonsBarsAndPanelsShowNoStripesAndNoGaps) {
    auto atlas = Load<SpriteAtlas>("Common/common");
    ASSERT_NE(atlas, nullptr);
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const Piece& p : kPieces) {
        auto sprite = atlas->GetSprite(p.sprite);
        ASSERT_NE(sprite, nullptr) << p.sprite;
        const Vector2 size = SizeOf(*sprite);
        children.push_back({{"name", p.sprite},
                            {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}, {"anchoredPosition", {p.x, p.y}},
                                      {"size", {size.x, size.y}}}},
                            {"components", {{{"type", "Image"}, {"sprite", {{"atlas", "Common/common"}, {"name", p.sprite}}},
                                             {"imageType", "Sliced"}}}}});
    }
    ShowCanvas(std::move(children), "SlicedKit");
    ASSERT_NE(canvas, nullptr);
    SurfacePtr frame = shell->Capture();
    ASSERT_NE(frame, nullptr);
    if (const char* folder = std::getenv("STAR_TEST_SCREENSHOTS"))
        IMG_SavePNG(frame.get(), (std::string(folder) + "/SlicedKitOnScreen.png").c_str());
    // Channels are read through the surface's own format, so their order does not matter, but the
    // indexing needs 32-bit pixels.
    auto at = [&](int x, int y) { // screen pixels, y down
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x], frame->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.sprite);
        auto sprite = atlas->GetSprite(p.sprite);
        const Vector2 size = SizeOf(*sprite);
        const float* border = sprite->border; // left, bottom, right, top
        // Rounding inwards keeps only the pixels the piece covers whole. With x = 20 and a width
        // of 163.4 the columns run from 20 to 183; with borders of 12 the stretched part then runs
        // from 33 to 170.
        const int left = static_cast<int>(std::ceil(p.x)), right = static_cast<int>(std::floor(p.x + size.x));
        // Turning y over swaps the edges: a piece at y = 1120 with a height of 121.3 has its top
        // at 1280 - 1241 = 39 and its bottom at 1280 - 1120 = 160.
        const int top = 1280 - static_cast<int>(std::floor(p.y + size.y)), bottom = 1280 - static_cast<int>(std::ceil(p.y));
        // The stretching columns, a pixel in from where the borders end.
        const int from = left + static_cast<int>(border[0]) + 1, to = right - static_cast<int>(border[2]) - 1;
        int stripedRows = 0;
        // The outermost rows are left out, as a fractional size can cover them only in part and
        // blend them with the background.
        for (int y = top + 1; y < bottom - 1; ++y) {
            int spread = 0;
            for (int x = from + 1; x < to; ++x)
                for (int c = 0; c < 3; ++c) spread = std::max(spread, std::abs(at(x, y)[c] - at(from, y)[c]));
            // The spread is the largest difference in one channel from the row's first pixel. A
            // red of 122 against 120 passes as rounding, and 123 counts the row as striped.
            stripedRows += spread > 2;
        }
        EXPECT_EQ(stripedRows, 0) << "rows of the stretched middle that are not one colour";
        // Down the middle, between where the top and bottom borders end.
        int gaps = 0;
        const int middle = (left + right) / 2;
        // The borders are ordered left, bottom, right, top, so the upper end uses index 3 and the
        // lower end index 1. Pure black is taken for the background, which means a piece with
        // black in its own middle column would be counted as having gaps.
        for (int y = top + static_cast<int>(border[3]); y < bottom - static_cast<int>(border[1]); ++y)
            gaps += at(middle, y) == std::array<int, 3>{0, 0, 0};
        EXPECT_EQ(gaps, 0) << "background pixels across the stretched middle";
    }
}

} // namespace
