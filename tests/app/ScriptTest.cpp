// Script mode: the parser's rules, and scripts run against a real scene on the fake clock.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/star/Script.h"
#include "app/star/ScriptRunner.h"
#include "tests/app/ScriptScene.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "game/data/GameUtil.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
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

using Testing::ordered_json;

using Star::GameUtil;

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
    // The spaces around the line and the carriage return at its end are gone from the argument.
    EXPECT_EQ(parsed.lines[2].arguments, std::vector<std::string>{"UIRoot/Canvas_Popup/btnSure_tr"});
    // An unquoted text is the rest of the line, so its inner space stays. Quotes are needed for a
    // path with a space in it, and \" inside them gives a plain quote.
    EXPECT_EQ(parsed.lines[3].arguments, (std::vector<std::string>{"UIRoot/title_txtpro", "恭喜 获得"}));
    EXPECT_EQ(parsed.lines[4].arguments, (std::vector<std::string>{"UIRoot/a b", "say \"hi\""}));
    EXPECT_EQ(parsed.lines[8].command, "quit");
    EXPECT_EQ(parsed.lines[8].number, 11);
}

// The limit of a wait-until is put second whether or not the line gives one, with "10" as the
// default, and the text comes third. A line without a text has two arguments, while an empty
// quoted text gives a third, empty one. "within 3" inside quotes is part of the text and leaves
// the limit at 10.
TEST(ScriptParser, ReadsTheWaitLimitLogTextsAndClockChanges) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"wait-until **/UIMain/moneyText", {"**/UIMain/moneyText", "10"}},
        {"wait-until **/title 恭喜 获得", {"**/title", "10", "恭喜 获得"}},
        {"wait-until **/title 恭喜 获得 within 2.5", {"**/title", "2.5", "恭喜 获得"}},
        {"wait-until **/title within 30", {"**/title", "30"}},
        {"wait-until **/title \"a b\" within 3", {"**/title", "3", "a b"}},
        {"wait-until **/title \"wait within 3\"", {"**/title", "10", "wait within 3"}},
        {"wait-until **/title \"\"", {"**/title", "10", ""}},
        {"wait-until **/title \"两行\\n文字\"", {"**/title", "10", "两行\n文字"}},
        {"expect-log LocalStorage初始化结束", {"LocalStorage初始化结束"}},
        {"expect-no-log [Error] no such", {"[Error] no such"}},
        {"dump out/tree.txt", {"out/tree.txt"}},
        {"clock +1d", {"+1d"}},
        {"clock 2026-01-02 00:00", {"2026-01-02 00:00"}},
        {"pause 600", {"600"}},
        {"ads next close-first", {"next", "close-first"}},
        {"ads fill ad_unifiedrv off", {"fill", "ad_unifiedrv", "off"}},
    };
    for (const Case& c : cases) {
        auto parsed = ParseScript(c.line, "s.txt");
        ASSERT_EQ(parsed.error, "") << c.line;
        ASSERT_EQ(parsed.lines.size(), 1u);
        EXPECT_EQ(parsed.lines[0].arguments, c.arguments) << c.line;
    }
}

// Being a number is not enough for every command: "wait 1e300" and "clock +99999d" are refused by
// the parser, before any line of the script could run.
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
        {"wait-until", "missing argument"},           {"wait-until a b within soon", "not a number of seconds"},
        {"wait-until a within -1", "not a number of seconds"},
        {"wait-until a \"b\" c", "too many arguments"},
        {"expect-log", "missing argument"},           {"expect-no-log", "missing argument"},
        {"dump", "missing argument"},                 {"pause", "missing argument"},
        {"pause -5", "not a number of seconds"},      {"wait 1e300", "not a number of seconds"},
        {"clock tomorrow", "not a duration (+1d, +10m) or an ISO-8601 time"},
        {"clock -1d", "not a duration (+1d, +10m) or an ISO-8601 time"},
        {"clock +1y", "not a duration (+1d, +10m) or an ISO-8601 time"},
        {"clock +99999d", "not a duration (+1d, +10m) or an ISO-8601 time"},
        {"ads", "missing argument"},                  {"ads next", "missing argument"},
        {"ads next maybe", "not an outcome (reward, close-first, skip, error, silent)"},
        {"ads next reward now", "not ads next OUTCOME"},
        {"ads fill ad_unifiedrv", "not ads fill PLACEMENT on|off"},
        {"ads fill ad_unifiedrv yes", "not on or off"},
        {"ads show ad_unifiedrv", "not ads next or ads fill"},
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
        // The handler captures this, so the subscription is tied to the token for the component's
        // destruction.
        GetComponent<Engine::Button>()->OnClickAsObservable().Subscribe([this](const Engine::Unit&) {
            ++clicks;
            label->SetText("点了" + std::to_string(clicks) + "次");
            // LogChecksFollowTheLinesInOrder matches this text word for word, in its scripts and
            // in the messages it expects.
            Engine::Debug::Log("ClickCounter: click " + std::to_string(clicks));
            if (clicks == 2) badge->SetActive(false);
            if (clicks == 3) Engine::Application::Quit();
        }).AddTo(GetCancellationTokenOnDestroy());
    }

