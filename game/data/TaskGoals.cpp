// The goals of the task table, read from the player's records.
#include "framework/core/Ossel.h"
#include "game/cfg/TaskCfg.h"
#include "game/data/EconomyData.h"
#include "game/data/InvestData.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/TaskUtil.h"

namespace Star {

// The login goal is the inverse of bit 0, so it counts as reached until the login is claimed, and
// again once ResetLoginFlag has cleared the bit.
bool TaskUtil::CheckFirstLogin() { return !IsGained(0); }

bool TaskUtil::CheckUnlockPets(std::int32_t n) {
    return static_cast<std::int64_t>(Data::LocalStorage::Require().PlayerInfoData().UnlockPetsDic().Count()) >= n;
}

std::int64_t TaskUtil::TotalFans() {
    std::int64_t sum = 0;
    // An entry with a null pet adds nothing here, although CheckUnlockPets, which takes the plain
    // entry count, does include it.
    for (const auto& [level, pet] : Data::LocalStorage::Require().PlayerInfoData().UnlockPetsDic())
        if (pet) sum += pet->FansNum();
    return sum;
}

bool TaskUtil::CheckTotalFans(std::int32_t n) { return TotalFans() >= n; }

bool TaskUtil::CheckInvest(std::int32_t n) {
    // The cast keeps the comparison signed: size() is unsigned, and a negative n compared with it
    // directly would turn into a huge number.
    return static_cast<std::int64_t>(Data::LocalStorage::Require().InvestData().BufferList().size()) >= n;
}

bool TaskUtil::CheckActivity(std::int32_t n) { return Data::LocalStorage::Require().EconomyData().TotalCount() >= n; }

bool TaskUtil::GetTaskReachState(std::int32_t index) {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::TaskCfg>();
    // A missing table, a negative index and an index past the end all give a null row and so end
    // as not reached.
    const auto* row = table && index >= 0 && index < table->GetEntryCount() ? table->GetEntryByIndex(index) : nullptr;
    if (!row) return false;
    switch (static_cast<eTaskType>(row->Type())) {
    case eTaskType::eLogin: return CheckFirstLogin();
    case eTaskType::eUnlockPets: return CheckUnlockPets(row->Count());
    case eTaskType::eTotalFans: return CheckTotalFans(row->Count());
    case eTaskType::eInvestNum: return CheckInvest(row->Count());
    case eTaskType::eActivityNum: return CheckActivity(row->Count());
    }
    return false;
}

bool TaskUtil::IsShowRedPoint() {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::TaskCfg>();
    if (!table) return false;
    const std::int32_t count = table->GetEntryCount();
    // Claimed tasks are skipped and the first unclaimed one decides: with 0 and 1 claimed, 2
    // unreached and 3 reached, the answer is false.
    for (std::int32_t i = 0; i < count; ++i)
        if (!IsGained(i)) return GetTaskReachState(i);
    return false;
}

} // namespace Star
