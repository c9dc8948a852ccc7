#pragma once
// "/api/user/add_cash": grants of cash the game pays, within a cap per grant, a cap per day and a
// rate a player can actually reach (one rewarded video per grant).
#include "backend/Call.h"

namespace Star::Backend::Cash {

Reply AddCash(const Call& call);

// Whether the account was marked for abnormal behaviour (grants faster than the game pays).
bool IsFlagged(const Call& call);

} // namespace Star::Backend::Cash
