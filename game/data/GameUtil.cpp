/*
 * Stores the moment the app is paused or quits and reads it back to decide what a later start
 * grants. OutlineTime prefers the UTC text and falls back to the local one. The next pause
 * overwrites both, so a caller that needs the earlier moment must read it first and use the static
 * overloads.
 */
#include "game/data/GameUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/GameClock.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"

namespace Star {

using Engine::PlayerPrefs;
namespace GameClock = Data::GameClock;

void GameUtil::Awake() {
    // Both handlers capture this object, so they are tied to its destruction token.
    Engine::Application::OnPause([this](const bool& pause) { OnApplicationPause(pause); })
        .AddTo(GetCancellationTokenOnDestroy());
    // A game closed in the foreground (its window closed) leaves as well: without the moment,
    // its next start would count as the day's first and credit nothing for the time away.
    Engine::Application::OnQuit([this](const Engine::Unit&) { StoreAwayMoment(); }).AddTo(GetCancellationTokenOnDestroy());
}

// Only the key's presence counts; the stored "1" is not read.
bool GameUtil::IsFirstLogin() const { return !PlayerPrefs::HasKey(_firstLoginKey); }

void GameUtil::SetFirstLoginFlag() {
    PlayerPrefs::SetString(_firstLoginKey, "1");
    PlayerPrefs::Save();
}

bool GameUtil::IsFirstLoginDaily(const std::optional<Engine::DateTime>& outline) {
    // Calendar dates are compared, not elapsed hours: away at 23:59 and back at 00:01 is a new
    // day.
    return !outline || GameClock::LocalDateOf(*outline) != GameClock::LocalDateOf(GameClock::UtcNow());
}

std::int32_t GameUtil::GetAddRecruitNumOutline(const std::optional<Engine::DateTime>& outline) {
    if (!outline) return 0;
    // A moment later than now gives a negative span, which becomes 0.
    const double minutes = std::max(0.0, (GameClock::UtcNow() - *outline).TotalMinutes());
    // The cast drops the fraction: 14 minutes give 2.8, so 2 recruits. The cap comes first because
    // casting a double beyond the int range is undefined.
    return static_cast<std::int32_t>(std::min(minutes / 5, 2147483647.0));
}

void GameUtil::OnApplicationPause(bool pause) {
    if (!pause) return;
    StoreAwayMoment();
    OFramework::ODebug::Log("Pause");
}

void GameUtil::StoreAwayMoment() {
    const Engine::DateTime now = GameClock::UtcNow();
    // Both texts come from one reading of the clock, so they name the same moment, this one in
    // whole seconds.
    PlayerPrefs::SetString(_outlineTimeKey, now.ToLocalTime().ToString(kOutlineTimeFormat));
    PlayerPrefs::SetString(_outlineTimeUtcKey, std::to_string(now.ToUnixMilliseconds()));
    // The app may be killed while it is away.
    PlayerPrefs::Save();
}

std::optional<Engine::DateTime> GameUtil::OutlineTime() const {
    if (PlayerPrefs::HasKey(_outlineTimeUtcKey)) {
        const std::string text = PlayerPrefs::GetString(_outlineTimeUtcKey);
        std::int64_t ms = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
        // The whole text must be a number: "12x" parses as 12 but stops before the x, so it is
        // refused.
        if (error == std::errc() && end == text.data() + text.size() && std::abs(ms) < 253'402'300'800'000)
            return Engine::DateTime::FromUnixMilliseconds(ms);
        OFramework::ODebug::LogWarning("{0} holds \"{1}\", which is no time; the local text is used", _outlineTimeUtcKey, text);
    }
    if (!PlayerPrefs::HasKey(_outlineTimeKey)) return std::nullopt;
    const std::string text = PlayerPrefs::GetString(_outlineTimeKey);
    auto time = Engine::DateTime::ParseExact(text, kOutlineTimeFormat, Engine::DateTimeKind::Local);
    if (!time) {
        OFramework::ODebug::LogWarning("OutlineTimeKey holds \"{0}\", which is no time; it counts as never paused", text);
        return std::nullopt;
    }
    return time->ToUniversalTime(); // stored before the UTC instant was: read in today's zone
}

void GameUtil::RankRewardFresh() {
    const auto& reward = Data::LocalStorage::Require().PlayerInfoData().mRankRewardInfo();
    // A ranking of 0 counts as no prize.
    if (!reward || reward->ranking == 0) return;
    OFramework::Ossel::OpenPageAsyncForget(kRankRewardPopup, reward->ranking, reward->reward_cash);
}

} // namespace Star
