/*
 * Plays the shared click sound through Ossel; the page argument is unused.
 */
#include "framework/pages/PageBaseExt.h"

#include "framework/core/Ossel.h"

namespace OFramework::Page {

void PageBaseExt::PlayClickSFX(const PageBase*) { Ossel::PlaySound(ClickSoundPath); }

} // namespace OFramework::Page
