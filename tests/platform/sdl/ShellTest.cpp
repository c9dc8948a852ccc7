// The shell's input, notices, native overlay and window, with SDL events made by the test.
#include "tests/platform/sdl/SdlTestScreen.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/native/NativePlatform.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Screen.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdl/NativeAdLayer.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/Selectable.h"

namespace Engine::Testing {
namespace {

// Two buttons: "left" centred at (180, 640) and "right" at (540, 640), 200 x 200 each.
ordered_json Buttons() {
    return CanvasScene({Element("left", 180, 640, 200, 200, {Sprite("red"), {{"type", "Button"}}}),
                        Element("right", 540, 640, 200, 200, {Sprite("blue"), {{"type", "Button"}}})});
}

// An ads-module call to the simulator, as the game's native bridge makes it.
void CallAds(NativeSdkSimulator& simulator, const char* method, nlohmann::json params) {
    nlohmann::json data{{"method_name", method}};
    for (size_t i = 0; i < params.size(); ++i) data["method_params" + std::to_string(i)] = params[i];
    simulator.Call(nlohmann::json{{"module_name", 0}, {"module_call_method_data", data}}.dump());
}

class ShellInput : public SdlScreen {
protected:
    void OpenButtons(int width, int height) {
        Open(Buttons(), width, height);
        for (const char* name : {"left", "right"}) {
            auto* button = SceneManager::GetActiveScene().FindRoot("Canvas")->Find(name)->GetComponent<Button>();
            button->OnClickAsObservable().Subscribe([this, name](const Unit&) { clicks.push_back(name); }).AddTo(lifetime.Token());
        }
    }
    // The buttons at half size, with the native SDK simulator as the engine's channel.
    NativeSdkSimulator* OpenWithSimulator() {
        Application::SetPersistentDataPath((dir.Path() / "data").string());
        Application::SetNativeSdkMode(NativeSdkMode::Simulator);
        OpenButtons(360, 640);
        return NativePlatform::Current().Simulator();
    }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
        } else {
            e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }
    void Send(const SDL_Event& e) {
        shell->HandleEvent(e);
        runtime.RunFrames(1);
    }
    void Click(int x, int y, Uint32 which = 0) {
        Send(Mouse(SDL_MOUSEBUTTONDOWN, x, y, which));
        Send(Mouse(SDL_MOUSEBUTTONUP, x, y, which));
    }

    Lifetime lifetime;
    std::vector<std::string> clicks;
};

TEST_F(ShellInput, MouseClicksLandWhereTheScreenShowsTheButtons) {
    struct Case {
        int width, height;
        int leftX, rightX, y; // target pixels of the two buttons' centres
    };
    // At half size, and letterboxed with 70-pixel bars left and right.
    for (Case c : {Case{360, 640, 90, 270, 320}, Case{500, 640, 160, 340, 320}}) {
        SCOPED_TRACE(c.width);
        shell.reset();
        clicks.clear();
        OpenButtons(c.width, c.height);
        EXPECT_EQ(Screen::width(), 360);
        Click(c.leftX, c.y);
        Click(c.rightX, c.y);
        Click(c.rightX, c.y + 60); // below both buttons
        EXPECT_EQ(clicks, (std::vector<std::string>{"left", "right"}));
    }
    // A press on the bar beside the screen is no press, even where a button's edge is near.
    clicks.clear();
    Click(40, 320);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ShellInput, TouchesArePointersOfTheirOwnAndTheirMouseEchoesAreIgnored) {
    OpenButtons(360, 640);
    // A finger on the left button while another holds the right one; SDL's mouse echo of the
    // touch must not click again.
    Send(Finger(SDL_FINGERDOWN, 7, 90.f / 360, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 9, 270.f / 360, 0.5f));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 90, 320, SDL_TOUCH_MOUSEID));
    Send(Finger(SDL_FINGERUP, 7, 90.f / 360, 0.5f));
    Send(Mouse(SDL_MOUSEBUTTONUP, 90, 320, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));
    // The second finger slides off its button before it lifts: no click.
    Send(Finger(SDL_FINGERMOTION, 9, 270.f / 360, 0.9f));
    Send(Finger(SDL_FINGERUP, 9, 270.f / 360, 0.9f));
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));
}

