#pragma once
// The time the game's daily rules go by: the server clock once the time synchronisation has set
// it (to the back end's answer, or to the device's time when the back end could not be reached),
// the device's clock before that. Moving the device's clock therefore moves no day the back end
// has told the game about.
#include "platform/runtime/DateTime.h"

namespace Star::Data::GameClock {

// Whether the server clock is set.
bool IsServerTimeKnown();
// Now, UTC.
Engine::DateTime UtcNow();
// The local calendar date of a moment (UTC or local).
Engine::DateTime LocalDateOf(const Engine::DateTime& moment);

} // namespace Star::Data::GameClock
