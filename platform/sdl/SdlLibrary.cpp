#include "platform/sdl/SdlLibrary.h"

#include <stdexcept>

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace Engine {

SdlLibrary::SdlLibrary(std::uint32_t subsystems) : subsystems_(subsystems) {
    if (SDL_InitSubSystem(subsystems) != 0) throw std::runtime_error("SDL could not start: " + SdlError());
    if (TTF_Init() != 0) {
        SDL_QuitSubSystem(subsystems);
        throw std::runtime_error("SDL_ttf could not start: " + SdlError());
    }
    // Pictures are PNG and JPEG files; SDL_image keeps its decoders until the process ends.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

SdlLibrary::~SdlLibrary() {
    TTF_Quit();
    SDL_QuitSubSystem(subsystems_);
}

std::string SdlError() { return SDL_GetError(); }

SurfacePtr MakeSurface(int width, int height) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
}

} // namespace Engine