TEST_F(ShellInput, MinimisingAndLosingTheFocusPauseTheGame) {
    OpenButtons(360, 640);
    std::vector<std::string> notices;
    Lifetime listening; // ends before `notices`
    Application::OnPause([&](const bool& paused) { notices.push_back(paused ? "pause" : "resume"); }).AddTo(listening.Token());
    Application::OnFocus([&](const bool& focused) { notices.push_back(focused ? "focus" : "blur"); }).AddTo(listening.Token());
    auto window = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        shell->HandleEvent(e);
    };
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_FOCUS_LOST); // already paused
    window(SDL_WINDOWEVENT_RESTORED);   // still without the focus
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED); // no change, no notice
    EXPECT_EQ(notices, (std::vector<std::string>{"pause", "blur", "focus", "resume"}));
    EXPECT_FALSE(Application::IsPaused());
}

TEST_F(ShellInput, ClosingTheWindowAsksTheGameToQuit) {
    OpenButtons(360, 640);
    for (bool byWindowEvent : {false, true}) {
        FakeTimeRuntime fresh; // the quit request belongs to one engine
        ShellOptions options;
        options.offscreen = true;
        options.audio = false;
        Shell other(options);
        SDL_Event e{};
        if (byWindowEvent) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
        } else {
            e.type = SDL_QUIT;
        }
        EXPECT_FALSE(Application::IsQuitRequested());
        other.HandleEvent(e);
        EXPECT_TRUE(Application::IsQuitRequested());
    }
}

// The simulator's rewarded video over the buttons: it takes every press; its close button ends it.
TEST_F(ShellInput, TheNativeOverlayCoversTheGameUntilItsCloseButton) {
    NativeSdkSimulator* simulator = OpenWithSimulator();
    ASSERT_NE(simulator, nullptr);
    std::vector<std::string> events;
    std::mutex mutex;
    simulator->SetListener([&](const std::string& text) {
        std::lock_guard lock(mutex);
        events.push_back(nlohmann::json::parse(text)["module_call_method_data"]["method_name"]);
    });
    CallAds(*simulator, "loadRewardedVideo", {"ad_unifiedrv"});
    runtime.RunFor(2);
    CallAds(*simulator, "showRewardedVideo", {"ad_unifiedrv"});
    runtime.RunFrames(1);
    ASSERT_TRUE(NativeAdLayer::Current().overlay);
    EXPECT_EQ(NativeAdLayer::Current().overlay->secondsLeft, 5);

    Capture();
    EXPECT_TRUE(IsBlack(At(180, 640, 0.5f)) || At(180, 640, 0.5f).r < 60) << "the red button is covered";
    EXPECT_GT(Count(0, 0, 360, 640, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; }), 10) << "the countdown";

    Click(90, 320); // on the covered button: taken by the overlay
    EXPECT_TRUE(clicks.empty());
    SDL_FRect close = NativeAdLayer::CloseButton(360, 640);
    Click(static_cast<int>(close.x + close.w / 2), static_cast<int>(close.y + close.h / 2));
    simulator->Flush();
    EXPECT_FALSE(NativeAdLayer::Current().overlay);
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "closed");
        EXPECT_EQ(std::count(events.begin(), events.end(), "rewared"), 0);
    }
    Click(90, 320);
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));
    simulator->SetListener({});
}

TEST_F(ShellInput, TheNativeBandDrawsAtItsScreenEdgesAndTakesPressesThere) {
    NativeSdkSimulator* simulator = OpenWithSimulator();
    ASSERT_NE(simulator, nullptr);
    // The lower half of the screen (edges in pixels from the top).
    CallAds(*simulator, "loadNative", {"ad_native", "", 0, 360, 320, 640});
    runtime.RunFor(2);
    CallAds(*simulator, "showNative", {"ad_native", ""});
    Capture();
    EXPECT_EQ(At(20, 20, 0.5f), (Rgb{236, 236, 236})) << "inside the band";
    EXPECT_TRUE(IsBlack(At(20, 700, 0.5f))) << "above the band";
    // The band covers the lower half of both buttons: presses there go to the band.
    Click(90, 350);
    EXPECT_TRUE(clicks.empty());
    Click(90, 300);
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));
}

