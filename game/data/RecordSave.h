#pragma once
// Saving the player's records from the game's rules. A write that fails (a full disk, a blocked
// data folder) must not take the game down or lose what is in memory: it is logged, the record
// stays as it is, and its next save writes it whole.
#include "framework/data/DataBase.h"

namespace Star::Data {

// Saves the record; false when the file could not be written (logged once until a save of
// that file succeeds again).
bool SaveRecord(OFramework::Data::DataBase& record);

} // namespace Star::Data
