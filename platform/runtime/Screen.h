#pragma once
// The screen (or window) size in pixels, as the shell reports it; 720 x 1280 until it does.
namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    // Sizes that are not positive are ignored.
    static void SetSize(int width, int height);
};

} // namespace Engine
