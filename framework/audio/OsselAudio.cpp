// The facade's audio family.
#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"

namespace OFramework {

using Audio::AudioManager;

// Hands out the manager itself, which gives callers the awaitable forms, volumes and mute switch
// that these shortcuts lack. The play shortcuts return without waiting for a clip to load.
AudioManager* Ossel::AudioMgr() { return AudioManager::Instance(); }
void Ossel::PlayMusic(const std::string& path, bool loop) { AudioManager::Require().PlayMusic(path, loop); }
void Ossel::StopMusic() { AudioManager::Require().StopMusic(); }
void Ossel::PlayAmbience(const std::string& path) { AudioManager::Require().PlayAmbience(path); }
void Ossel::PlaySound(const std::string& path) { AudioManager::Require().PlaySound(path); }

} // namespace OFramework
