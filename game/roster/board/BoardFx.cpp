/*
 * Hands a sound's path to the audio manager, or does nothing without one.
 */
#include "game/roster/board/BoardFx.h"

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"

namespace Star::BoardFx {

void PlaySound(const char* path) {
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlaySound(path);
}

} // namespace Star::BoardFx
