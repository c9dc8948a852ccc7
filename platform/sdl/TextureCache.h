#pragma once
// The renderer's pictures: each PNG or JPEG file (an atlas, a texture) decoded once into a
// texture, and on first use its grey twin for the grey material of locked elements.
#include <string>
#include <unordered_map>

#include "platform/sdl/SdlLibrary.h"

namespace Engine {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The file's texture, or null (logged once) when the file cannot be decoded.
    SDL_Texture* Get(const std::string& file, bool grey = false);
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        TexturePtr colour, grey;
        bool failed = false;
    };
    TexturePtr Load(const std::string& file, bool grey);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
};

// Replaces every pixel by its luminance, keeping its alpha.
void MakeGrey(SDL_Surface& argb);

} // namespace Engine