private:
    int clicks = 0;
    Engine::RichText* label = nullptr;
    Engine::Node* badge = nullptr;
};
// The scene JSON names the component by this string. Registration happens while the program's
// statics are set up, so the type is known before SetUp loads the scene.
const bool registered = Engine::ComponentRegistry::Register<ClickCounter>("Test.ClickCounter");

// Shows its hidden child three seconds of game time after the scene starts, and a second later
// changes the child's text.
class LateReveal : public Engine::Component {
public:
    // This component sits on reveal_tr, which is active, and not on the hidden late_tr that it
    // shows. Its count of time can therefore run while the child is still inactive.
    LateReveal() { WantUpdate(); }
    void Deserialize(const Engine::Json&) override {
        late = LayoutNode("late_tr");
        label = LayoutComponent<Engine::RichText>("late_tr/label_txtpro");
    }

protected:
    void Update() override {
        // The time is summed from the frames' deltaTime, so it moves only when frames run. Once a
        // threshold is passed, each later frame sets the same state again.
        elapsed += Engine::Time::deltaTime();
        if (elapsed >= 3) late->SetActive(true);
        if (elapsed >= 4) label->SetText("到了");
    }

private:
    double elapsed = 0;
    Engine::Node* late = nullptr;
    Engine::RichText* label = nullptr;
};
const bool registeredReveal = Engine::ComponentRegistry::Register<LateReveal>("Test.LateReveal");

// The game's daily rule on a label: whether this start is the first of the day, by the time the
// app last went to the background; and the recruits earned while away.
class DailyLabel : public Engine::Component {
public:
    DailyLabel() { WantUpdate(); }

protected:
    void Awake() override { label = GetComponent<Engine::RichText>(); }
    // The label is worked out again in each frame. After a pause or clock line a script must run a
    // frame before it checks the text, or it reads the value from before the change.
    void Update() override {
        GameUtil* util = GameUtil::Instance();
        label->SetText(std::string(util->IsFirstLoginDaily() ? "新的一天" : "今天来过") + " 招募" +
                       std::to_string(util->GetAddRecruitNumOutline()));
    }

private:
    Engine::RichText* label = nullptr;
};
const bool registeredDaily = Engine::ComponentRegistry::Register<DailyLabel>("Test.DailyLabel");