// What the native screen writes (the band's name, the overlay's title, placement, seconds and
// ×) is rendered once, not again in every frame that shows it.
TEST_F(ShellInput, TheNativeScreensTextsAreRenderedOnceWhileTheyStayTheSame) {
    NativeSdkSimulator* simulator = OpenWithSimulator();
    ASSERT_NE(simulator, nullptr);
    TextRenderer& text = shell->Ui().Text();
    auto framesRenderNothingNew = [&](const char* what) {
        Capture();
        auto rendered = text.RenderedCount();
        for (int i = 0; i < 5; ++i) Capture();
        EXPECT_EQ(text.RenderedCount(), rendered) << what;
    };
    CallAds(*simulator, "loadNative", {"ad_native", "", 0, 360, 320, 640});
    CallAds(*simulator, "loadRewardedVideo", {"ad_unifiedrv"});
    runtime.RunFor(2);
    CallAds(*simulator, "showNative", {"ad_native", ""});
    runtime.RunFrames(1);
    ASSERT_TRUE(NativeAdLayer::Current().band);
    framesRenderNothingNew("the band");
    CallAds(*simulator, "showRewardedVideo", {"ad_unifiedrv"});
    runtime.RunFrames(1);
    ASSERT_TRUE(NativeAdLayer::Current().overlay);
    framesRenderNothingNew("the video over the band");
}

// A real window on SDL's dummy video driver: drawn, read back and resized.
TEST(ShellWindow, AWindowShowsTheScreenAndFollowsItsSize) {
    FakeTimeRuntime runtime;
    StarTest::TempDir dir;
    WriteAtlas(dir.Path() / "keyed/Test");
    WriteText(dir.Path() / "keyed/Test/Screen.json", Buttons().dump());
    AssetDatabase::Current().SetRoot(dir.Path());
    ShellOptions options;
    options.audio = false;
    Shell shell(options);
    EXPECT_FALSE(shell.IsOffscreen());
    EXPECT_EQ(Screen::width(), 405);
    EXPECT_EQ(Screen::height(), 720);
    auto load = KeyedAssets::LoadSceneAsync("Test/Screen");
    ASSERT_TRUE(runtime.RunUntil([&] { return load.IsCompleted(); }, 5));
    runtime.RunFrames(2);
    SurfacePtr frame = shell.Capture();
    ASSERT_NE(frame, nullptr);
    Uint32 centre = static_cast<const Uint32*>(frame->pixels)[360 * (frame->pitch / 4) + 101];
    EXPECT_EQ(centre & 0xFFFFFF, 0xFF0000u) << "the left button, at 405 / 720 of its place";

    // A wider window: the screen keeps its aspect between bars.
    SDL_Window* window = shell.Window();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 720);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    shell.HandleEvent(resized);
    EXPECT_EQ(Screen::width(), 405);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(shell.Viewport().x, (800 - 405) / 2);
}

// On the real clock every paced frame is shown, at the display's rate at most (60 a second when
// it does not say), whether or not the renderer says it has vsync (SDL's software renderer says
// so and does not wait for the display): a loop that neither shows its frames nor waits spins a
// core.
TEST(ShellWindow, EveryPacedFrameOfTheRealClockIsShownAtTheDisplaysRate) {
    Runtime runtime; // the system clock
    for (bool vsync : {true, false}) {
        SCOPED_TRACE(vsync ? "vsync" : "no vsync");
        ShellOptions options;
        options.audio = false;
        options.vsync = vsync;
        Shell shell(options);
        std::uint64_t before = shell.PresentCount();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) {
            shell.PaceFrame();
            runtime.Tick();
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(shell.PresentCount(), before + 4);
        EXPECT_GE(took.count(), 3.0 / shell.RefreshRate() - 0.003) << "three waits of a display frame between four frames";
    }
}

// A minimised window runs no frame: the paced frame waits, reading events, until the window is
// restored (or closed), as a phone's app in the background gets no frames.
TEST(ShellWindow, AMinimisedWindowRunsNoFrameUntilItIsBack) {
    Runtime runtime; // the system clock
    ShellOptions options;
    options.audio = false;
    Shell shell(options);
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    };
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restored" : "closed");
        shell.HandleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
        ASSERT_TRUE(Application::IsPaused());
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            SDL_Event e = restore ? windowEvent(SDL_WINDOWEVENT_RESTORED) : SDL_Event{};
            if (!restore) e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        });
        const auto start = std::chrono::steady_clock::now();
        shell.PaceFrame();
        std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        later.join();
        EXPECT_GE(waited.count(), 0.19) << "no frame while minimised";
        EXPECT_EQ(Application::IsPaused(), !restore);
        EXPECT_EQ(Application::IsQuitRequested(), !restore);
    }
}

} // namespace
} // namespace Engine::Testing
