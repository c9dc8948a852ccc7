#pragma once
// What the native SDK simulator shows over the game, drawn by the shell: a full-screen video or
// interstitial with its seconds left and a close button, and the native band. The overlay takes
// every press (the advertisement covers the game); a press on its close button closes it early.
#include <optional>

#include <SDL.h>

#include "platform/native/NativeSdkSimulator.h"

namespace Engine {

class TextRenderer;

class NativeAdLayer {
public:
    // What the running engine's simulator shows now; nothing without a simulator.
    static NativeScreen Current();

    // The close button of the overlay in a viewport of that size (pixels, y down).
    static SDL_FRect CloseButton(int width, int height);
    // The band's rectangle (its edges are screen pixels from the upper-left corner).
    static SDL_FRect BandRect(const NativeBand& band);

    static void Draw(SDL_Renderer* renderer, TextRenderer& text, const NativeScreen& screen, int width, int height);
    // A press at a viewport point (pixels, y down): true when the native screen took it (and,
    // on the close button, closed the overlay early).
    static bool Press(SDL_FPoint point, int width, int height);
};

} // namespace Engine