// The members are destroyed in reverse order, which matters here: runner is built on driver and
// its screenshot callback uses shell, while driver refers to runtime. Keep runtime first and
// runner last.
class Scripts : public ::testing::Test {
protected:
    // Builds the scene as JSON, writes it under the temporary folder and loads it by its key. The
    // data path and the asset root are set before the load, and the key "Test/Clicks" stands for
    // the file keyed/Test/Clicks.json below that root.
    void SetUp() override {
        using Testing::Element;
        ordered_json button =
            Element("button", 360, 640, {{{"type", "Image"}, {"color", "#ff9a2e"}}, {{"type", "Button"}}, {{"type", "Test.ClickCounter"}}},
                    {Element("count_txtpro", 150, 50, {{{"type", "RichText"}, {"text", "点了0次"}}}), Element("badge", 150, 150, {{{"type", "Image"}}})});
        auto label = [&](const char* name, const char* text) { return Element(name, 0, 0, {{{"type", "RichText"}, {"text", text}}}); };
        ordered_json first = Element("first_tr", 0, 0, {}, {label("label_txtpro", "第一")});
        first["active"] = false;
        ordered_json late = Element("late_tr", 0, 0, {}, {label("label_txtpro", "快了")});
        late["active"] = false;
        ordered_json hidden = Element("hidden", 100, 100, {{{"type", "Image"}}});
        hidden["active"] = false;
        ordered_json scene = Testing::CanvasScene(
            {button, hidden, Element("twins_tr", 0, 0, {}, {first, Element("second_tr", 0, 0, {}, {label("label_txtpro", "第二")})}),
             Element("reveal_tr", 0, 0, {{{"type", "Test.LateReveal"}}}, {late}),
             Element("daily_txtpro", 360, 200, {{{"type", "RichText"}, {"text", ""}}, {{"type", "Test.DailyLabel"}}})});
        Engine::Application::SetPersistentDataPath(dir / "data");
        std::filesystem::create_directories(dir.Path() / "keyed/Test");
        std::ofstream(dir.Path() / "keyed/Test/Clicks.json") << scene.dump();
        Engine::AssetDatabase::Current().SetRoot(dir.Path());
        // The shell draws offscreen at 360 x 640 and without audio.
        // APassingScriptTapsWaitsChecksAndTakesAScreenshot expects its picture to have exactly
        // this size.
        Engine::ShellOptions options;
        options.offscreen = true;
        options.width = 360, options.height = 640;
        options.audio = false;
        shell = std::make_unique<Engine::Shell>(options);
        auto load = Engine::KeyedAssets::LoadSceneAsync("Test/Clicks");
        // The load finishes over frames of the fake clock, so the runtime is driven until it
        // completes. If it does not within the limit, the assertion ends SetUp and the test body
        // does not run.
        ASSERT_TRUE(runtime.RunUntil([&] { return load.IsCompleted(); }, 5));
    }
    // Runs a script; one runner lasts for the test, as in the game, so log checks carry on.
    ScriptRunner::Outcome Run(const std::string& text) {
        auto parsed = ParseScript(text, "s.txt");
        EXPECT_EQ(parsed.error, "");
        // The runner is made at the first script and then kept, because it remembers the last log
        // line matched. A test that resets it gets a new one here at its next script.
        if (!runner)
            runner = std::make_unique<ScriptRunner>(driver, [this](const std::string& file) { return shell->SaveScreenshot(file); });
        return runner->Run(parsed.lines, "s.txt");
    }
    double Now() { return runtime.Clock().RealtimeSinceStartup(); }

    Engine::FakeTimeRuntime runtime;
    Engine::UiDriver driver{runtime};
    StarTest::TempDir dir;
    std::unique_ptr<Engine::Shell> shell;
    std::unique_ptr<ScriptRunner> runner;
};

// An element that does not exist counts as inactive: "UIRoot/nothing/here" passes expect-inactive.
// The badge is active at first and goes with the second tap, so the script sees both states of the
// same element.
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
    // Loading the file back shows that it is a readable picture, not just that something was
    // written. The test does not create the shots folder itself.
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
    // The seconds become frames at 60 a second: 0.5 gives 30 and 2.5 gives 150. A part of a frame
    // counts as a whole one, so 0.01 (0.6 of a frame) runs one, and 0 runs none. The clock is not
    // reset between cases, so the later ones start from odd positions.
    const Case cases[] = {{0, "0.5", 30}, {123, "1", 60}, {7, "2.5", 150}, {0, "0.01", 1}, {5, "0", 0}};
    for (const Case& c : cases) {
        runtime.RunFrames(c.framesBefore);
        double start = runtime.Clock().RealtimeSinceStartup();
        auto outcome = Run(std::string("wait ") + c.seconds + "\n");
        EXPECT_FALSE(outcome.failed) << outcome.message;
        // The tolerance is far below one frame (about 0.0167 s), so a single frame too many or too
        // few fails.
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
    // The text "never" is not on the label, so the last line would fail the script if it ran. A
    // run that has not failed therefore shows that quit stopped it.
    auto byScript = Run("frames 1\nquit\nexpect-text UIRoot/button/count_txtpro never\n");
    EXPECT_FALSE(byScript.failed);
    EXPECT_TRUE(byScript.quit);
}

