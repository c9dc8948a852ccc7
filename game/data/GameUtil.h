#pragma once
// The game's scene singleton: it lives as long as the app and hears its pause notices. This
// file holds its start-of-day bookkeeping, kept in the key-value settings store (not in the
// encrypted records): whether the game ever started on this device, and when the app last went
// to the background. That moment is kept twice: as local time "yyyy-MM-dd HH:mm:ss" (the form
// other readers know) and as the UTC instant, which is used when present, so a change of time
// zone moves nothing. The moment and "today" are read on the game's clock (GameClock.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/SceneSingleton.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/DateTime.h"

namespace Star {

enum class eRewardType : std::int32_t; // game/earning/popups/RewardItem.h

class GameUtil : public OFramework::SceneSingleton<GameUtil> {
public:
    static constexpr std::string_view kFullTypeName = "Star.GameUtil";
    static constexpr std::string_view kOutlineTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // No start was ever recorded on this device ("firstLogin" absent).
    bool IsFirstLogin() const;
    void SetFirstLoginFlag();
    // No background moment is stored, or its local calendar date is not today's.
    bool IsFirstLoginDaily() const { return IsFirstLoginDaily(OutlineTime()); }
    // One recruit per full 5 minutes since the app last went to the background; 0 when no such
    // moment is stored or it lies in the future.
    std::int32_t GetAddRecruitNumOutline() const { return GetAddRecruitNumOutline(OutlineTime()); }
    // The same for a background moment read earlier (absent: never paused).
    static bool IsFirstLoginDaily(const std::optional<Engine::DateTime>& outline);
    static std::int32_t GetAddRecruitNumOutline(const std::optional<Engine::DateTime>& outline);
    // Going to the background stores the moment; returning stores nothing. Quitting stores it
    // too (StoreAwayMoment).
    void OnApplicationPause(bool pause);
    void StoreAwayMoment();
    // The stored background moment, UTC; absent when none is stored or it does not read.
    std::optional<Engine::DateTime> OutlineTime() const;

    static constexpr const char* kRankRewardPopup = "Popup/UIRankRewardPop";
    // Offers yesterday's rank prize when the last user record carried a ranking: opens the
    // prize popup with the ranking and the prize (fen); nothing without one.
    void RankRewardFresh();

    // Opens the congratulation popup for a reward, then credits it: money at once, cash (with
    // `_infom`) through the back end, the balance becoming what the back end answers. Returns at
    // once. With `_infom` false the caller has credited the cash already. Defined beside the
    // reward popups (game/earning/popups).
    static void OpenCommonRewardPage(eRewardType _type, const Engine::BigInteger& _num, bool _infom);

    const std::string _firstLoginKey = "firstLogin";
    const std::string _outlineTimeKey = "OutlineTimeKey";
    // Ours: the same moment as Unix milliseconds (UTC), beside the local text.
    const std::string _outlineTimeUtcKey = "OutlineTimeUtcMs";

protected:
    void Awake() override;
};

} // namespace Star
