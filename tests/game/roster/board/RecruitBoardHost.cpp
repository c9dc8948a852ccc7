/*
 * Opens the recruit board as a page when the host starts, then turns pick messages into
 * pick-a-star popups until the host is destroyed.
 */
#include "tests/game/roster/board/RecruitBoardHost.h"

#include "framework/core/Ossel.h"
#include "game/data/RecruitUtils.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/board/UIChooseStarPopup.h"
#include "game/roster/board/UIRecruit.h"
#include "platform/scene/ComponentRegistry.h"

namespace StarTest {

using namespace Star;

namespace {
const bool registered = Engine::ComponentRegistry::Register<RecruitBoardHost>("StarTest.RecruitBoardHost");
} // namespace

void RecruitBoardHost::Start() { OpenBoard().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> RecruitBoardHost::OpenBoard() {
    auto open = OFramework::Ossel::OpenPageAsync<UIRecruit>(UIRecruit::PATH);
    UIRecruit* board = co_await open;
    board_ = board;
    if (board) board->OnPageSwitch(true);
    // Registered before CheckBeginPoint, so that a pick message sent during that call already
    // finds this host listening.
    MsgMgr::Instance()->Regist(eMsg::ePopPetSelectUI, this);
    RecruitUtils::CheckBeginPoint();
}

void RecruitBoardHost::OnDestroy() { MsgMgr::Instance()->UnRegist(eMsg::ePopPetSelectUI, this); }

bool RecruitBoardHost::HandleMsg(eMsg ms, const std::any& extra) {
    if (ms != eMsg::ePopPetSelectUI) return true;
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // so such a message opens no popup.
    if (const auto* data = std::any_cast<Data::CombineData>(&extra)) UIChooseStarPopup::Request(*data);
    return true;
}

} // namespace StarTest
