// Script mode: the parser's rules, and scripts run against a real scene on the fake clock.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/star/Script.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/runtime/Application.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/sdl/Shell.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/support/TempDir.h"

namespace Star::App {
namespace {

TEST(ScriptParser, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    auto parsed = ParseScript("# smoke test\n"
                              "frames 3\n"
                              "\n"
                              "wait 0.5\n"
                              "  tap UIRoot/Canvas_Popup/btnSure_tr  \r\n"
                              "expect-text UIRoot/title_txtpro 恭喜 获得\n"
                              "expect-text \"UIRoot/a b\" \"say \\\"hi\\\"\"\n"
                              "expect-active UIRoot/x\n"
                              "expect-inactive UIRoot/y\n"
                              "screenshot out/shot.png\n"
                              "quit",
                              "smoke.txt");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.lines.size(), 9u);
    EXPECT_EQ(parsed.lines[0].number, 2);
    EXPECT_EQ(parsed.lines[1].arguments, std::vector<std::string>{"0.5"});
    EXPECT_EQ(parsed.lines[2].arguments, std::vector<std::string>{"UIRoot/Canvas_Popup/btnSure_tr"});
    EXPECT_EQ(parsed.lines[3].arguments, (std::vector<std::string>{"UIRoot/title_txtpro", "恭喜 获得"}));
    EXPECT_EQ(parsed.lines[4].arguments, (std::vector<std::string>{"UIRoot/a b", "say \"hi\""}));
    EXPECT_EQ(parsed.lines[8].command, "quit");
    EXPECT_EQ(parsed.lines[8].number, 11);
}

TEST(ScriptParser, NamesTheFirstBadLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"jump UIRoot/a", "unknown command"},         {"tap", "missing argument"},
        {"frames -1", "not a frame count"},           {"frames many", "not a frame count"},
        {"wait soon", "not a number of seconds"},     {"wait -2", "not a number of seconds"},
        {"tap \"UIRoot/a", "unclosed quote"},         {"quit now", "too many arguments"},
        {"expect-active a b", "too many arguments"},  {"expect-text UIRoot/a", "missing argument"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseScript(std::string("frames 1\n") + c.line + "\nframes 2\n", "s.txt");
        EXPECT_EQ(parsed.error, std::string("s.txt:2: ") + c.why + ": " + c.line);
    }
}

// Counts the clicks of the button on its node into a label, and hides "badge" at the second;
// a third click asks the game to quit.
class ClickCounter : public Engine::Component {
public:
    void Deserialize(const Engine::Json&) override {
        label = LayoutComponent<Engine::RichText>("count_txtpro");
        badge = LayoutNode("badge");
    }

protected:
    void Awake() override {
        GetComponent<Engine::Button>()->OnClickAsObservable().Subscribe([this](const Engine::Unit&) {
            ++clicks;
            label->SetText("点了" + std::to_string(clicks) + "次");
            if (clicks == 2) badge->SetActive(false);
            if (clicks == 3) Engine::Application::Quit();
        }).AddTo(GetCancellationTokenOnDestroy());
    }

private:
    int clicks = 0;
    Engine::RichText* label = nullptr;
    Engine::Node* badge = nullptr;
};
const bool registered = Engine::ComponentRegistry::Register<ClickCounter>("Test.ClickCounter");

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        using nlohmann::ordered_json;
        auto node = [](const char* name, float x, float y, ordered_json components, ordered_json children = ordered_json::array()) {
            return ordered_json{{"name", name},
                                {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"anchoredPosition", {x, y}}, {"size", {300, 100}}}},
                                {"components", components},
                                {"children", children}};
        };
        ordered_json button = node("button", 360, 640, {{{"type", "Image"}, {"color", "#ff9a2e"}}, {{"type", "Button"}}, {{"type", "Test.ClickCounter"}}},
                                   {node("count_txtpro", 150, 50, {{{"type", "RichText"}, {"text", "点了0次"}}}),
                                    node("badge", 150, 150, {{{"type", "Image"}}})});
        ordered_json scene{{"kind", "scene"},
                           {"roots",
                            {{{"name", "UIRoot"},
                              {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}}, {{"type", "GraphicRaycaster"}}}},
                              {"children", {button, node("hidden", 100, 100, {{{"type", "Image"}}})}}},
                             {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}}}};
        scene["roots"][0]["children"][1]["active"] = false;
        std::filesystem::create_directories(dir.Path() / "keyed/Test");
        std::ofstream(dir.Path() / "keyed/Test/Clicks.json") << scene.dump();
        Engine::AssetDatabase::Current().SetRoot(dir.Path());
        Engine::ShellOptions options;
        options.offscreen = true;
        options.width = 360, options.height = 640;
        options.audio = false;
        shell = std::make_unique<Engine::Shell>(options);
        auto load = Engine::KeyedAssets::LoadSceneAsync("Test/Clicks");
        ASSERT_TRUE(runtime.RunUntil([&] { return load.IsCompleted(); }, 5));
    }
    ScriptRunner::Outcome Run(const std::string& text) {
        auto parsed = ParseScript(text, "s.txt");
        EXPECT_EQ(parsed.error, "");
        ScriptRunner runner(driver, [this](const std::string& file) { return shell->SaveScreenshot(file); });
        return runner.Run(parsed.lines, "s.txt");
    }

    Engine::FakeTimeRuntime runtime;
    Engine::UiDriver driver{runtime};
    StarTest::TempDir dir;
    std::unique_ptr<Engine::Shell> shell;
};

