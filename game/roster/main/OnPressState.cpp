/*
 * Plays the shared click sound whenever its animator state is entered; neither the animator nor
 * the state info matters.
 */
#include "game/roster/main/OnPressState.h"

#include "game/roster/ToolsExts.h"

namespace Star {
namespace {
const bool registered = Engine::StateMachineBehaviours::Register<OnPressState>("Star.OnPressState");
} // namespace

void OnPressState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&) { ToolsExts::PlayClickAudio(); }

} // namespace Star
