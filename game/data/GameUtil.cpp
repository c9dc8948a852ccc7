#include "game/data/GameUtil.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/PlayerPrefs.h"

namespace Star {

using Engine::PlayerPrefs;

void GameUtil::Awake() {
    Engine::Application::OnPause([this](const bool& pause) { OnApplicationPause(pause); })
        .AddTo(GetCancellationTokenOnDestroy());
}

bool GameUtil::IsFirstLogin() const { return !PlayerPrefs::HasKey(_firstLoginKey); }

void GameUtil::SetFirstLoginFlag() {
    PlayerPrefs::SetString(_firstLoginKey, "1");
    PlayerPrefs::Save();
}

bool GameUtil::IsFirstLoginDaily() const {
    auto outline = OutlineTime();
    return !outline || outline->Date() != Engine::DateTime::Today();
}

std::int32_t GameUtil::GetAddRecruitNumOutline() const {
    auto outline = OutlineTime();
    if (!outline) return 0;
    const double minutes = std::max(0.0, (Engine::DateTime::Now() - *outline).TotalMinutes());
    return static_cast<std::int32_t>(std::min(minutes / 5, 2147483647.0));
}

void GameUtil::OnApplicationPause(bool pause) {
    if (!pause) return;
    PlayerPrefs::SetString(_outlineTimeKey, Engine::DateTime::Now().ToString(kOutlineTimeFormat));
    // The app may be killed while it is away.
    PlayerPrefs::Save();
    OFramework::ODebug::Log("Pause");
}

std::optional<Engine::DateTime> GameUtil::OutlineTime() const {
    if (!PlayerPrefs::HasKey(_outlineTimeKey)) return std::nullopt;
    const std::string text = PlayerPrefs::GetString(_outlineTimeKey);
    auto time = Engine::DateTime::ParseExact(text, kOutlineTimeFormat, Engine::DateTimeKind::Local);
    if (!time) OFramework::ODebug::LogWarning("OutlineTimeKey holds \"{0}\", which is no time; it counts as never paused", text);
    return time;
}

} // namespace Star
