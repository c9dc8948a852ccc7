#pragma once
// The screen of the running engine, in pixels: the window's client area on the desktop, a fixed
// size headless (720 x 1280 unless a test or the shell sets another).
#include "platform/runtime/Observable.h"

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    // The new size, whenever it changes.
    static Observable<Unit> Resized();
};

} // namespace Engine
