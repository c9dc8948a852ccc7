// The investment and film tabs as a player meets them in the desktop build: the star executable
// plays docs/screens/invest.txt and economy.txt on their stage scenes (the purchases, the star
// chooser, one key starting both films, ten minutes away, the payout) and takes every screenshot.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>
#include <vector>

#include "platform/sdl/SdlLibrary.h"
#include "tests/app/StarProcess.h"
#include "tests/support/TempDir.h"

namespace {

// star offscreen on a stage scene, in the test's folder, with a back end that cannot be reached
// (the tabs need none).
StarTest::StarExit Star(const StarTest::TempDir& dir, const std::string& scene, const std::string& script) {
    return StarTest::RunStar(dir.Path(),
                             "--offscreen --fake-clock --size 405x720 --data-dir data --base-url http://127.0.0.1:9 --scene " + scene +
                                 " --script '" + (StarTest::SourceDir() / "docs/screens" / script).string() + "'",
                             dir / "stderr.txt");
}

void ExpectScreenshots(const StarTest::TempDir& dir, const std::vector<std::string>& shots) {
    for (const auto& shot : shots) {
        Engine::SurfacePtr png(IMG_Load((dir / (shot + ".png")).c_str()));
        ASSERT_NE(png, nullptr) << shot;
        EXPECT_EQ(png->w, 405) << shot;
        EXPECT_EQ(png->h, 720) << shot;
    }
}

} // namespace

TEST(EarningStages, TheInvestmentTabBuysWithOneKey) {
    StarTest::TempDir dir;
    const auto run = Star(dir, "Dev/Invest", "invest.txt");
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectScreenshots(dir, {"invest", "invest-onekey"});
}

TEST(EarningStages, AFilmIsCastShotAndPaid) {
    StarTest::TempDir dir;
    const auto run = Star(dir, "Dev/Economy", "economy.txt");
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectScreenshots(dir, {"economy", "chooser", "slotted", "shooting", "finished", "paid"});
}
