#pragma once
// What the board's pages share: their sounds, the pop-in of a popup, their analytics events.
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace Star::BoardFx {

inline constexpr const char* kRecruitSound = "Common/Audio/recruit";
inline constexpr const char* kMergeSound = "Common/Audio/merge";
inline constexpr const char* kLevelUpSound = "Common/Audio/levelup";
inline constexpr const char* kDeniedSound = "Common/Audio/denied";
inline constexpr float kPopInSeconds = 0.25f;

// Plays a one-shot; silent in a build without the audio manager.
void PlaySound(const char* path);
// Logs a gameplay event to every platform with the player's uid, cash and best level.
void LogEvent(const char* key);
// A popup's panel grows into place (out-back) while its dimming fades in.
void PopIn(Engine::Node& panel, Engine::Node* dimming);

} // namespace Star::BoardFx
