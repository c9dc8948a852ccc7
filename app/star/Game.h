#pragma once
// One run of the game as the command line asks: an engine on the real or the fake clock, the
// desktop shell (a window, or offscreen), the scene, then the script, the screenshot or play
// until the window closes. Answers the process's exit code: 0, 1 for a failed script line or a
// screenshot that could not be written, 2 for a scene or script that cannot be read or a window
// that cannot be opened (the command line's own errors are 2 as well, from ParseCommandLine). However it ends, the quit notice is delivered before the engine goes.
#include "app/star/Options.h"

namespace Star::App {

int RunGame(const GameOptions& options);

} // namespace Star::App
