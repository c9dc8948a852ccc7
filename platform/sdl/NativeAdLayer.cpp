/*
 * Draws the simulated native advertisement over the game and decides which presses belong to it.
 * Draw and Press both take their rectangles from CloseButton and BandRect, so what is seen and
 * what can be pressed stay in step. Draw works on the screen state handed to it, while Press reads
 * the simulator's state at the moment of the press.
 */
#include "platform/sdl/NativeAdLayer.h"

#include <algorithm>

#include "platform/native/NativePlatform.h"
#include "platform/runtime/Runtime.h"
#include "platform/sdl/TextRenderer.h"

namespace Engine {
namespace {
// Null both without a current runtime and without a simulator, so callers need only one check.
NativeSdkSimulator* Simulator() {
    auto* runtime = Runtime::TryCurrent();
    return runtime ? runtime->Service<NativePlatform>().Simulator() : nullptr;
}

bool Inside(SDL_FPoint p, SDL_FRect r) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

void Fill(SDL_Renderer* renderer, SDL_FRect r, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
}
} // namespace

NativeScreen NativeAdLayer::Current() {
    NativeSdkSimulator* simulator = Simulator();
    return simulator ? simulator->Screen().Value() : NativeScreen{};
}

// A tenth of the shorter side, but at least 24 pixels, with a margin of a quarter of its size. At
// 720 x 1280 the side is 72 and the button starts at x 630, y 18.
SDL_FRect NativeAdLayer::CloseButton(int width, int height) {
    float side = std::max(24.f, static_cast<float>(std::min(width, height)) * 0.1f);
    return {static_cast<float>(width) - side * 1.25f, side * 0.25f, side, side};
}

SDL_FRect NativeAdLayer::BandRect(const NativeBand& band) {
    return {static_cast<float>(band.left), static_cast<float>(band.top), static_cast<float>(band.right - band.left),
            static_cast<float>(band.bottom - band.top)};
}

void NativeAdLayer::Draw(SDL_Renderer* renderer, TextRenderer& text, const NativeScreen& screen, int width, int height) {
    // A clip rectangle left by earlier drawing would cut the advertisement, and without blending
    // the translucent fills below would be opaque.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Text sizes scale with the shorter side: 720 pixels give a unit of 36, so the overlay's title
    // is drawn at 57.
    float unit = static_cast<float>(std::min(width, height)) / 20;
    if (screen.band) {
        SDL_FRect band = BandRect(*screen.band);
        Fill(renderer, band, {236, 236, 236, 255});
        Fill(renderer, {band.x, band.y, band.w, 2}, {190, 190, 190, 255});
        text.DrawCentred("原生广告 " + screen.band->placement, static_cast<int>(unit), Color::FromBytes(90, 90, 90), band);
    }
    // The band is drawn before this point, so an overlay shown at the same time covers it.
    if (!screen.overlay) return;
    const NativeOverlay& overlay = *screen.overlay;
    float w = static_cast<float>(width), h = static_cast<float>(height);
    Fill(renderer, {0, 0, w, h}, {16, 16, 24, 235});
    std::string title = overlay.format == NativeAdFormat::RewardedVideo ? "激励视频" : "插屏广告";
    text.DrawCentred(title, static_cast<int>(unit * 1.6f), Color::White(), {0, h * 0.35f, w, unit * 2.5f});
    text.DrawCentred(overlay.placement, static_cast<int>(unit * 0.8f), Color::FromBytes(170, 170, 190),
                     {0, h * 0.35f + unit * 2.5f, w, unit * 1.5f});
    std::string left = overlay.secondsLeft > 0 ? std::to_string(overlay.secondsLeft) + " 秒" : "播放完毕";
    text.DrawCentred(left, static_cast<int>(unit * 1.2f), Color::FromBytes(255, 210, 80), {0, h * 0.5f, w, unit * 2});
    SDL_FRect close = CloseButton(width, height);
    Fill(renderer, close, {255, 255, 255, 60});
    text.DrawCentred("×", static_cast<int>(close.h * 0.8f), Color::White(), close);
}

bool NativeAdLayer::Press(SDL_FPoint point, int width, int height) {
    NativeSdkSimulator* simulator = Simulator();
    if (!simulator) return false;
    const NativeScreen& screen = simulator->Screen().Value();
    if (screen.overlay) {
        if (Inside(point, CloseButton(width, height))) simulator->CloseEarly();
        // True wherever the press fell, so neither the band nor the game beneath the overlay gets
        // it.
        return true;
    }
    return screen.band && Inside(point, BandRect(*screen.band));
}

} // namespace Engine
