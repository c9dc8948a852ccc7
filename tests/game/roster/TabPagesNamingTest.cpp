// Code in namespace Star names the tables Game::Cfg whichever header it includes first: the tab
// pages' interface is included before everything else here on purpose, and nothing the game
// nests in Star may be called Game.
#include "game/roster/ISwitchable.h"

#include <type_traits>

#include "game/cfg/OriginalAttribute.h"
#include "game/earning/economy/UIEconomy.h"
#include "game/earning/invest/UIInvest.h"
#include "game/roster/board/UIRecruit.h"
#include "game/roster/training/UITrain.h"

namespace Star {

static_assert(std::is_same_v<Game::Cfg::OriginalAttribute, ::Game::Cfg::OriginalAttribute>);
static_assert(std::is_base_of_v<ISwitchable, UIRecruit> && std::is_base_of_v<ISwitchable, UITrain> &&
              std::is_base_of_v<ISwitchable, UIInvest> && std::is_base_of_v<ISwitchable, UIEconomy>);

} // namespace Star
