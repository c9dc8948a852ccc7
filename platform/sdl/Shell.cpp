/*
 * Connects the engine to SDL's picture, input and sound, in a window or on an offscreen surface.
 * In a window, a frame loop callback pumps events and a render hook draws and presents; offscreen
 * neither is registered, so frames come from direct calls such as Render or Capture. Pointer
 * positions go from window units to target pixels and then to the engine's screen, after the
 * native advertisement has had its chance to take them. PaceFrame waits for the display's rate and
 * sets paced_, which lets the next hooked frame through; Present clears it again.
 */
#include "platform/sdl/Shell.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/assets/AudioOutput.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Screen.h"
#include "platform/scene/SceneGraph.h"
#include "platform/sdl/MixerAudioOutput.h"
#include "platform/sdl/NativeAdLayer.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {
constexpr int kDefaultRefreshRate = 60;
// How long a minimised window sleeps between looks at its events.
constexpr int kMinimisedWaitMs = 250;

std::uint64_t NowMs() { return SDL_GetTicks64(); }
} // namespace

// Gives the largest centred rectangle of the reference's shape. For a 1920 x 1080 target and a
// 1080 x 1920 reference, wide is 3686400 against a tall of 1166400, so the width shrinks to 607.5,
// rounded to 608, and x is 656.
SDL_Rect Letterbox(int targetWidth, int targetHeight, int referenceWidth, int referenceHeight) {
    // Without a usable size on either side the whole target is returned, at least 1 x 1, which
    // also keeps a zero reference out of the divisions below.
    if (targetWidth <= 0 || targetHeight <= 0 || referenceWidth <= 0 || referenceHeight <= 0)
        return {0, 0, std::max(targetWidth, 1), std::max(targetHeight, 1)};
    // Compared in 64 bits: width / height against the reference's aspect without rounding.
    std::int64_t wide = std::int64_t{targetWidth} * referenceHeight, tall = std::int64_t{targetHeight} * referenceWidth;
    int w = targetWidth, h = targetHeight;
    if (wide > tall) w = static_cast<int>(std::llround(static_cast<double>(targetHeight) * referenceWidth / referenceHeight));
    else if (wide < tall) h = static_cast<int>(std::llround(static_cast<double>(targetWidth) * referenceHeight / referenceWidth));
    // A very thin target can round one side down to 0, and an empty viewport would give the engine
    // a screen without size.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(targetWidth - w) / 2, (targetHeight - h) / 2, w, h};
}

