/*
 * Keeps the list of running films and the day's remaining shootings. Starting a film appends to
 * the list and lowers the count, while completing one raises the total and erases its entry. The
 * observable count saves the record when it changes, so the other fields are set before it.
 */
#include "game/data/EconomyData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/data/GameClock.h"
#include "game/data/RecordSave.h"
#include "game/data/WriteBack.h"
#include "platform/runtime/DateTime.h"

namespace Star::Data {

using Engine::DateTime;

ShootInfo ShootInfo::CreateShoot(std::int32_t filmId, std::vector<std::int32_t> petIds) {
    ShootInfo shoot;
    // The game's clock, so setting the phone's clock forward finishes no film early.
    shoot.time = static_cast<double>(GameClock::UtcNow().ToUnixMilliseconds());
    shoot.filmId = filmId;
    shoot.petIds = std::move(petIds);
    return shoot;
}

void EconomyData::OnLoad() {
    DataRecord::OnLoad();
    dayCountWriteBack_.Dispose();
    dayCountWriteBack_ = BindStored(dayCountRc, *this, dayCount);
}

void EconomyData::RefreshDayCount() {
    // A stamp outside the calendar (a damaged file) counts as never reset.
    const bool readable = std::abs(lastRestTime) < 2.5e14;
    const DateTime now = GameClock::UtcNow();
    if (lastRestTime != 0 && readable &&
        GameClock::LocalDateOf(DateTime::FromUnixMilliseconds(static_cast<std::int64_t>(lastRestTime))) == GameClock::LocalDateOf(now))
        return;
    // Set before the count, so the save that the count's change triggers already carries the new
    // stamp.
    lastRestTime = static_cast<double>(now.ToUnixMilliseconds());
    if (dayCountRc.Value() == kDayShootCount) SaveRecord(*this); // the count saves only when it changes
    else dayCountRc = kDayShootCount;
}

void EconomyData::AddShoot(ShootInfo shoot, bool isRefresh) {
    if (!shootInfos) shootInfos.emplace();
    shootInfos->push_back(std::move(shoot));
    dayCountRc = dayCountRc.Value() - 1;
    if (isRefresh) SaveRecord(*this);
}

void EconomyData::RemoveShoot(std::int32_t filmId) {
    if (!shootInfos) return;
    ++totalCount;
    // Only the first shooting of this film goes; a second one with the same id would stay.
    auto it = std::find_if(shootInfos->begin(), shootInfos->end(), [filmId](const ShootInfo& s) { return s.FilmId() == filmId; });
    if (it != shootInfos->end()) shootInfos->erase(it);
    SaveRecord(*this);
}

// The pointer leads into the list, so it must not be kept across AddShoot or RemoveShoot.
const ShootInfo* EconomyData::FindShootInfo(std::int32_t filmId) const {
    if (!shootInfos) return nullptr;
    for (const auto& shoot : *shootInfos)
        if (shoot.FilmId() == filmId) return &shoot;
    return nullptr;
}

} // namespace Star::Data
