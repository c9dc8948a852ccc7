#pragma once
// What the board's pages share: their sounds.
namespace Star::BoardFx {

inline constexpr const char* kRecruitSound = "Common/Audio/recruit";
inline constexpr const char* kMergeSound = "Common/Audio/merge";
inline constexpr const char* kLevelUpSound = "Common/Audio/levelup";
inline constexpr const char* kDeniedSound = "Common/Audio/denied";

// Plays a one-shot; silent in a build without the audio manager.
void PlaySound(const char* path);

} // namespace Star::BoardFx
