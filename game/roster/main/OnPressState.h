#pragma once
// A state behaviour of a button's animator: entering its state (the pressed look) plays the
// click sound. Controllers name it "Star.OnPressState".
#include "platform/anim/Animator.h"

namespace Star {

class OnPressState : public Engine::StateMachineBehaviour {
public:
    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
};

} // namespace Star