// The order matters: driver hints before SDL starts, since it picks its drivers then; the renderer
// before the UI drawn with it; and the hooks last, so that no callback meets a half-built shell.
// Lost sound is tolerated, but a missing window or renderer throws std::runtime_error.
Shell::Shell(ShellOptions options) : options_(std::move(options)) {
    if (options_.offscreen) {
        // No display and no sound card: SDL's dummy drivers, unless the environment names others.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_DEFAULT);
    }
    // The software renderer needs only a surface in memory, so offscreen runs start no video
    // subsystem.
    std::uint32_t subsystems = options_.offscreen ? 0 : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (options_.audio) subsystems |= SDL_INIT_AUDIO;
    try {
        sdl_ = std::make_unique<SdlLibrary>(subsystems);
    } catch (const std::runtime_error& error) {
        // If audio was not asked for, it cannot be the cause and the error is final. Otherwise a
        // second start without audio decides, and that one may still throw.
        if (!(subsystems & SDL_INIT_AUDIO)) throw;
        // A machine without sound still plays: the engine keeps its silent output.
        Debug::LogWarning(std::string("No sound: ") + error.what());
        // Cleared so that no mixer is opened below and the destructor leaves the engine's output
        // alone.
        options_.audio = false;
        sdl_ = std::make_unique<SdlLibrary>(subsystems & ~SDL_INIT_AUDIO);
    }
    int width = std::max(1, options_.width), height = std::max(1, options_.height);
    if (options_.offscreen) {
        surface_ = MakeSurface(width, height);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    } else {
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) throw std::runtime_error("No window: " + SdlError());
        SDL_SetWindowMinimumSize(window_, 180, 320);
        // The accelerated renderer where there is one: the software one needs ~10 ms a frame.
        std::uint32_t flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        // The destructor does not run when a constructor throws, so the window has to be destroyed
        // here.
        if (window_) SDL_DestroyWindow(window_);
        throw std::runtime_error("No renderer: " + SdlError());
    }
    SDL_RendererInfo info{};
    // The flags are read back because SDL may have fallen back to software or not granted vsync.
    SDL_GetRendererInfo(renderer_, &info);
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    vsync_ = !options_.offscreen && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    ui_ = std::make_unique<UiRenderer>(renderer_, options_.fonts);

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    // The first size is set by hand, so the engine's screen is right before any event and also
    // offscreen, where no window reports one.
    Resize(outputWidth, outputHeight);
    ReadRefreshRate();

    if (options_.audio)
        if (auto output = MixerAudioOutput::Open()) AudioOutput::Install(std::move(output));

    auto& runtime = Runtime::Current();
    if (!options_.offscreen) {
        hooks_.push_back(runtime.Loop().AddCallback(PlayerLoopTiming::Initialization, [this] { PumpEvents(); }, LoopOrder::Input));
        // Unpaced frames (a fake clock) are shown at most once per frame of the display, a
        // millisecond early so that a frame of the display's own length is never skipped.
        hooks_.push_back(SceneGraph::Current().AddRenderHook([this] {
            // At 60 Hz this is 1000 / 60 - 1 = 15 ms. At 1000 Hz the result would be 0, so it is
            // held at 1.
            const std::uint64_t interval = std::max(1, 1000 / refreshRate_ - 1);
            if (paced_ || NowMs() - lastPresent_ >= interval) Render();
        }));
    }
}

