// The investment and film tabs as a player meets them in the desktop build: the star executable
// plays docs/screens/invest.txt and economy.txt on their stage scenes (the purchases, the star
// chooser, one key starting both films, ten minutes away, the payout) and takes every screenshot.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/sdl/SdlLibrary.h"
#include "tests/support/TempDir.h"

namespace {

struct Run {
    int code;
    std::string errors;
};

// star offscreen on a stage scene, in the test's folder, with a back end that cannot be reached
// (the tabs need none).
Run Star(const StarTest::TempDir& dir, const std::string& scene, const std::string& script) {
    const std::string errors = dir / "stderr.txt";
    const std::string command = "cd '" + dir.Path().string() + "' && '" + (StarTest::BinaryDir() / "app/star").string() +
                                "' --offscreen --fake-clock --size 405x720 --data-dir data --base-url http://127.0.0.1:9 --scene " + scene +
                                " --script '" + (StarTest::SourceDir() / "docs/screens" / script).string() + "' > /dev/null 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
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