TEST_F(Scripts, APassingScriptTapsWaitsChecksAndTakesAScreenshot) {
    std::string shot = dir / "shots/after.png";
    double start = runtime.Clock().RealtimeSinceStartup();
    auto outcome = Run("frames 2\n"
                       "expect-text UIRoot/button/count_txtpro 点了0次\n"
                       "expect-active UIRoot/button/badge\n"
                       "expect-inactive UIRoot/hidden\n"
                       "expect-inactive UIRoot/nothing/here\n"
                       "tap UIRoot/button\n"
                       "expect-text UIRoot/button/count_txtpro 点了1次\n"
                       "tap UIRoot/button\n"
                       "expect-inactive UIRoot/button/badge\n"
                       "wait 2.5\n"
                       "screenshot " + shot + "\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_FALSE(outcome.quit);
    EXPECT_GE(runtime.Clock().RealtimeSinceStartup() - start, 2.5);
    Engine::SurfacePtr png(IMG_Load(shot.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 360);
    EXPECT_EQ(png->h, 640);
}

// A wait is whole frames of 1/60 s: exactly that much time, wherever the clock stands.
TEST_F(Scripts, AWaitRunsExactlyItsSecondsOfFrames) {
    struct Case {
        int framesBefore;
        const char* seconds;
        int frames;
    };
    const Case cases[] = {{0, "0.5", 30}, {123, "1", 60}, {7, "2.5", 150}, {0, "0.01", 1}, {5, "0", 0}};
    for (const Case& c : cases) {
        runtime.RunFrames(c.framesBefore);
        double start = runtime.Clock().RealtimeSinceStartup();
        auto outcome = Run(std::string("wait ") + c.seconds + "\n");
        EXPECT_FALSE(outcome.failed) << outcome.message;
        EXPECT_NEAR(runtime.Clock().RealtimeSinceStartup() - start, c.frames / 60.0, 1e-9) << "wait " << c.seconds;
    }
}

TEST_F(Scripts, TheFirstFailedLineStopsTheRunAndIsNamed) {
    struct Case {
        const char* failing;
        const char* message;
    };
    const Case cases[] = {
        {"expect-text UIRoot/button/count_txtpro 点了9次",
         "s.txt:2: expect-text UIRoot/button/count_txtpro 点了9次: the text is \"点了0次\", not \"点了9次\""},
        {"expect-active UIRoot/hidden", "s.txt:2: expect-active UIRoot/hidden: the element is inactive"},
        {"expect-active UIRoot/missing", "s.txt:2: expect-active UIRoot/missing: no element at UIRoot/missing"},
        {"expect-inactive UIRoot/button", "s.txt:2: expect-inactive UIRoot/button: the element is active"},
        {"tap UIRoot/missing", "s.txt:2: tap UIRoot/missing: no element at UIRoot/missing"},
        {"screenshot /proc/no/such/folder/a.png", "s.txt:2: screenshot /proc/no/such/folder/a.png: no screenshot was written"},
    };
    for (const Case& c : cases) {
        std::string after = dir / "after.png";
        auto outcome = Run(std::string("frames 1\n") + c.failing + "\nscreenshot " + after + "\n");
        EXPECT_TRUE(outcome.failed) << c.failing;
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(std::filesystem::exists(after)) << "nothing after the failed line runs";
    }
}

TEST_F(Scripts, AQuitLineEndsTheScript) {
    auto byScript = Run("frames 1\nquit\nexpect-text UIRoot/button/count_txtpro never\n");
    EXPECT_FALSE(byScript.failed);
    EXPECT_TRUE(byScript.quit);
}

TEST_F(Scripts, TheGamesQuitRequestEndsTheScript) {
    auto outcome = Run("tap UIRoot/button\ntap UIRoot/button\ntap UIRoot/button\nwait 3600\nexpect-text UIRoot/button/count_txtpro never\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_TRUE(outcome.quit);
    EXPECT_LT(runtime.Clock().RealtimeSinceStartup(), 10) << "the hour's wait ended with the quit";
}

} // namespace
} // namespace Star::App
