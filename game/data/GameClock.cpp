/*
 * Chooses the clock anew on each call, so the time switches from the device to the server as soon
 * as the server clock is synced.
 */
#include "game/data/GameClock.h"

#include "server/ServerManager.h"

namespace Star::Data::GameClock {

bool IsServerTimeKnown() {
    const auto* clock = Server::ServerManager::ServerTime();
    return clock && clock->IsSynced();
}

Engine::DateTime UtcNow() {
    return IsServerTimeKnown() ? Server::ServerManager::ServerTime()->Now() : Engine::DateTime::UtcNow();
}

Engine::DateTime LocalDateOf(const Engine::DateTime& moment) { return moment.ToLocalTime().Date(); }

} // namespace Star::Data::GameClock
