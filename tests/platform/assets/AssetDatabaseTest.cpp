/*
 * Checks how asset files become objects, both through the direct Resources calls and through
 * KeyedAssets tasks that finish later on the frame loop. The fixture points the shared
 * AssetDatabase at a folder of fixtures; tests that need special files write them to a temporary
 * folder and move the root there before loading. Resources paths are looked up under resources/
 * and keys under keyed/. Tasks go through Await, which drives the fake runtime until they
 * complete. Where a load should log something, a LogCapture is made before it starts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/assets/KeyedAssets.h"
#include "platform/assets/Resources.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {
namespace fs = std::filesystem;

fs::path Fixtures() { return StarTest::SourceDir() / "tests/fixtures/assets"; }

class Assets : public ::testing::Test {
protected:
    // The runtime member is constructed before SetUp runs, so it already exists when the root is
    // set. A test that calls SetRoot again replaces this folder for its later loads.
    void SetUp() override { AssetDatabase::Current().SetRoot(Fixtures()); }
    FakeTimeRuntime runtime;

    // Runs the frame loop until the task ends and hands back its result.
    template <class T>
    T Await(Task<T> task) {
        // Nothing else turns the loop while a test waits, so it is driven here, with a limit that
        // stops a stuck task from hanging the run. The check is an EXPECT because the fatal ASSERT
        // form needs a function returning void.
        EXPECT_TRUE(runtime.RunUntil([&] { return task.IsCompleted(); }, 5));
        return task.Result();
    }
};

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // load reads it. Binary mode keeps newline bytes inside the PNG and Ogg data unchanged.
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(Assets, BuiltInResourcesLoadByPathWithoutExtension) {
    auto settings = Resources::Load<TextAsset>("Ossel/Settings/OsselSettings");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->Data(), nullptr);
    EXPECT_EQ((*settings->Data())["resManager"], "OFramework.Res.AAResManager");
    EXPECT_EQ(settings->Name(), "OsselSettings");
    EXPECT_EQ(Resources::Load("Ossel/Settings/OsselSettings"), settings); // loaded once
    EXPECT_EQ(Resources::Load<TextAsset>("Common/readme")->Text(), "plain text asset\n");

    auto fonts = Resources::LoadAll<FontAsset>("Ossel/Fonts");
    // The checks below also fix the order of the result: Chinese comes before English.
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0]->Path(), "Ossel/Fonts/Chinese");
    EXPECT_EQ(fonts[1]->Name(), "English");

    // "../keyed/Task/task" names an asset that exists under the same root, as the keyed tests
    // show, so a null here means the path may not climb out of resources/. Absolute and empty
    // paths end the same way, without an exception.
    for (const char* outside : {"Ossel/Settings/Missing", "../keyed/Task/task", "/etc/passwd", ""})
        EXPECT_EQ(Resources::Load(outside), nullptr) << outside;
    EXPECT_TRUE(Resources::LoadAll("../keyed").empty());
}

TEST_F(Assets, KeyedLoadsCompleteLaterAndCountReferences) {
    auto task = KeyedAssets::LoadAssetAsync("Task/task");
    // Completion has to wait for the frame loop, even for a file that is there, so callers cannot
    // rely on a result in the same call.
    EXPECT_FALSE(task.IsCompleted());
    AssetHandle first = Await(std::move(task));
    auto atlas = first.As<SpriteAtlas>();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->TextureSize(), (Vector2{64, 32}));
    auto sprite = atlas->GetSprite("rwhb_an2");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Size(), (Vector2{32, 16}));
    EXPECT_EQ(sprite->border[0], 4);
    EXPECT_EQ(sprite->pivot, (Vector2{0.5f, 0}));
    // UV is a fraction of the texture: a 32 x 16 sprite in a 64 x 32 atlas covers 0.5 of the width
    // and 0.5 of the height.
    EXPECT_EQ(sprite->UV(), (Rect{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(atlas->GetSprite("nope"), nullptr);

    AssetHandle second = Await(KeyedAssets::LoadAssetAsync("Task/task"));
    auto& db = AssetDatabase::Current();
    // The count belongs to the key and not to a handle: two handles from two loads make 2, and
    // releasing one leaves the asset loaded for the other.
    EXPECT_EQ(db.ReferenceCount("Task/task"), 2);
    first.Release();
    first.Release(); // once per handle
    EXPECT_EQ(db.ReferenceCount("Task/task"), 1);
    EXPECT_EQ(first.Result(), nullptr);
    second.Release();
    EXPECT_EQ(db.ReferenceCount("Task/task"), 0);
    AssetHandle third = Await(KeyedAssets::LoadAssetAsync("Task/task"));
    EXPECT_NE(third.Result(), atlas); // read again after the last release
}

TEST_F(Assets, MissingKeysFailWithALogLine) {
    LogCapture log(true);
    AssetHandle handle = Await(KeyedAssets::LoadAssetAsync("Popup/UIMissing"));
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(handle.Result(), nullptr);
    handle.Release(); // harmless
    EXPECT_TRUE(log.Contains(LogType::Error, "Keyed asset \"Popup/UIMissing\" not found"));
}

TEST_F(Assets, LabelsComeFromTheCatalogue) {
    // Task/task does not start with "Common", so a label is looked up in the catalogue and is not
    // a path prefix. An unknown label gives an empty list instead of a failure.
    EXPECT_EQ(Await(KeyedAssets::LoadResourceLocationsAsync("Common")),
              (std::vector<std::string>{"Common/Audio/click", "Task/task"}));
    EXPECT_TRUE(Await(KeyedAssets::LoadResourceLocationsAsync("Nothing")).empty());
}

TEST_F(Assets, AudioClipsKnowTheirLength) {
    auto click = Await(KeyedAssets::LoadAsync<AudioClip>("Common/Audio/click"));
    ASSERT_NE(click, nullptr);
    EXPECT_FLOAT_EQ(click->Length(), 0.25f);
    EXPECT_EQ(click->Channels(), 1);

    // An Ogg Vorbis stream: the identification header in the first page, the length in the
    // granule position of the last.
    StarTest::TempDir dir;
    // Builds one Ogg page with a single packet. The granule is written low byte first, so 88200
    // (0x15888) becomes 88 58 01 and five zeros. The twelve zero bytes fill the serial number,
    // page number and checksum. The packet size goes into one segment byte, so a packet must stay
    // under 255 bytes.
    auto page = [](std::int64_t granule, const std::string& packet) {
        std::string p = "OggS";
        p += '\0';
        p += '\x02';
        for (int i = 0; i < 8; ++i) p += static_cast<char>((granule >> (8 * i)) & 0xff);
        p += std::string(12, '\0');
        p += '\x01';
        p += static_cast<char>(packet.size());
        return p + packet;
    };
    // Explicit lengths are needed because these pieces hold zero bytes, at which a plain C string
    // would end. The fields are the version, 2 channels and a rate of 0xAC44, which is 44100.
    std::string id = std::string("\x01vorbis", 7) + std::string(4, '\0') + "\x02" + std::string("\x44\xac\x00\x00", 4) +
                     std::string(13, '\0');
    Write(dir.Path() / "keyed/Common/Audio/bgm.ogg", page(0, id) + page(88200, "audio"));
    Write(dir.Path() / "keyed/Common/Audio/broken.wav", "RIFF....WAVEjunk");
    AssetDatabase::Current().SetRoot(dir.Path());
    auto bgm = Await(KeyedAssets::LoadAsync<AudioClip>("Common/Audio/bgm"));
    ASSERT_NE(bgm, nullptr);
    // Length is the last granule over the sample rate: 88200 / 44100 = 2 seconds.
    EXPECT_FLOAT_EQ(bgm->Length(), 2.0f);
    EXPECT_EQ(bgm->Channels(), 2);
    LogCapture log(true);
    auto broken = Await(KeyedAssets::LoadAsync<AudioClip>("Common/Audio/broken"));
    // An unreadable header still gives a clip, of length 0 and with a warning, so callers get an
    // object and not null.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Length(), 0);
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "cannot read the audio header"));
}

TEST_F(Assets, ScenesLoadInactiveUntilActivated) {
    // The last argument holds back activation. The load completes, but the untitled scene stays
    // active and GetScene gives null until ActivateAsync has finished.
    SceneInstance instance = Await(SceneManager::LoadSceneAsync("Game/Game", LoadSceneMode::Single, false));
    ASSERT_TRUE(instance.IsValid());
    EXPECT_FALSE(instance.IsActivated());
    EXPECT_EQ(instance.GetScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Untitled");
    Scene* scene = Await(instance.ActivateAsync());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(&SceneManager::GetActiveScene(), scene);
    EXPECT_EQ(scene->Path(), "Game/Game");
    EXPECT_NE(scene->FindRoot("Canvas")->Find("UIMain"), nullptr);
    EXPECT_EQ(Await(instance.ActivateAsync()), scene); // once

    LogCapture log(true);
    EXPECT_FALSE(Await(KeyedAssets::LoadSceneAsync("Popup/UIGiftPopup")).IsValid()); // a layout, not a scene
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "Keyed scene \"Popup/UIGiftPopup\" cannot be read: "));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "UIGiftPopup.json is a layout, not a scene"));
    // An absent key is reported as "not found", apart from the "cannot be read" above for a file
    // that exists but has the wrong kind.
    EXPECT_FALSE(Await(KeyedAssets::LoadSceneAsync("Game/Nowhere")).IsValid());
    EXPECT_TRUE(log.Contains(LogType::Error, "Keyed scene \"Game/Nowhere\" not found"));
}

TEST_F(Assets, KeyedLayoutsInstantiateUnderAParent) {
    Node* canvas = Node::Create("Canvas_Popup");
    Node* page = Await(KeyedAssets::InstantiateAsync("Popup/UIGiftPopup", canvas));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Parent(), canvas);
    EXPECT_NE(page->Find("content_tr/btnSure_tr"), nullptr);
    // A parent destroyed while the layout loads gets nothing.
    auto task = KeyedAssets::InstantiateAsync("Popup/UIGiftPopup", canvas);
    // The task was started with this parent and has not been awaited, so the destruction falls
    // between request and completion. The result must be null, not a page under a dead node.
    Object::DestroyImmediate(canvas);
    EXPECT_EQ(Await(std::move(task)), nullptr);
}

// Built scenes and layouts hold their documents themselves: loading them leaves no reference
// that nothing would ever release, however often they are built.
TEST_F(Assets, WhatHoldsItsAssetTakesNoReference) {
    // A second round would show a count that grows with repeated builds.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Await(SceneManager::LoadSceneAsync("Game/Game")).GetScene(), nullptr);
        ASSERT_NE(Await(KeyedAssets::InstantiateAsync("Popup/UIGiftPopup", nullptr)), nullptr);
    }
    auto& db = AssetDatabase::Current();
    // Task/task is not requested by name in the loop; checking it as well would reveal a reference
    // taken on the way by a scene or layout.
    for (const char* key : {"Game/Game", "Popup/UIGiftPopup", "Task/task"}) EXPECT_EQ(db.ReferenceCount(key), 0) << key;
    // A handle still counts, as before.
    AssetHandle handle = Await(KeyedAssets::LoadAssetAsync("Task/task"));
    EXPECT_EQ(db.ReferenceCount("Task/task"), 1);
    handle.Release();
    EXPECT_EQ(db.ReferenceCount("Task/task"), 0);
}

// Asset files are outside input: a member of the wrong type is logged and read as its default,
// never thrown out of a load.
TEST_F(Assets, MembersOfTheWrongTypeFallBackToTheirDefaults) {
    StarTest::TempDir dir;
    std::string png;
    // The second piece starts with zero bytes, so both are copied by their fixed length of 8: the
    // PNG signature, then the length and name of the IHDR chunk.
    for (const char* piece : {"\x89PNG\r\n\x1a\n", "\0\0\0\x0dIHDR"}) png += std::string(piece, 8);
    // PNG stores sizes high byte first. The file ends after these two numbers, which is enough for
    // the atlas to learn its texture size.
    png += std::string("\0\0\0\x40\0\0\0\x20", 8); // 64 x 32
    Write(dir.Path() / "resources/Ui/common.png", png);
    // Both bad members have a fallback that can be checked: the texture becomes the PNG of the
    // same name, and the size is taken from that PNG, 64 x 32. The sprite list is sound and must
    // survive its bad neighbours.
    Write(dir.Path() / "resources/Ui/common.atlas.json",
          R"({"texture": 7, "size": ["wide", 32], "sprites": [{"name": "btn", "rect": [0, 0, 16, 16]}]})");
    Write(dir.Path() / "resources/Data/numbered.json", R"({"kind": 5, "value": 1})");
    AssetDatabase::Current().SetRoot(dir.Path());
    LogCapture log(true);

    std::shared_ptr<SpriteAtlas> atlas;
    EXPECT_NO_THROW(atlas = Resources::Load<SpriteAtlas>("Ui/common"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(fs::path(atlas->TextureFile()).filename(), "common.png");
    EXPECT_EQ(atlas->TextureSize(), (Vector2{64, 32}));
    ASSERT_NE(atlas->GetSprite("btn"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "a bad texture 7"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "a bad size"));

    std::shared_ptr<TextAsset> data;
    EXPECT_NO_THROW(data = Resources::Load<TextAsset>("Data/numbered"));
    ASSERT_NE(data, nullptr);
    // A kind that is a number does not make the file a layout; it stays a plain TextAsset whose
    // other members can still be read.
    EXPECT_EQ(std::dynamic_pointer_cast<LayoutAsset>(data), nullptr);
    EXPECT_EQ((*data->Data())["value"], 1);
}

// Building, copying and printing a layout recurse per level, so a file nested past the JSON
// depth limit is refused as JSON instead of running the stack out.
TEST_F(Assets, ALayoutNestedTooDeeplyIsKeptAsText) {
    StarTest::TempDir dir;
    std::string deep = R"({"kind": "layout", "root": )";
    // Each turn opens an object and a list, two levels. The closing loop must run the same number
    // of times, so that depth is the one thing wrong with the text.
    for (int i = 0; i < 50000; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 50000; ++i) deep += "]}";
    deep += "}";
    Write(dir.Path() / "keyed/Deep/deep.json", deep);
    AssetDatabase::Current().SetRoot(dir.Path());
    LogCapture log(true);
    EXPECT_EQ(Await(KeyedAssets::InstantiateAsync("Deep/deep", nullptr)), nullptr);
    // The reader warns when it refuses the JSON, and the instantiation then reports its own error
    // with the same reason.
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "is not valid JSON (it nests deeper than 512 levels)"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "Keyed layout \"Deep/deep\" cannot be read: "));
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "deep.json: it nests deeper than 512 levels"));
}

// A scene or layout file that exists but holds no layout says why, naming the file: where the
// text stops being JSON, or that the JSON is no layout object.
TEST_F(Assets, AnUnreadableSceneOrLayoutIsReportedWithItsFileAndReason) {
    // The text goes into Bad.json, and the reason is what must follow the folder path in the
    // logged line.
    struct Case {
        const char* what;
        const char* text;
        const char* reason;
    };
    // Columns count from 1. In the first text the second line has 11 characters, so the error is
    // at column 12, just past the end; in the second, column 31 is the first letter of "oops".
    const Case cases[] = {
        {"text cut short", "{\"kind\": \"scene\",\n \"roots\": [", "Bad.json: parse error at line 2, column 12: syntax error"},
        {"a stray word", "{\"kind\": \"scene\", \"roots\": [] oops}", "Bad.json: parse error at line 1, column 31"},
        {"a list", "[1, 2, 3]", "Bad.json is not a layout object"},
        {"an object of no kind", "{\"roots\": []}", "Bad.json is not a layout object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps the file of the case before out of the lookup.
        StarTest::TempDir dir;
        Write(dir.Path() / "keyed/Game/Bad.json", c.text);
        Write(dir.Path() / "keyed/Game/Bad.png", "not a picture either"); // of the same name, not what was meant
        AssetDatabase::Current().SetRoot(dir.Path());
        LogCapture log(true);
        EXPECT_FALSE(Await(KeyedAssets::LoadSceneAsync("Game/Bad")).IsValid());
        EXPECT_EQ(Await(KeyedAssets::InstantiateAsync("Game/Bad", nullptr)), nullptr);
        std::string file = (dir.Path() / "keyed/Game/").string();
        // The scene and the layout loader must give the same reason, differing just in the opening
        // words.
        for (const char* what : {"Keyed scene", "Keyed layout"}) {
            std::string line = std::string(what) + " \"Game/Bad\" cannot be read: " + file + c.reason;
            EXPECT_TRUE(log.ContainsFragment(LogType::Error, line)) << line << "\n" << log.Lines(LogType::Error).front();
        }
        EXPECT_FALSE(log.ContainsFragment(LogType::Error, "not found"));
    }
}

// A kind of asset another part of the engine adds.
class SkeletonData : public Asset {
public:
    using Asset::Asset;
    // Set by the loader below to the size of the file, which shows that the loader ran and was
    // given the contents.
    size_t bytes = 0;
};

TEST_F(Assets, RegisteredLoadersTakeTheirFiles) {
    // The static makes registration happen once per process, even if the test is repeated. The
    // suffix also ends in .json, so the longer match has to win over the ordinary JSON reader, and
    // the whole suffix is left out of the key.
    static const bool registered = AssetDatabase::RegisterLoader(".probe.json", [](auto& path, auto& file, auto& bytes) {
        auto data = std::make_shared<SkeletonData>(path, file);
        data->bytes = bytes.size();
        return data;
    });
    ASSERT_TRUE(registered);
    StarTest::TempDir dir;
    Write(dir.Path() / "keyed/Spin/male/3/n3_SkeletonData.probe.json", "{\"bones\": []}");
    Write(dir.Path() / "resources/Data/bad.json", "{not json");
    AssetDatabase::Current().SetRoot(dir.Path());
    auto skeleton = Await(KeyedAssets::LoadAsync<SkeletonData>("Spin/male/3/n3_SkeletonData"));
    ASSERT_NE(skeleton, nullptr);
    // The text {"bones": []} is 13 bytes long.
    EXPECT_EQ(skeleton->bytes, 13u);
    LogCapture log(true);
    auto bad = Resources::Load<TextAsset>("Data/bad");
    ASSERT_NE(bad, nullptr);
    // A plain .json file still goes to the ordinary reader. When parsing fails, the asset is kept
    // with its raw text and null data.
    EXPECT_EQ(bad->Data(), nullptr);
    EXPECT_EQ(bad->Text(), "{not json");
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "is not valid JSON"));
}

} // namespace
} // namespace Engine
