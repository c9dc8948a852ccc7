#pragma once
// SDL, SDL_image and SDL_ttf, started for as long as an SdlLibrary lives (SDL counts nested
// starts of each subsystem), and the small owning wrappers of SDL objects.
#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>

namespace Engine {

class SdlLibrary {
public:
    // Starts the subsystems (SDL_INIT_VIDEO, SDL_INIT_AUDIO, ...); throws std::runtime_error
    // with SDL's reason when they cannot start.
    explicit SdlLibrary(std::uint32_t subsystems);
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

private:
    std::uint32_t subsystems_;
};

// SDL's last error, for log lines.
std::string SdlError();

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

// A transparent 32-bit surface (ARGB8888) of that size, or null.
SurfacePtr MakeSurface(int width, int height);

} // namespace Engine