TEST_F(Scripts, TheGamesQuitRequestEndsTheScript) {
    // The third tap makes ClickCounter call Application::Quit. The runner has to notice that
    // between frames of the long wait, and end with quit set and without an error, leaving the
    // last line unread.
    auto outcome = Run("tap UIRoot/button\ntap UIRoot/button\ntap UIRoot/button\nwait 3600\nexpect-text UIRoot/button/count_txtpro never\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_TRUE(outcome.quit);
    EXPECT_LT(runtime.Clock().RealtimeSinceStartup(), 10) << "the hour's wait ended with the quit";
}

TEST_F(Scripts, PatternsFindElementsWhereverTheyHangAndAMissNamesThePattern) {
    auto outcome = Run("tap **/button\n"
                       "expect-text UIRoot/*/count_txtpro 点了1次\n"
                       "expect-text **/label_txtpro 第二\n"        // the active twin, not the first in the tree
                       "expect-inactive **/first_tr/label_txtpro\n" // an inactive one when it is the only match
                       "expect-text **/first_tr/label_txtpro 第一\n"
                       "expect-inactive **/nowhere_tr\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    struct Case {
        const char* line;
        const char* message;
    };
    // The labels named label_txtpro hang two levels below UIRoot, as in UIRoot/twins_tr/second_tr,
    // so a single "*" cannot reach them. In the last case the element is found, and the message
    // gives its state instead of a miss.
    const Case misses[] = {
        {"tap **/nowhere_tr", "s.txt:1: tap **/nowhere_tr: no element at **/nowhere_tr"},
        {"expect-text UIRoot/*/label_txtpro 第二", "s.txt:1: expect-text UIRoot/*/label_txtpro 第二: no element at UIRoot/*/label_txtpro"},
        {"expect-active **/twins_tr/first_tr", "s.txt:1: expect-active **/twins_tr/first_tr: the element is inactive"},
    };
    for (const Case& c : misses) EXPECT_EQ(Run(c.line).message, c.message);
}

TEST_F(Scripts, AWaitUntilEndsWhenTheElementShowsOrFailsAtItsLimit) {
    // Already there: no frame runs.
    double start = Now();
    EXPECT_FALSE(Run("wait-until **/button/count_txtpro 点了0次").failed);
    EXPECT_EQ(Now(), start);

    // The element appears after 3 s and shows the text after 4 s of game time.
    auto late = Run("wait-until **/late_tr\nexpect-text **/late_tr/label_txtpro 快了\nwait-until **/late_tr/label_txtpro 到了 within 5\n");
    EXPECT_FALSE(late.failed) << late.message;
    // Two frames of slack cover the offset between the scene's own count of time and the moment
    // the test reads the clock.
    EXPECT_NEAR(Now() - start, 4, 2.0 / 60);

    struct Case {
        const char* line;
        double seconds;
        const char* message;
    };
    // A wait that fails uses up its whole limit, and its message adds that limit to the reason an
    // ordinary check would give. The last case has no "within", so it takes 10 s. Its text was
    // replaced at 4 s and cannot come back.
    const Case timeouts[] = {
        {"wait-until **/nowhere_tr within 0.5", 0.5, "s.txt:1: wait-until **/nowhere_tr within 0.5: still, after 0.5 s: no element at **/nowhere_tr"},
        {"wait-until UIRoot/hidden within 1", 1, "s.txt:1: wait-until UIRoot/hidden within 1: still, after 1 s: the element is inactive"},
        {"wait-until **/late_tr/label_txtpro 快了", 10,
         "s.txt:1: wait-until **/late_tr/label_txtpro 快了: still, after 10 s: the text is \"到了\", not \"快了\""},
    };
    for (const Case& c : timeouts) {
        double before = Now();
        EXPECT_EQ(Run(c.line).message, c.message);
        EXPECT_NEAR(Now() - before, c.seconds, 1e-6) << c.line;
    }
}

TEST_F(Scripts, LogChecksFollowTheLinesInOrder) {
    // A matching expect-log moves the reading position past the line it found, and expect-no-log
    // looks only at what follows that position. After "click 2" has matched, "click 1" lies behind
    // it, so expect-no-log passes and a new expect-log for it fails.
    auto outcome = Run("expect-no-log ClickCounter\n"
                       "tap UIRoot/button\n"
                       "tap UIRoot/button\n"
                       "expect-log ClickCounter: click 1\n"
                       "expect-log click 2\n"
                       "expect-no-log click 1\n" // before the line last matched: not seen again
                       "expect-no-log click 3\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_EQ(Run("expect-log click 1").message,
              "s.txt:1: expect-log click 1: no log line after \"ClickCounter: click 2\" contains \"click 1\"");
    // A third tap would log the same line but would also ask the game to quit. Written directly,
    // the line lands after the last match, where the check must see it.
    Engine::Debug::Log("ClickCounter: click 3");
    EXPECT_EQ(Run("expect-no-log click 3").message,
              "s.txt:1: expect-no-log click 3: a log line contains \"click 3\": \"ClickCounter: click 3\"");

    // A fresh runner reads from its start.
    runner.reset();
    EXPECT_EQ(Run("expect-log click 4").message, "s.txt:1: expect-log click 4: no log line since the start contains \"click 4\"");
}

TEST_F(Scripts, ADumpListsEveryElementToFindWhatToTap) {
    std::string file = dir / "out/tree.txt";
    auto outcome = Run("frames 1\ndump " + file + "\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    auto dump = Engine::Files::ReadAll(file);
    ASSERT_TRUE(dump);
    // Each line holds the path, the state and the word "interactable" or "-", separated by tabs,
    // then the text in quotes if the element has one. Inactive elements are listed too. The label
    // count_txtpro counts as interactable although the Button is on its parent.
    for (const char* line : {"UIRoot/button\tactive\tinteractable\n", "UIRoot/button/count_txtpro\tactive\tinteractable\t\"点了0次\"\n",
                             "UIRoot/hidden\tinactive\t-\n", "UIRoot/twins_tr/first_tr/label_txtpro\tinactive\t-\t\"第一\"\n",
                             "EventSystem\tactive\t-\n"})
        EXPECT_NE(dump->find(line), std::string::npos) << line << " in\n" << *dump;
    // Only the start of the message is compared, so it may go on after these words.
    EXPECT_EQ(Run("dump /proc/no/such/folder/tree.txt").message.rfind("s.txt:1: dump /proc/no/such/folder/tree.txt: the dump was not written", 0), 0u);
}

TEST_F(Scripts, TheClockMovesTheWallClockAndADayChangeReachesTheDailyRule) {
    Engine::FakeClock& clock = runtime.Fake();
    double start = Now();
    // The numbers fit one recruit for each 300 s away. The pause of 600 s gives 2, and the day
    // added by the clock line makes it 600 + 86400 = 87000 s, which gives 290. The moment of
    // leaving stays the same, but it now lies on the day before, so the daily rule turns true
    // again.
    auto outcome = Run("frames 1\n"
                       "expect-text **/daily_txtpro 新的一天 招募0\n" // never away yet
                       "pause 600\n"
                       "expect-log Pause\n"                           // the game kept the moment it left
                       "frames 1\n"
                       "expect-text **/daily_txtpro 今天来过 招募2\n" // ten minutes away: two recruits
                       "clock +1d\n"
                       "frames 1\n"
                       "expect-text **/daily_txtpro 新的一天 招募290\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    // The expected time is the 600 s of the pause plus the three "frames 1" lines. The added day
    // would show here if it moved the realtime clock as well.
    EXPECT_NEAR(Now() - start, 600 + 3.0 / 60, 1e-6) << "the clock line moves only the wall clock";

    EXPECT_FALSE(Run("clock 2026-03-10T09:30:00+08:00").failed);
    // 09:30 at +08:00 is 01:30 UTC, and this is that moment in milliseconds. The offset in the
    // script only fixes the moment; it does not become the clock's time zone.
    EXPECT_EQ(clock.UtcNowMilliseconds(), 1773106200000);
    EXPECT_EQ(clock.LocalOffsetSeconds(0), 0) << "the time zone stays";
    EXPECT_FALSE(Run("clock +1h30m").failed);
    // A duration may join units: 1h30m is 90 minutes, or 5,400,000 ms, added to the time just set.
    EXPECT_EQ(clock.UtcNowMilliseconds(), 1773106200000 + 90 * 60 * 1000);
}

// The notices come in order around the time away, and no frame runs in between.
TEST_F(Scripts, APauseDeliversBothNoticesAroundTheTimeAway) {
    struct Notice {
        bool paused;
        std::int64_t frame;
        double realtime;
        std::int64_t wall;
    };
    std::vector<Notice> notices;
    // The handler records both clocks and the frame count at the moment of each notice, so the
    // order of events inside one pause line can be checked afterwards.
    auto subscription = Engine::Application::OnPause([&](const bool& paused) {
        notices.push_back({paused, runtime.Loop().FrameCount(), Now(), runtime.Clock().UtcNowMilliseconds()});
    });
    runtime.RunFrames(5);
    std::int64_t wall = runtime.Clock().UtcNowMilliseconds();
    double start = Now();
    EXPECT_FALSE(Run("pause 3600").failed);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].paused);
    EXPECT_FALSE(notices[1].paused);
    // Equal frame counts show that the hour passed without a frame. The first notice still carries
    // the old time on both clocks, so it is sent before they move, and the second comes after both
    // have moved by 3600 s.
    EXPECT_EQ(notices[0].frame, notices[1].frame);
    EXPECT_EQ(notices[0].realtime, start);
    EXPECT_EQ(notices[0].wall, wall);
    EXPECT_NEAR(notices[1].realtime - start, 3600, 1e-6);
    EXPECT_EQ(notices[1].wall - wall, 3600 * 1000);
    EXPECT_FALSE(Engine::Application::IsPaused());
}

} // namespace
} // namespace Star::App
