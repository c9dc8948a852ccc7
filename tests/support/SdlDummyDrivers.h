#pragma once
// Tests of the desktop shell use SDL's dummy video and audio drivers (no display, no sound card)
// unless the environment names other drivers. Including this header sets them before any test
// runs, for the test process and the processes it starts.
#include <cstdlib>

namespace StarTest {

inline const bool kSdlDummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace StarTest
