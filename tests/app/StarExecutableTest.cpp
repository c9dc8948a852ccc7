// The star executable as a person or CI runs it: offscreen, on the demo scene, with scripts and
// screenshots; exit codes and messages as the README promises.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/sdl/SdlLibrary.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/app/StarProcess.h"
#include "tests/support/TempDir.h"

namespace {

std::filesystem::path Executable() { return StarTest::BinaryDir() / "app/star"; }

class StarExecutable : public ::testing::Test {
protected:
    // Runs star offscreen on the demo scene, with its data in the test's folder; from the
    // repository's top folder unless another working folder is given.
    StarTest::StarExit Star(const std::string& arguments, const std::filesystem::path& executable = Executable(),
                            const std::string& workingFolder = ".") {
        return StarTest::RunStar(workingFolder,
                                 "--offscreen --native-sdk none --data-dir '" + (dir / "data") + "' " +
                                     (arguments.find("--scene") == std::string::npos ? "--scene Demo/Demo " : "") + arguments,
                                 dir / "stderr.txt", executable);
    }
    std::string Script(const std::string& text, const std::string& name = "smoke.txt") {
        std::string file = dir / name;
        std::ofstream(file) << text;
        return file;
    }

    StarTest::TempDir dir;
};

TEST_F(StarExecutable, AScriptThatHoldsEndsWithZeroAndItsScreenshot) {
    std::string shot = dir / "demo.png";
    auto run = Star("--script '" + Script("frames 2\n"
                                          "expect-text Canvas/header_tr/title_txtpro 星光经纪公司\n"
                                          "expect-text Canvas/header_tr/money_txtpro 金币 1.23万    红包 0.35元\n"
                                          "tap Canvas/tabs_tr/tab1_tr\n"
                                          "screenshot " + shot + "\n"
                                          "quit\n") + "'");
    EXPECT_EQ(run.code, 0) << run.errors;
    Engine::SurfacePtr png(IMG_Load(shot.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
}

TEST_F(StarExecutable, AFailedExpectationEndsWithOneAndNamesItsLine) {
    auto run = Star("--script '" + Script("frames 1\nexpect-text Canvas/header_tr/title_txtpro 别的公司\nquit\n") + "'");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.errors.find("smoke.txt:2: expect-text Canvas/header_tr/title_txtpro 别的公司: the text is \"星光经纪公司\""),
              std::string::npos)
        << run.errors;
}

TEST_F(StarExecutable, WhatCannotBeReadEndsWithTwo) {
    auto badScript = Star("--script '" + Script("frames 1\nfly Canvas\n") + "'");
    EXPECT_EQ(badScript.code, 2);
    EXPECT_NE(badScript.errors.find("smoke.txt:2: unknown command: fly Canvas"), std::string::npos) << badScript.errors;
    auto missing = Star("--script missing.txt");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.errors.find("missing.txt: the script cannot be read"), std::string::npos) << missing.errors;
    for (const char* flags : {"--assets /no/such/folder", "--size big", "--no-such-flag", "--native-sdk jni"}) {
        auto badFlag = Star(flags);
        EXPECT_EQ(badFlag.code, 2) << flags << ": " << badFlag.errors;
    }
    auto noScene = Star("--scene Nowhere/Nothing --screenshot '" + (dir / "x.png") + "'");
    EXPECT_EQ(noScene.code, 2);
    EXPECT_NE(noScene.errors.find("No scene \"Nowhere/Nothing\""), std::string::npos) << noScene.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    // A scene file that is there but does not parse is named with where it stops.
    std::filesystem::create_directories(dir / "keyed/Game");
    std::ofstream(dir / "keyed/Game/Torn.json") << "{\"kind\": \"scene\",\n \"roots\": [";
    auto torn = Star("--scene '" + (dir / "keyed/Game/Torn.json") + "' --screenshot '" + (dir / "x.png") + "'");
    EXPECT_EQ(torn.code, 2);
    EXPECT_NE(torn.errors.find("The scene \"Game/Torn\" cannot be read: " + (dir / "keyed/Game/Torn.json") + ": parse error at line 2"),
              std::string::npos)
        << torn.errors;
    EXPECT_EQ(torn.errors.find("No scene"), std::string::npos) << torn.errors;
}

// Files that pass for a script on the command line but give no text: a read error, and a socket
// that cannot be opened. Neither is an empty script that holds.
TEST_F(StarExecutable, AScriptFileThatCannotBeReadEndsWithTwo) {
    std::string socketPath = dir / "script.sock";
    int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const std::string& file : {std::string("/proc/self/mem"), socketPath}) {
        auto run = Star("--script '" + file + "'");
        EXPECT_EQ(run.code, 2) << file << ": " << run.errors;
        std::string name = std::filesystem::path(file).filename().string();
        EXPECT_NE(run.errors.find(name + ": the script cannot be read"), std::string::npos) << run.errors;
    }
    ::close(socket);
}

// Wherever it is started from, the executable finds its assets beside itself, in its build
// folder or where it is installed, or where --assets says.
TEST_F(StarExecutable, FindsItsAssetsFromAnyFolder) {
    std::string demo = Script("expect-text Canvas/header_tr/title_txtpro 星光经纪公司\nquit\n");
    std::string elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    auto built = Star("--script '" + demo + "'", Executable(), elsewhere);
    EXPECT_EQ(built.code, 0) << built.errors;

    std::string fixture = Script("expect-active Canvas/UIMain\nquit\n", "fixture.txt");
    auto told = Star("--assets '" + (StarTest::SourceDir() / "tests/fixtures/assets").string() + "' --scene Game/Game --script '" + fixture + "'",
                     Executable(), elsewhere);
    EXPECT_EQ(told.code, 0) << told.errors;

    std::string prefix = dir / "prefix";
    std::string install = std::string(STAR_CMAKE_COMMAND) + " --install '" + StarTest::BinaryDir().string() + "' --component star --prefix '" +
                          prefix + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    auto installed = Star("--script '" + demo + "'", std::filesystem::path(prefix) / "bin/star", elsewhere);
    EXPECT_EQ(installed.code, 0) << installed.errors;
}

TEST_F(StarExecutable, AScreenshotAfterSomeFramesShowsTheScene) {
    std::string shot = dir / "frames.png";
    auto run = Star("--fake-clock --start-time 2026-01-01T08:00:00+08:00 --frames 3 --size 360x640 --screenshot '" + shot + "'");
    EXPECT_EQ(run.code, 0) << run.errors;
    Engine::SurfacePtr png(IMG_Load(shot.c_str()));
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->w, 360);
    Engine::SurfacePtr argb(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    // The recruit button at (360, 1070) of the 720 x 1280 canvas is orange.
    Uint32 pixel = static_cast<const Uint32*>(argb->pixels)[(640 - 535) * (argb->pitch / 4) + 180];
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF9A2Eu);
}

} // namespace
