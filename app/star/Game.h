#pragma once
// One run of the game as the command line asks: an engine on the real or the fake clock, the
// desktop shell (a window, or offscreen), the scene, then the script, the screenshot or play
// until the window closes. Answers the process's exit code: 0, 1 for a failed script line or a
// screenshot that could not be written, 2 for a scene or script that cannot be read or a window
// that cannot be opened (the command line's own errors are 2 as well, from ParseCommandLine). However it ends, the quit notice is delivered before the engine goes.
#include "app/star/Options.h"
#include "platform/runtime/Subscription.h"

namespace Engine {
class Runtime;
}

namespace Star::App {

int RunGame(const GameOptions& options);

// On the fake clock time stands still while the network answers: each frame's requests are
// answered (or time out) before the next frame, so a run against a local back end plays the same
// frames every time, and the game's clock runs no further ahead of the back end's than it must.
// Nothing on the real clock.
Engine::Subscription SettleNetworkAfterEachFrame(Engine::Runtime& runtime);

// Ends a run as a phone's app leaves: sent to the background first (the time away is recorded,
// the income stops), then the quit notice saves what the game keeps (settings, records).
void LeaveGame();

} // namespace Star::App
