// One run of the game in the test process: however it ends once the engine has started, what the
// start-up kept is saved.
#include <gtest/gtest.h>

#include <fstream>

#include "app/star/Game.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/PlayerPrefs.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/support/TempDir.h"

namespace Star::App {
namespace {

// Keeps a setting at start-up, as the game's records do, in the runs of this test only.
bool keepAtStartUp = false;
const bool registered = Engine::Application::RegisterStartupHook("Test.KeepsASetting", [] {
    if (keepAtStartUp) Engine::PlayerPrefs::SetInt("test_started", 1);
});

TEST(GameRun, WhatTheStartUpKeptIsSavedHoweverTheRunEnds) {
    struct Case {
        const char* what;
        const char* scene;
        const char* script; // null: a screenshot run
        int code;
    };
    const Case cases[] = {
        {"a script that quits", "Demo/Demo", "frames 1\nquit\n", 0},
        {"a failed script line", "Demo/Demo", "expect-active Canvas/nothing\n", 1},
        {"a scene that is missing", "Nowhere/Nothing", nullptr, 2},
    };
    keepAtStartUp = true;
    for (const Case& c : cases) {
        StarTest::TempDir dir;
        GameOptions options;
        options.offscreen = true;
        options.nativeSdk = Engine::NativeSdkMode::None;
        options.dataDir = dir / "data";
        options.scene = c.scene;
        options.fakeClock = true;
        if (c.script) {
            options.script = dir / "s.txt";
            std::ofstream(options.script) << c.script;
        } else {
            options.screenshot = dir / "shot.png";
            options.frames = 1;
        }
        EXPECT_EQ(RunGame(options), c.code) << c.what;
        auto prefs = Engine::Files::ReadAll(dir / "data/prefs.json");
        ASSERT_TRUE(prefs) << c.what;
        EXPECT_NE(prefs->find("\"test_started\": 1"), std::string::npos) << c.what << ": " << *prefs;
    }
    keepAtStartUp = false;
}

} // namespace
} // namespace Star::App