// Taken down in reverse: the hooks first because they capture this, then the UI before the
// renderer it was built on, and the renderer before its window.
Shell::~Shell() {
    hooks_.clear();
    if (options_.audio && Runtime::TryCurrent()) AudioOutput::Install(nullptr); // before SDL's audio stops
    ui_.reset();
    SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Offscreen, or when SDL reports no rate, the default is used. The result is positive in every
// case, and the divisions in PaceFrame and the render hook depend on that.
void Shell::ReadRefreshRate() {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
    refreshRate_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                                            : kDefaultRefreshRate;
}

// The engine is told the viewport's size, not the target's, so it never lays anything out on the
// bars.
void Shell::Resize(int targetWidth, int targetHeight) {
    viewport_ = Letterbox(targetWidth, targetHeight, options_.referenceWidth, options_.referenceHeight);
    Screen::SetSize(viewport_.w, viewport_.h);
}

void Shell::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// On a high-density display the output has more pixels than the window has units: with a 400-unit
// window and an 800-pixel output, x 100 becomes 200. Offscreen, positions are already target
// pixels.
SDL_FPoint Shell::WindowToTarget(float x, float y) const {
    if (!window_) return {x, y};
    int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    return {x * static_cast<float>(outputWidth) / static_cast<float>(std::max(windowWidth, 1)),
            y * static_cast<float>(outputHeight) / static_cast<float>(std::max(windowHeight, 1))};
}

void Shell::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: Application::Quit(); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w = 0, h = 0;
            // Asked from the renderer because the viewport is in output pixels, while the event
            // carries the size in window units.
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            Resize(w, h);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: Minimised(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: Minimised(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Focus(false); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReadRefreshRate(); break;
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse events; they are taken as touches below.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        // The mouse is always pointer 0; fingers are numbered from 1, so the two never mix.
        Pointer(event.type == SDL_MOUSEBUTTONDOWN ? static_cast<int>(PointerAction::Down) : static_cast<int>(PointerAction::Up),
                0, WindowToTarget(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        Pointer(static_cast<int>(PointerAction::Move), 0,
                WindowToTarget(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto it = fingers_.find(event.tfinger.fingerId);
        if (it == fingers_.end()) {
            // A move or release of a finger whose press was not seen has no pointer number and is
            // dropped.
            if (event.type != SDL_FINGERDOWN) break;
            int id = 1;
            // One above the highest number still held: with 1 and 3 down the next finger is 4, and
            // once all are lifted numbering starts again at 1.
            for (auto& [finger, pointer] : fingers_) id = std::max(id, pointer + 1);
            it = fingers_.emplace(event.tfinger.fingerId, id).first;
        }
        int pointer = it->second;
        // The number was copied out above because erasing ends the iterator. Forgetting the finger
        // here makes its next press count as a new one.
        if (event.type == SDL_FINGERUP) fingers_.erase(it);
        // Finger positions are fractions of the window (of the target offscreen).
        int w = 1, h = 1;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        else w = surface_->w, h = surface_->h;
        SDL_FPoint at = WindowToTarget(event.tfinger.x * static_cast<float>(w), event.tfinger.y * static_cast<float>(h));
        int action = event.type == SDL_FINGERDOWN ? static_cast<int>(PointerAction::Down)
                     : event.type == SDL_FINGERUP ? static_cast<int>(PointerAction::Up)
                                                  : static_cast<int>(PointerAction::Move);
        Pointer(action, pointer, at);
        break;
    }
    default: break;
    }
}

// A point of the target (pixels, y down) into the engine's screen (its viewport, y up).
void Shell::Pointer(int action, int pointerId, SDL_FPoint target) {
    SDL_FPoint local{target.x - static_cast<float>(viewport_.x), target.y - static_cast<float>(viewport_.y)};
    auto kind = static_cast<PointerAction>(action);
    if (kind == PointerAction::Down) {
        // The advertisement is asked before the bars are ruled out, so an open overlay also takes
        // presses beside the screen.
        if (NativeAdLayer::Press(local, viewport_.w, viewport_.h)) {
            // Remembered so that the moves and the release of this press are withheld too;
            // otherwise the game would see a release without its press.
            pressesTaken_.insert(pointerId);
            return;
        }
        // A press on the bars beside the screen is no press on the game.
        if (local.x < 0 || local.y < 0 || local.x > static_cast<float>(viewport_.w) || local.y > static_cast<float>(viewport_.h))
            return;
    }
    if (pressesTaken_.count(pointerId)) {
        if (kind == PointerAction::Up) pressesTaken_.erase(pointerId);
        return;
    }
    // Turned to y up: in a viewport 1280 high, a point 100 below the top edge becomes y 1180.
    UiSystem::Current().QueuePointer({kind, {local.x, static_cast<float>(viewport_.h) - local.y}, pointerId});
}

void Shell::Focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    Application::NotifyFocus(focused);
    // Passing the unchanged flag makes Minimised work out the pause again with the new focus,
    // after the focus notice has gone out.
    Minimised(minimised_);
}

// The game pauses while it cannot be seen or played: minimised or without the focus.
void Shell::Minimised(bool minimised) {
    minimised_ = minimised;
    bool paused = minimised_ || !focused_;
    // Only a change of the combined state is announced: losing the focus and then being minimised
    // gives one pause notice, and coming back without the focus gives no resume yet.
    if (paused == paused_) return;
    paused_ = paused;
    Application::NotifyPause(paused);
}

void Shell::Draw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (viewport_.w < width || viewport_.h < height) { // the bars beside the screen
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderSetViewport(renderer_, &viewport_);
    ui_->Draw();
    // Taken after the UI is drawn, so the advertisement lies on top of the game.
    NativeScreen native = NativeAdLayer::Current();
    if (native.overlay || native.band) NativeAdLayer::Draw(renderer_, ui_->Text(), native, viewport_.w, viewport_.h);
}

// Every frame shown passes through here, offscreen ones included, so presents_ counts captures as
// well as ordinary frames.
void Shell::Present() {
    ++presents_;
    paced_ = false;
    if (!window_) {
        SDL_RenderFlush(renderer_); // the surface holds the frame
        return;
    }
    SDL_RenderPresent(renderer_);
    // Stamped after the present, which may wait for the display, so the render hook's interval
    // starts when the frame has been handed over.
    lastPresent_ = NowMs();
}

void Shell::Render() {
    Draw();
    Present();
}

// Draws a fresh frame and reads it before presenting, because the back buffer's content is not
// dependable afterwards. The frame is presented even when reading fails, and the caller then gets
// null.
SurfacePtr Shell::Capture() {
    Draw();
    SurfacePtr out = MakeSurface(viewport_.w, viewport_.h);
    bool read = out && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
    Present();
    if (!read) {
        Debug::LogError("Renderer: cannot read the frame back: " + SdlError());
        return nullptr;
    }
    return out;
}

// Equal pictures of equal size give equal values, which makes frames comparable without storing
// them. A frame that cannot be captured yields 0.
std::uint64_t Shell::FrameFingerprint() {
    SurfacePtr frame = Capture();
    if (!frame) return 0;
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int y = 0; y < frame->h; ++y) {
        auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        // Stops at 4 bytes per pixel: a row may be padded up to its pitch, and those bytes are not
        // part of the picture.
        for (int x = 0; x < frame->w * 4; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}

// Writes to a temporary name beside the target and renames it when complete, so a failed write
// leaves an earlier picture at that path untouched.
bool Shell::SaveScreenshot(const std::string& path) {
    SurfacePtr frame = Capture();
    if (!frame) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    // A bare file name has no folder to create. A failure here is not reported by itself, as the
    // write below then fails and logs.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    std::string temporary = path + ".tmp";
    if (IMG_SavePNG(frame.get(), temporary.c_str()) != 0) {
        Debug::LogError("Screenshot: cannot write " + path + ": " + SdlError());
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, target, error);
    if (error) {
        Debug::LogError("Screenshot: cannot write " + path + ": " + error.message());
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// Sleeps until the next frame is due, and while the window is minimised stays here handling
// events, so the caller's loop stands still.
void Shell::PaceFrame() {
    paced_ = true;
    // Paced by the clock with vsync too: SDL's software renderer reports vsync but its present
    // does not wait for the display. Where the present does wait, it leaves little to wait here.
    const std::uint64_t frequency = SDL_GetPerformanceFrequency(), frame = frequency / static_cast<std::uint64_t>(refreshRate_);
    std::uint64_t now = SDL_GetPerformanceCounter();
    // Counted from the last scheduled time, not from the actual waking, so small delays do not add
    // up. With a frame of 166 ticks and due at 1000, waking at 1100 keeps 1000 as the base, while
    // waking at 1200 starts afresh from 1200.
    std::uint64_t due = lastPace_ + frame;
    // A lastPace_ of 0 marks the first call, which has nothing to wait for.
    if (lastPace_ != 0 && now < due) {
        SDL_Delay(static_cast<Uint32>((due - now) * 1000 / frequency));
        now = SDL_GetPerformanceCounter();
    }
    // Minimised, no frame runs (the pause notice went out with the minimising): only events are
    // read, until the window is back or closed.
    if (minimised_ && window_) {
        SDL_Event event;
        // The restoring event clears minimised_ through HandleEvent, and the timeout lets a quit
        // request be noticed even when no event arrives.
        while (minimised_ && !Application::IsQuitRequested())
            if (SDL_WaitEventTimeout(&event, kMinimisedWaitMs)) HandleEvent(event);
        // Read again so that the time spent minimised counts as lateness and the schedule restarts
        // from now.
        now = SDL_GetPerformanceCounter();
    }
    // Late frames do not pile up a debt of short ones.
    lastPace_ = lastPace_ != 0 && now < due + frame ? due : now;
}

} // namespace Engine
