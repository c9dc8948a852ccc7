/*
 * Decodes a picture on first request and hands out the same texture afterwards. Get keeps the
 * coloured and grey variants in separate slots of one entry, and Load fills a slot, passing the
 * pixels through MakeGrey when needed. The cache owns the textures, so callers must not destroy
 * them.
 */
#include "platform/sdl/TextureCache.h"

#include <SDL_image.h>

#include "platform/runtime/Log.h"

namespace Engine {

SDL_Texture* TextureCache::Get(const std::string& file, bool grey) {
    Entry& entry = entries_[file];
    if (entry.failed) return nullptr;
    TexturePtr& slot = grey ? entry.grey : entry.colour;
    if (!slot) {
        slot = Load(file, grey);
        if (!slot) {
            Debug::LogError("Renderer: cannot read the picture " + file + ": " + SdlError());
            // One flag covers both variants, so neither is tried again.
            entry.failed = true;
            return nullptr;
        }
    }
    return slot.get();
}

TexturePtr TextureCache::Load(const std::string& file, bool grey) {
    SurfacePtr decoded(IMG_Load(file.c_str()));
    if (!decoded) return nullptr;
    // MakeGrey's shifts and masks depend on this 32-bit layout.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return nullptr;
    if (grey) MakeGrey(*argb);
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, argb.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    return texture;
}

void MakeGrey(SDL_Surface& argb) {
    SDL_LockSurface(&argb);
    for (int y = 0; y < argb.h; ++y) {
        // The pitch counts bytes and may include padding, so rows are stepped before the cast.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb.pixels) + y * argb.pitch);
        for (int x = 0; x < argb.w; ++x) {
            Uint32 p = row[x];
            Uint32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights total 1000 and 500 rounds to nearest: pure red gives 76, white stays
            // 255.
            Uint32 l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
        }
    }
    SDL_UnlockSurface(&argb);
}

} // namespace Engine
