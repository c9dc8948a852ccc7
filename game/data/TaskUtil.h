#pragma once
// The claimed-task mask: bit i set means the task at index i of the task table has been
// claimed. Bit 0 doubles as the daily login flag. Bit numbers are taken modulo 32, so the task
// table holds at most 32 tasks. The mask lives in memory (per engine) and is stored as an
// integer under "taskStateKey" in the key-value settings store at every claim.
#include <cstdint>

namespace Star {

enum class eTaskType : std::int32_t { eLogin = 0, eUnlockPets = 1, eTotalFans = 2, eInvestNum = 3, eActivityNum = 4 };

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

    // Goal checks of the task table's rows (by index): log in today, unlocked star levels, total
    // fans of those levels (in 万, the unit of the table's counts), investments bought, films
    // completed. A row of another type, or an index past the table, is never reached.
    static bool GetTaskReachState(std::int32_t index);
    // The reach state of the first unclaimed task in table order; false when all are claimed.
    static bool IsShowRedPoint();
    static bool CheckFirstLogin();
    static bool CheckUnlockPets(std::int32_t n);
    static bool CheckTotalFans(std::int32_t n);
    static bool CheckInvest(std::int32_t n);
    static bool CheckActivity(std::int32_t n);
    // The sum of FansNum over the unlocked levels (in 万).
    static std::int64_t TotalFans();

    static constexpr const char* _taskStateKey = "taskStateKey";
};

} // namespace Star
