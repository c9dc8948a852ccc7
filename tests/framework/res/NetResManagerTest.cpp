/*
 * Tests downloading pictures from a local HTTP server and keeping them in a cache on disk. Each
 * GameRun is a fresh engine with its own picture manager over a data folder that the test fixture
 * owns, so two runs in a row behave like a restart of the game. The server records its requests,
 * and their number shows whether a picture came from the network or from disk. Other checks read
 * the cache folder, the JSON catalog that lists its files, and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/Ossel.h"
#include "framework/data/SecurityUtils.h"
#include "framework/res/NetResManager.h"
#include "framework/res/ResUtility.h"
#include "platform/runtime/Files.h"
#include "tests/framework/res/FrameworkFixture.h"
#include "tests/support/FramePump.h"
#include "tests/support/LocalHttpServer.h"

using namespace OFramework;
using OFramework::Res::NetResManager;
using OFramework::Res::ResUtility;
using OFramework::Res::Texture2D;
namespace fs = std::filesystem;

namespace {

// Expected names are computed with the framework's own hash, so the tests pin how names are put
// together and not the hash algorithm.
std::string Md5(const std::string& text) { return Data::SecurityUtils::GetMd5Hash(text); }

// One run of the game: an engine whose data folder is `data`, with the picture manager.
struct GameRun : StarTest::FrameworkFixture {
    // The base class has already pointed the engine at a temporary data folder of its own. This
    // path replaces it before Start, so the manager works on the shared folder from its first
    // access.
    explicit GameRun(const fs::path& data) {
        Engine::Application::SetPersistentDataPath(data.string());
        Start({"OFramework.Res.NetResManager"});
    }
    // The server answers in real time while the engine's clock is fake, so the load is pumped
    // until it completes. If it never does, the check fails and null is returned without reading
    // the result of an unfinished task.
    std::shared_ptr<Texture2D> Load(const std::string& url, bool cache = true) {
        auto load = Ossel::NetResMgr()->LoadTexture(url, cache);
        EXPECT_TRUE(StarTest::PumpUntilComplete(runtime, load));
        return load.IsCompleted() ? load.Result() : nullptr;
    }
};

// The data folder and the server belong to the fixture and outlive the GameRun objects local to
// each test. That is what lets a second run find the first one's files, and lets requests be
// counted across runs.
class NetResManagerTest : public testing::Test {
protected:
    void SetUp() override {
        server.Route("GET", "/pics/avatar.png", [](const auto&) {
            StarTest::LocalHttpServer::Response response;
            response.body = StarTest::Png(6, 4, 0x3366CCFF);
            response.headers = {{"Content-Type", "image/png"}};
            return response;
        });
        // The download itself succeeds here; it is the decoding of the body that fails.
        server.Route("GET", "/pics/broken.png", [](const auto&) {
            StarTest::LocalHttpServer::Response response;
            response.body = "not a picture";
            return response;
        });
    }
    size_t Requests(const std::string& path) const {
        size_t count = 0;
        for (auto& request : server.Received()) count += request.path == path;
        return count;
    }

    StarTest::TempDir data;
    StarTest::LocalHttpServer server;
};

} // namespace

// The hash covers the whole URL, query included, while the extension is taken from the path alone.
// For "a.PNG?v=1.2#top" the query and fragment are cut first, which leaves "a.PNG" and so ".PNG",
// with its case kept. In the URL ending in "/etc/passwd" the last segment has no dot, so the
// earlier ".png" does not count. The function is static and needs no running engine.
TEST(NetResFileNameTest, TheExtensionComesFromThePathsLastSegmentOnlyAndIsPlain) {
    struct Case {
        std::string url;
        std::string extension;
    } cases[] = {
        {"https://cdn.example/pics/a.png", ".png"},
        {"https://cdn.example/pics/a.PNG?v=1.2#top", ".PNG"},
        {"https://cdn.example/pics/avatar", ""},
        {"https://cdn.example/v1.2/avatar", ""},     // the dot is in a folder
        {"https://cdn.example", ""},                 // the dot is in the host
        {"https://cdn.example/a.toolong", ""},       // more than five characters
        {"https://cdn.example/a.p%2Fg", ""},         // not letters and digits
        {"https://cdn.example/a.png/../../../../etc/passwd", ""},
        {"https://cdn.example/x.jpg\\..\\..\\evil", ""},
        {"file.jpg", ".jpg"},
    };
    for (auto& c : cases) EXPECT_EQ(NetResManager::GetMd5HashFileName(c.url), Md5(c.url) + c.extension) << c.url;
}

// Named by the whole URL's text after its last ".", this picture would be "<md5>.png/escaped",
// a file beneath a folder of its own instead of in the cache folder.
TEST_F(NetResManagerTest, AHostileUrlIsCachedInsideTheCacheFolder) {
    GameRun run(data.Path());
    // The query holds slashes and dots, but the route still matches on the path, so a real picture
    // arrives and has to be stored under a name derived from this URL.
    std::string hostile = server.Url("/pics/avatar.png") + "?x=/../../../../outside.png/escaped";
    auto texture = run.Load(hostile);
    ASSERT_NE(texture, nullptr);
    fs::path textures = fs::path(ResUtility::GetNetCacheRootPath()) / "Textures";
    fs::path cached = NetResManager::GetCacheTexurePath(hostile);
    EXPECT_EQ(cached.parent_path(), textures);
    EXPECT_TRUE(fs::exists(cached));
    size_t files = 0;
    // Counts files in the whole data folder, not just in Textures, so a picture stored in some
    // other subfolder would show up as well.
    for (auto& entry : fs::recursive_directory_iterator(data.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u); // the picture and the catalog
}

TEST_F(NetResManagerTest, ACachedPictureIsReadFromDiskOnTheNextRunWithoutADownload) {
    std::string url = server.Url("/pics/avatar.png");
    {
        // The inner block destroys the first engine before the second is made. Nothing in memory
        // carries over, and the second run has only the folder to go by.
        GameRun first(data.Path());
        auto texture = first.Load(url);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), 6);
        EXPECT_EQ(texture->Height(), 4);
        EXPECT_TRUE(Ossel::NetResMgr()->CheckHasCache(url));
    }
    ASSERT_EQ(Requests("/pics/avatar.png"), 1u);
    fs::path root = data.Path() / "NetResources";
    auto catalog = Engine::Files::ReadAll((root / "catlog.json").string());
    ASSERT_TRUE(catalog);
    // The catalog lists file names and not URLs. The text is compared exactly, so a change of key,
    // spacing or layout fails here.
    EXPECT_EQ(*catalog, R"({"files":[")" + NetResManager::GetMd5HashFileName(url) + R"("]})");

    GameRun second(data.Path());
    auto texture = second.Load(url);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Requests("/pics/avatar.png"), 1u);
    EXPECT_EQ(texture->Width(), 6);
    // The name keeps the URL's ".png" although the stored bytes are JPEG, so the extension must
    // not be used to choose a decoder.
    EXPECT_EQ(texture->FilePath(), NetResManager::GetCacheTexurePath(url));
    // Stored as JPEG: the colour survives within its loss.
    auto& pixels = texture->GetPixels32();
    // The first four bytes are the first pixel's red, green, blue and alpha. The served colour is
    // 0x3366CCFF, so red may lie between 45 and 57 around 0x33, which is 51.
    EXPECT_NEAR(pixels[0], 0x33, 6);
    EXPECT_NEAR(pixels[1], 0x66, 6);
    EXPECT_NEAR(pixels[2], 0xCC, 6);
}

TEST_F(NetResManagerTest, WithoutCachingNothingIsWritten) {
    GameRun run(data.Path());
    ASSERT_NE(run.Load(server.Url("/pics/avatar.png"), false), nullptr);
    EXPECT_FALSE(Ossel::NetResMgr()->CheckHasCache(server.Url("/pics/avatar.png")));
    EXPECT_FALSE(fs::exists(data.Path() / "NetResources/Textures"));
}

// The three cases fail at different stages: the server answers with a 404, no server answers at
// all so there is no status line to log, and a body arrives that does not decode. Each must log
// the URL and leave no cache entry, so that a failure is not remembered as a picture.
TEST_F(NetResManagerTest, FailedDownloadsAreLoggedAndYieldNothing) {
    GameRun run(data.Path());
    struct Case {
        std::string url;
        std::string logged;
    } cases[] = {
        {server.Url("/pics/missing.png"), "Get HttpError HTTP/1.1 404"},
        {"http://127.0.0.1:" + std::to_string(StarTest::LocalHttpServer::UnusedPort()) + "/a.png", "Get HttpError "},
        {server.Url("/pics/broken.png"), "Load texture failed: the bytes are neither a PNG nor a JPEG url = "},
    };
    for (auto& c : cases) {
        run.log.Clear();
        EXPECT_EQ(run.Load(c.url), nullptr) << c.url;
        EXPECT_TRUE(run.log.ContainsFragment(Engine::LogType::Error, c.logged)) << c.url;
        EXPECT_TRUE(run.log.ContainsFragment(Engine::LogType::Error, "url = " + c.url)) << c.url;
        EXPECT_FALSE(Ossel::NetResMgr()->CheckHasCache(c.url)) << c.url;
    }
}

TEST_F(NetResManagerTest, ACatalogThatDoesNotParseCountsAsEmptyAndIsWrittenAgain) {
    fs::create_directories(data.Path() / "NetResources");
    // The JSON breaks off in the middle of a value, like a file whose end was lost. It is in place
    // before the engine starts.
    ASSERT_TRUE(Engine::Files::WriteAtomic((data.Path() / "NetResources/catlog.json").string(), "{\"files\": [tru"));
    GameRun run(data.Path());
    std::string url = server.Url("/pics/avatar.png");
    EXPECT_FALSE(Ossel::NetResMgr()->CheckHasCache(url));
    EXPECT_TRUE(run.log.ContainsFragment(Engine::LogType::Error, "catlog.json is not readable"));
    ASSERT_NE(run.Load(url), nullptr);
    EXPECT_EQ(Requests("/pics/avatar.png"), 1u);
    EXPECT_EQ(*Engine::Files::ReadAll((data.Path() / "NetResources/catlog.json").string()),
              R"({"files":[")" + NetResManager::GetMd5HashFileName(url) + R"("]})");
}

TEST_F(NetResManagerTest, APictureTheCatalogListsButTheDiskLostIsFetchedAgain) {
    std::string url = server.Url("/pics/avatar.png");
    GameRun run(data.Path());
    ASSERT_NE(run.Load(url), nullptr);
    // Only the file goes; the manager's catalog still lists it. The second load therefore has to
    // check the disk as well, and the request count of 2 shows that it did.
    fs::remove(NetResManager::GetCacheTexurePath(url));
    ASSERT_NE(run.Load(url), nullptr);
    EXPECT_EQ(Requests("/pics/avatar.png"), 2u);
    EXPECT_TRUE(fs::exists(NetResManager::GetCacheTexurePath(url)));
}

TEST_F(NetResManagerTest, ClearingTheCacheEmptiesTheFolderAndTheCatalog) {
    std::string url = server.Url("/pics/avatar.png");
    GameRun run(data.Path());
    ASSERT_NE(run.Load(url), nullptr);
    ResUtility::ClearNetResCache();
    // The catalog lies in this folder too, so empty means that both the pictures and the list are
    // gone. The folder itself must remain, since is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(data.Path() / "NetResources"));
    // The same manager is still running, so its list in memory has to be cleared along with the
    // files.
    EXPECT_FALSE(Ossel::NetResMgr()->CheckHasCache(url));
}

// Pictures past the limits are refused before their pixels are decoded, and never cached: wider
// or taller than 2048 pixels, or a file of more than 4 MiB, whose download stops there.
TEST_F(NetResManagerTest, PicturesPastTheLimitsAreRefusedUndecoded) {
    auto serve = [&](const std::string& path, const std::string& body) {
        // The handler runs after this lambda has returned, so it holds its own copy of the body.
        server.Route("GET", path, [body](const auto&) {
            StarTest::LocalHttpServer::Response response;
            response.body = body;
            return response;
        });
        return server.Url(path);
    };
    // A uniform grey image of 10 x 3000 pixels at four bytes each, 120,000 bytes before encoding.
    // Only its height is past the limit.
    std::string tallJpeg = *Texture2D("tall", "", 10, 3000, std::vector<std::uint8_t>(10 * 3000 * 4, 0x80)).EncodeToJPG();
    struct Case {
        std::string url;
        std::string logged;
    } cases[] = {
        {serve("/pics/wide.png", StarTest::Png(2049, 1)), "Load texture failed: the PNG is 2049 x 1 pixels, more than 2048 x 2048"},
        {serve("/pics/tall.jpg", tallJpeg), "Load texture failed: the JPEG is 10 x 3000 pixels, more than 2048 x 2048"},
        {serve("/pics/huge.png", StarTest::Png(4, 4) + std::string(4 * 1024 * 1024, '\0')), "Get HttpError Response body too large"},
    };
    GameRun run(data.Path());
    for (auto& c : cases) {
        run.log.Clear();
        EXPECT_EQ(run.Load(c.url), nullptr) << c.url;
        EXPECT_TRUE(run.log.ContainsFragment(Engine::LogType::Error, c.logged)) << c.url;
        EXPECT_FALSE(Ossel::NetResMgr()->CheckHasCache(c.url)) << c.url;
    }
    // The limit is inclusive: 2049 was refused above, and 2048 passes.
    auto edge = run.Load(serve("/pics/edge.png", StarTest::Png(2048, 1)));
    ASSERT_NE(edge, nullptr) << "a picture at the limit loads";
    EXPECT_EQ(edge->Width(), 2048);
}

// The limits are settings: a game for smaller pictures refuses the 6 x 4 avatar.
TEST_F(NetResManagerTest, TheLimitsComeFromTheResourceSettings) {
    GameRun run(data.Path());
    // This overwrites the settings file that the fixture copied, after the manager was
    // initialised, so the test also requires the limits to be read no earlier than the load. The
    // avatar's height of 4 is within the limit; its width of 6 is what gets it refused.
    run.Write("resources/Ossel/Settings/ResSettings.json", R"({"netResCachePath": "NetResources", "netPictureMaxSide": 4})");
    EXPECT_EQ(run.Load(server.Url("/pics/avatar.png")), nullptr);
    EXPECT_TRUE(run.log.ContainsFragment(Engine::LogType::Error, "the PNG is 6 x 4 pixels, more than 4 x 4"));
}
