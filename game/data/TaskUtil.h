#pragma once
// The claimed-task mask: bit i set means the task at index i of the task table has been
// claimed. Bit 0 doubles as the daily login flag. Bit numbers are taken modulo 32, so the task
// table holds at most 32 tasks. The mask lives in memory (per engine) and is stored as an
// integer under "taskStateKey" in the key-value settings store at every claim.
#include <cstdint>

namespace Star {

class TaskUtil {
public:
    // The mask from the settings store; empty when nothing was ever claimed.
    static void InitStateData();
    static bool IsGained(std::int32_t index);
    // Sets the bit and stores the mask.
    static void SetItemGainedState(std::int32_t index);
    // Clears bit 0 in memory only, so the daily login can be claimed again in this run; a later
    // start on the same day reads the stored mask again.
    static void ResetLoginFlag();

    static constexpr const char* _taskStateKey = "taskStateKey";
};

} // namespace Star
