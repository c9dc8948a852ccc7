#pragma once
// The desktop shell of a running engine: a window (or, offscreen, a software surface that needs
// no display) that shows the engine's UI and the native SDK simulator's overlay, maps mouse and
// touch into the UI's pointer input, turns window minimising and focus loss into pause notices,
// and turns closing the window into the quit request. Sound goes to SDL_mixer.
//
// Every frame the shell reads SDL's events at the start of the frame (Initialization, before
// everything) and draws at the render step of PostLateUpdate. A window draws at most at its
// display's refresh rate, so a fake clock can run frames faster than they can be shown, and every
// frame paced for the real clock; offscreen, the surface is drawn only when a picture is asked
// for. A minimised window is a phone's app in the background: paced frames wait until it is
// restored, reading only events.
//
// The UI is laid out for a 720 x 1280 portrait screen; the window shows the largest area of that
// aspect that fits (letterboxed), and that area is the engine's Screen.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/runtime/Subscription.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/UiRenderer.h"

namespace Engine {

struct ShellOptions {
    bool offscreen = false;
    int width = 405, height = 720; // the window's size, or the surface's offscreen
    std::string title = "Star Agency";
    bool audio = true;             // offscreen sound goes to SDL's dummy driver unless one is set
    bool vsync = true;
    int referenceWidth = 720, referenceHeight = 1280;
    RendererFonts fonts;
};

class Shell {
public:
    // Opens the window or the surface on the running engine; throws std::runtime_error when SDL
    // cannot.
    explicit Shell(ShellOptions options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // One SDL event into the engine: pointer input, window size, pause and focus notices, quit.
    void HandleEvent(const SDL_Event& event);
    // Reads every waiting SDL event (the frame loop does it at the start of each frame).
    void PumpEvents();

    // Draws the UI and the native overlay into the target now (a window also shows it).
    void Render();
    // Draws the current frame and writes it as a PNG (written aside, then renamed over `path`).
    // False, logged, when it cannot.
    bool SaveScreenshot(const std::string& path);
    // Draws the current frame and reads it back (ARGB8888, the viewport only).
    SurfacePtr Capture();
    // A hash of the current frame's pixels: equal hashes mean the screen did not change.
    std::uint64_t FrameFingerprint();

    // Paces a frame of the real clock: waits until a frame of the display (1 / RefreshRate s of
    // real time) has passed since the last call, and, while the window is minimised, until it is
    // restored or the game is asked to quit; the frame is shown.
    void PaceFrame();
    // The refresh rate of the window's display (60 when it does not say, and offscreen).
    int RefreshRate() const { return refreshRate_; }
    // How many frames have been shown (or flushed to the offscreen surface) so far.
    std::uint64_t PresentCount() const { return presents_; }

    // Where the engine's screen sits in the target (pixels, y down).
    SDL_Rect Viewport() const { return viewport_; }
    bool IsOffscreen() const { return options_.offscreen; }
    bool HasVsync() const { return vsync_; }
    bool IsAccelerated() const { return accelerated_; }
    UiRenderer& Ui() { return *ui_; }
    // The window, or null offscreen.
    SDL_Window* Window() const { return window_; }

private:
    void Draw();
    void Present();
    void Resize(int targetWidth, int targetHeight);
    void Pointer(int action, int pointerId, SDL_FPoint target);
    void Focus(bool focused);
    void Minimised(bool minimised);
    void ReadRefreshRate();
    SDL_FPoint WindowToTarget(float x, float y) const;

    ShellOptions options_;
    std::unique_ptr<SdlLibrary> sdl_;
    SDL_Window* window_ = nullptr;
    SurfacePtr surface_;
    SDL_Renderer* renderer_ = nullptr;
    bool accelerated_ = false, vsync_ = false;
    std::unique_ptr<UiRenderer> ui_;
    SDL_Rect viewport_{};
    bool minimised_ = false, focused_ = true, paused_ = false;
    std::map<SDL_FingerID, int> fingers_;
    std::set<int> pressesTaken_; // pointers whose press the native overlay took
    std::uint64_t lastPresent_ = 0, lastPace_ = 0, presents_ = 0;
    bool paced_ = false; // the coming frame is paced, so it is shown
    int refreshRate_ = 60;
    std::vector<Subscription> hooks_;
};

// The largest rectangle of the reference's aspect centred in the target.
SDL_Rect Letterbox(int targetWidth, int targetHeight, int referenceWidth, int referenceHeight);

} // namespace Engine
