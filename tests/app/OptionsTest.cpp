/*
 * Checks how the game's start options are read: times, durations, flags, the asset folder and the
 * scene argument. The parsers are tested with tables of good and bad texts, the folder search with
 * a temporary tree. The asset folder test changes STAR_ASSET_ROOT for the whole process and clears
 * it at its end, and the scene test needs a working directory from which tests/fixtures can be
 * reached.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/star/Options.h"
#include "tests/support/TempDir.h"

namespace Star::App {
namespace {

TEST(StartTime, ReadsIsoTimesWithTheirZones) {
    struct Case {
        const char* text;
        std::int64_t utcMilliseconds;
        // The zone's distance from UTC, positive to the east: -04:30 is -(4 * 3600 + 1800) =
        // -16200.
        std::int32_t offsetSeconds;
    };
    // The first four texts name the same instant: 08:00 less 8 hours and 19:30 plus 4.5 hours are
    // both midnight UTC, and a text without a zone is read as UTC.
    const Case cases[] = {
        {"2026-01-01T00:00:00Z", 1767225600000, 0},
        {"2026-01-01T08:00:00+08:00", 1767225600000, 8 * 3600},
        {"2025-12-31T19:30:00-04:30", 1767225600000, -(4 * 3600 + 1800)},
        {"2026-01-01 00:00", 1767225600000, 0},
        {"2026-01-01T00:00:01.250", 1767225601250, 0},
        {"2024-02-29T12:00:00Z", 1709208000000, 0},
    };
    for (const Case& c : cases) {
        auto parsed = ParseStartTime(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->utcMilliseconds, c.utcMilliseconds) << c.text;
        EXPECT_EQ(parsed->offsetSeconds, c.offsetSeconds) << c.text;
    }
    // Among these are a date without a time, a month 13, 29 February outside a leap year, hour 24,
    // a cut-off zone, trailing text and signs inside the number fields.
    for (const char* bad : {"", "2026-01-01", "2026-13-01T00:00Z", "2025-02-29T00:00Z", "2026-01-01T24:00Z",
                            "2026-01-01T00:00:00+8", "2026-01-01T00:00:00Zjunk", "tomorrow", "2026-01-01T-1:00Z",
                            "2026-01-01T00:-5Z", "2026-01-01T00:00:-1Z", "2026-01-01T00:00+-1:00"})
        EXPECT_FALSE(ParseStartTime(bad)) << bad;
}

TEST(CommandLine, ReadsTheFlagsAndRefusesBadOnes) {
    // Puts the program name in front, as argv[0]. The code starts at -1, a value no test expects,
    // so a result left over from the previous call cannot pass for a new one.
    auto parse = [](std::vector<const char*> args, int& code) {
        args.insert(args.begin(), "star");
        code = -1;
        return ParseCommandLine(static_cast<int>(args.size()), args.data(), code);
    };
    int code;
    auto defaults = parse({}, code);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->scene, "Loading/Loading");
    EXPECT_EQ(defaults->nativeSdk, Engine::NativeSdkMode::Simulator);
    EXPECT_FALSE(defaults->fakeClock);
    EXPECT_FALSE(defaults->seed);

    auto full = parse({"--offscreen", "--fake-clock", "--start-time", "2026-01-01T08:00:00+08:00", "--native-sdk", "none",
                       "--data-dir", "/tmp/d", "--base-url", "http://127.0.0.1:8686/prod", "--ca-file", "ca.pem",
                       "--screenshot", "a.png", "--frames", "5", "--size", "360x640", "--seed", "-7"},
                      code);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->offscreen);
    EXPECT_EQ(full->startTime->utcMilliseconds, 1767225600000);
    EXPECT_EQ(full->nativeSdk, Engine::NativeSdkMode::None);
    EXPECT_EQ(full->dataDir, "/tmp/d");
    EXPECT_EQ(full->baseUrl, "http://127.0.0.1:8686/prod");
    EXPECT_EQ(full->caFile, "ca.pem");
    EXPECT_EQ(full->frames, 5);
    EXPECT_EQ(full->width, 360);
    EXPECT_EQ(full->height, 640);
    // A value may begin with a dash: "-7" is taken as the seed, not as another flag.
    EXPECT_EQ(full->seed, -7);

    // Each row must fail by itself. Some flags are fine only in company: --frames 5 passes above
    // because --screenshot is there, and --start-time because --fake-clock is.
    const std::vector<std::vector<const char*>> bad{
        {"--start-time", "2026-01-01T00:00Z"},                 // needs the fake clock
        {"--fake-clock", "--start-time", "soon"},              // not a time
        {"--native-sdk", "jni"},                               // not offered on the desktop
        {"--frames", "3"},                                     // needs a screenshot
        {"--screenshot", "a.png", "--frames", "0"},
        {"--size", "360by640"},
        {"--seed", "many"},
        {"--assets", "/no/such/folder"},
        {"--no-such-flag"},
        {"--scene"},
    };
    for (auto& args : bad) {
        EXPECT_FALSE(parse(args, code)) << args[0];
        EXPECT_EQ(code, 2) << args[0] << ": a command line that cannot be read";
    }
    // Help also yields no options, but with code 0, so a missing result alone does not mean an
    // error; the code tells the two apart.
    EXPECT_FALSE(parse({"--help"}, code));
    EXPECT_EQ(code, 0);
}

TEST(ClockDuration, ReadsUnitsInAnyMixAndRefusesTheRest) {
    // The units add up: "+1h30m" is 3,600,000 + 1,800,000 = 5,400,000 milliseconds, and "+2d12h"
    // is 60 hours or 216,000,000.
    const std::pair<const char*, std::int64_t> good[] = {
        {"+1d", 86'400'000}, {"+10m", 600'000},   {"+1h30m", 5'400'000}, {"+0.5s", 500},
        {"+2d12h", 216'000'000}, {"+0s", 0}, {"+36500d", 3'153'600'000'000},
    };
    for (auto [text, milliseconds] : good) EXPECT_EQ(ParseDuration(text), milliseconds) << text;
    // The plus sign and a unit after every number are required. The words inf and nan are refused
    // although common number parsers accept them, and 40000 days is over the limit while 36500 is
    // not.
    for (const char* bad : {"1d", "+", "+d", "+1", "+1y", "+-1d", "++1d", "+1d2", "+ 1d", "+infd", "+nanh", "+40000d", "+1d "})
        EXPECT_FALSE(ParseDuration(bad)) << bad;
}

// The folders an executable finds its assets in: built, installed, or told.
TEST(AssetFolder, IsFoundBesideTheExecutableOrWhereItIsTold) {
    StarTest::TempDir dir;
    namespace fs = std::filesystem;
    // One known subfolder is enough to recognise an asset folder: keyed here, resources in the
    // installed tree.
    fs::create_directories(dir.Path() / "build/app/assets/keyed");
    fs::create_directories(dir.Path() / "usr/share/star-agency/assets/resources");
    fs::create_directories(dir.Path() / "usr/bin");
    fs::create_directories(dir.Path() / "empty/bin/assets/art"); // neither keyed nor resources
    const char* variable = std::getenv("STAR_ASSET_ROOT");
    // The variable outranks the search beside the executable, so a value set from outside would
    // make the first expectations fail.
    ASSERT_EQ(variable, nullptr) << "the test's environment names no asset folder";
    GameOptions options;
    EXPECT_EQ(AssetRoot(options, dir.Path() / "build/app/star"), dir.Path() / "build/app/assets");
    EXPECT_EQ(AssetRoot(options, dir.Path() / "usr/bin/star"), dir.Path() / "usr/share/star-agency/assets");
    EXPECT_EQ(AssetRoot(options, dir.Path() / "empty/bin/star"), "assets") << "else the working folder's";
    // Without an executable path there is nowhere to search, and the working folder's assets are
    // used.
    EXPECT_EQ(AssetRoot(options, {}), "assets");
    ::setenv("STAR_ASSET_ROOT", "/from/the/variable", 1);
    EXPECT_EQ(AssetRoot(options, dir.Path() / "build/app/star"), "/from/the/variable");
    // Set while the variable is still in place, which shows the order: the flag, then the
    // variable, then the search.
    options.assets = "/from/the/flag";
    EXPECT_EQ(AssetRoot(options, dir.Path() / "build/app/star"), "/from/the/flag");
    ::unsetenv("STAR_ASSET_ROOT");
}

TEST(SceneArgument, AFileUnderAKeyedFolderNamesItsRootAndKey) {
    // The path is split at the keyed folder: what precedes it is the root, and what follows,
    // without ".json", is the key.
    auto fixture = LocateScene("tests/fixtures/assets/keyed/Game/Game.json");
    EXPECT_EQ(fixture.key, "Game/Game");
    EXPECT_EQ(fixture.root.filename(), "assets");
    EXPECT_TRUE(std::filesystem::is_directory(fixture.root / "keyed"));

    auto key = LocateScene("Demo/Demo");
    // A plain key comes back unchanged, and the empty root says that the argument named no asset
    // folder.
    EXPECT_TRUE(key.root.empty());
    EXPECT_EQ(key.key, "Demo/Demo");
}

} // namespace
} // namespace Star::App
