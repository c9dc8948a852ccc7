#pragma once
// The recruit tab on its own, hosted as the main page hosts it: a scene component that opens
// the tab, answers the pick-a-star request (ePopPetSelectUI) and asks for the first star of an
// empty board. For trying the board by itself, in a scene of its own (tests, `star --scene`).
#include <any>

#include "game/roster/IMsg.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Star {

class UIRecruit;

class RecruitBoardHost : public Engine::Component, public IMsg {
public:
    bool HandleMsg(eMsg ms, const std::any& extra) override;
    UIRecruit* Board() const { return board_.Get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Task<void> OpenBoard();
    Engine::WeakRef<UIRecruit> board_;
};

} // namespace Star
