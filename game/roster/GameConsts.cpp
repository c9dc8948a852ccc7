/*
 * Asks ServerSettings on each call and keeps no copy here.
 */
#include "game/roster/GameConsts.h"

#include "server/ServerSettings.h"

namespace Star {

std::string GameConsts::BASE_URL() { return Server::ServerSettings::Load().baseUrl; }

} // namespace Star
