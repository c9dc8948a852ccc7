#pragma once
// The film-shooting record: the films now shooting, the films completed and the shootings left
// today (10 a day, reset at the first start of each local calendar day).
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/data/DataBase.h"
#include "game/data/StoredObservable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

class ShootInfo {
public:
    ShootInfo() = default;
    // A shooting that starts now, on the game's clock (GameClock.h).
    static ShootInfo CreateShoot(std::int32_t filmId, std::vector<std::int32_t> petIds);

    // Start of shooting, milliseconds since 1970-01-01 UTC.
    double Time() const { return time; }
    std::int32_t FilmId() const { return filmId; }
    // The ids of the four stars, in slot order.
    const std::vector<std::int32_t>& PetIds() const { return petIds; }

    bool operator==(const ShootInfo&) const = default;
    STAR_JSON_FIELDS(ShootInfo, time, filmId, petIds)

private:
    double time = 0;
    std::int32_t filmId = 0;
    std::vector<std::int32_t> petIds;
};

class EconomyData : public OFramework::Data::DataRecord<EconomyData> {
public:
    static constexpr std::string_view kClassName = "EconomyData";
    static constexpr std::int32_t kDayShootCount = 10;

    // Mirrors dayCount into dayCountRc.
    void OnLoad() override;
    // A record last reset on an earlier local date (or never) gets today's 10 shootings. The
    // date is the game clock's: LocalStorage runs this once the server clock is known.
    void RefreshDayCount();

    std::int32_t GetShootCount() const { return shootInfos ? static_cast<std::int32_t>(shootInfos->size()) : 0; }
    const std::optional<std::vector<ShootInfo>>& ShootInfos() const { return shootInfos; }
    // Appends the shooting and spends one of today's; `isRefresh` saves once more.
    void AddShoot(ShootInfo shoot, bool isRefresh);
    // Completes the film: counts it and drops its shooting. Without any list nothing happens.
    void RemoveShoot(std::int32_t filmId);
    const ShootInfo* FindShootInfo(std::int32_t filmId) const;

    // Films completed, all time.
    std::int32_t TotalCount() const { return totalCount; }
    // Shootings left today; every change is stored and saves the record.
    Engine::ObservableValue<std::int32_t>& DayCountRc() { return dayCountRc; }

    STAR_JSON_FIELDS(EconomyData, totalCount, lastRestTime, dayCount, dayCountRc, shootInfos)

private:
    std::int32_t totalCount = 0;
    double lastRestTime = 0; // milliseconds since 1970-01-01 UTC of the last reset; 0 = never
    std::int32_t dayCount = 0;
    StoredObservable<std::int32_t> dayCountRc;
    std::optional<std::vector<ShootInfo>> shootInfos;

    Engine::Subscription dayCountWriteBack_;
};

} // namespace Star::Data
