#pragma once
// The recruit tab on its own, hosted as the main page hosts it: a component that opens the tab,
// answers the pick-a-star request (ePopPetSelectUI) the way the main page does and asks for the
// first star of an empty board, so the board's tests need nothing else of the main screen.
#include <any>

#include "game/roster/IMsg.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Star {
class UIRecruit;
}

namespace StarTest {

class RecruitBoardHost : public Engine::Component, public Star::IMsg {
public:
    bool HandleMsg(Star::eMsg ms, const std::any& extra) override;
    Star::UIRecruit* Board() const { return board_.Get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Task<void> OpenBoard();
    Engine::WeakRef<Star::UIRecruit> board_;
};

} // namespace StarTest
