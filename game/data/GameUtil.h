#pragma once
// The game's scene singleton: it lives as long as the app and hears its pause notices. This
// file holds its start-of-day bookkeeping, kept in the key-value settings store (not in the
// encrypted records): whether the game ever started on this device, and when the app last went
// to the background, as local time "yyyy-MM-dd HH:mm:ss".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/SceneSingleton.h"
#include "platform/runtime/DateTime.h"

namespace Star {

class GameUtil : public OFramework::SceneSingleton<GameUtil> {
public:
    static constexpr std::string_view kFullTypeName = "Star.GameUtil";
    static constexpr std::string_view kOutlineTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // No start was ever recorded on this device ("firstLogin" absent).
    bool IsFirstLogin() const;
    void SetFirstLoginFlag();
    // No background moment is stored, or its calendar date is not today's local date.
    bool IsFirstLoginDaily() const;
    // One recruit per full 5 minutes since the app last went to the background; 0 when no such
    // moment is stored or it lies in the future.
    std::int32_t GetAddRecruitNumOutline() const;
    // Going to the background stores the local time; returning stores nothing.
    void OnApplicationPause(bool pause);

    const std::string _firstLoginKey = "firstLogin";
    const std::string _outlineTimeKey = "OutlineTimeKey";

protected:
    void Awake() override;

private:
    // The stored background moment; absent when none is stored or the text does not read.
    std::optional<Engine::DateTime> OutlineTime() const;
};

} // namespace Star
