#pragma once
// What the board's pages share: their sounds and their analytics events.
namespace Star::BoardFx {

inline constexpr const char* kRecruitSound = "Common/Audio/recruit";
inline constexpr const char* kMergeSound = "Common/Audio/merge";
inline constexpr const char* kLevelUpSound = "Common/Audio/levelup";
inline constexpr const char* kDeniedSound = "Common/Audio/denied";

// Plays a one-shot; silent in a build without the audio manager.
void PlaySound(const char* path);
// Logs a gameplay event to every platform with the player's uid, cash and best level.
void LogEvent(const char* key);

} // namespace Star::BoardFx
