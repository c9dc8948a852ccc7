/*
 * Offers the two stars of a level for one board place and signs the one tapped. Request looks up
 * both rows and opens the page; OnPageCreate fills the cards and makes sure the place is reserved;
 * OnSignClick signs through RecruitUtils, tells the other pages by message and closes. That
 * reservation is the state shared with the rest of the game: Update watches it and closes the
 * popup once it is gone. The outcome lives in result_, where -1 means nothing has been picked and
 * also serves as the guard against a second pick.
 */
#include "game/roster/board/UIChooseStarPopup.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecruitUtils.h"
#include "game/earning/popups/PopupLook.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/StarSpine.h"
#include "game/roster/StarTools.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/board/BoardFx.h"
#include "platform/anim/SkeletonGraphic.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {

using Game::Cfg::OriginalAttribute;
using OFramework::Ossel;
using OFramework::ODebug;
using Step = TutorialManager::eGuideStep;

namespace {
// The initializer is run for its effect, registering the component under its name at program
// start; the bool just gives it a place to stand.
const bool registered = Engine::ComponentRegistry::Register<UIChooseStarPopup>("Star.UIChooseStarPopup");

constexpr const char* kFirstSelectGuide = "请选择一名您想要签约的艺人，每次解锁新艺人都可以选择签约一名新艺人哦";

Data::PlayerInfoData& Info() { return Data::LocalStorage::Require().PlayerInfoData(); }

const Game::Cfg::OriginalAttributeEntry* Row(std::int32_t id) {
    const auto table = Ossel::GetCfg<OriginalAttribute>();
    return table ? table->GetEntryByKey(id) : nullptr;
}
} // namespace

void UIChooseStarPopup::Request(const Data::CombineData& data) {
    auto& recruit = RecruitUtils::Require();
    const auto* male = recruit.GetCfgItem(data._level, Data::ePetSex::eMale);
    const auto* female = recruit.GetCfgItem(data._level, Data::ePetSex::eFemale);
    if (!male || !female) return; // logged by the look-up
    // The order male, female, place must match the argument indexes 0, 1 and 2 read in
    // OnPageCreate.
    Ossel::OpenPageAsyncForget(PATH, male->id(), female->id(), data._pos);
}

void UIChooseStarPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    leftSignBtn = LayoutNode("content/leftSignBtn");
    rightSignBtn = LayoutNode("content/rightSignBtn");
    leftSG = LayoutComponent<Engine::SkeletonGraphic>("content/leftSG");
    rightSG = LayoutComponent<Engine::SkeletonGraphic>("content/rightSG");
}

void UIChooseStarPopup::OnPageAwake() {
    WantUpdate();
    auto bind = [this](Engine::Node* node, bool left) {
        auto* button = node ? node->GetComponent<Engine::Button>() : nullptr;
        if (!button) return;
        // The id is read at the tap, not at binding, so the buttons can be bound before
        // OnPageCreate has set the ids.
        OFramework::Page::UIExtensionStreams::AddButtonClick(
            button, [this, left] { OnSignClick(left ? _leftStarId : _rightStarId); }, *this, kSignSkipSeconds);
    };
    bind(leftSignBtn.Get(), true);
    bind(rightSignBtn.Get(), false);
}

void UIChooseStarPopup::OnPageCreate(const OFramework::Arguments& args) {
    _leftStarId = args.Get<std::int32_t>(0);
    _rightStarId = args.Get<std::int32_t>(1);
    _targetPos = args.Get<std::int32_t>(2);
    *result_ = -1;
    SetImgSpin(leftSG.Get(), "left", _leftStarId);
    SetImgSpin(rightSG.Get(), "right", _rightStarId);
    // Opened for a place no merge asked for: keep the place for it, unless a star stands there.
    auto& recruit = RecruitUtils::Require();
    const auto* row = Row(_leftStarId);
    // The left row's level speaks for both cards, as Request picks the two from one level. If the
    // place is still not waiting after this, Update closes the popup.
    if (row && !recruit.IsWaitingForSign(_targetPos)) recruit.ReserveSign(Data::CombineData{row->level(), _targetPos});
    if (auto* level = LayoutComponent<Engine::RichText>("content/level_txt"); level && row)
        level->SetText("Lv." + std::to_string(row->level()) + " · 选择一名艺人签约");
    // The guide lifts the buttons where they are on screen, so they must stand still first.
    if (!CheckTutorial())
        if (Engine::Node* content = LayoutNode("content")) PopIn(*content);
    ShowPopupBand();
}

void UIChooseStarPopup::SetImgSpin(Engine::SkeletonGraphic* graphic, const std::string& side, std::int32_t id) {
    const auto* row = Row(id);
    if (!row) {
        ODebug::LogError("FULL");
        return;
    }
    StarSpine::Show(graphic, StarSpine::SpinPath(Data::PetSexOf(row->sex()), row->level()));
    // Builds the label's path from the card's side: "left" and "Name_txt" give
    // "content/leftName_txt". A label the layout lacks is skipped.
    auto label = [this, &side](const char* what) { return LayoutComponent<Engine::RichText>("content/" + side + what); };
    if (auto* name = label("Name_txt")) name->SetText(row->petName());
    if (auto* fans = label("Fans_txt")) fans->SetText("粉丝 " + std::to_string(row->fansNum()) + "万");
    if (auto* income = label("Income_txt")) {
        // A speed of 1 or less reads "每秒"; a speed of 5 reads "每5秒".
        const std::string every = row->profitSpeed() <= 1 ? "每秒" : "每" + std::to_string(row->profitSpeed()) + "秒";
        income->SetText(every + "收益 " + StarTools::ToMoneyShowStr(Engine::BigInteger(row->profitNum())));
    }
}

bool UIChooseStarPopup::CheckTutorial() {
    auto& tutorial = *TutorialManager::Instance();
    // Both conditions are needed: the guide is at its first pick and the player owns no star yet.
    // The result also tells OnPageCreate to leave out the pop-in.
    if (tutorial.GetTutorialStep() != Step::eFirstSelect || !Info().PetsDic().Empty()) return false;
    std::vector<Engine::Node*> buttons;
    for (auto* node : {leftSignBtn.Get(), rightSignBtn.Get()})
        if (node) buttons.push_back(node);
    tutorial.TutorialOpen(buttons, kFirstSelectGuide);
    // Remembers that the buttons are lent to the guide, so OnPageClose knows to have them
    // returned.
    guided_ = true;
    return true;
}

void UIChooseStarPopup::OnSignClick(std::int32_t id) {
    if (*result_ != -1 || IsClosed() || IsClosing()) return; // one signing per popup
    const auto* row = Row(id);
    if (!row) {
        ODebug::LogError("FULL");
        return;
    }
    *result_ = id;
    auto& tutorial = *TutorialManager::Instance();
    if (RecruitUtils::Require().SignStar(*row, _targetPos)) {
        MsgMgr::Instance()->SendMsg(eMsg::eFreshPets);
        BoardFx::PlaySound(BoardFx::kLevelUpSound);
        const Step s = tutorial.GetTutorialStep();
        // The step's number is compared with the signed star's level, so these two guides are
        // refreshed only by a star of the level equal to their step.
        if ((s == Step::eInvest || s == Step::eEconomy) && row->level() == static_cast<std::int32_t>(s)) {
            MsgMgr::Instance()->SendMsg(eMsg::eFreshTutorial);
        } else if (s == Step::eFirstSelect) {
            tutorial.SetTutorialStep(Step::eRecruit);
            tutorial.TutorialClose();
            // Cleared before the message goes out and the popup closes: OnPageClose would
            // otherwise close the guide a second time, and with it one opened in answer to
            // eFreshTutorial.
            guided_ = false;
            MsgMgr::Instance()->SendMsg(eMsg::eFreshTutorial);
        }
    }
    Close();
}

// A pick signed elsewhere leaves nothing to choose here.
void UIChooseStarPopup::Update() {
    // The popup's own signing also ends the wait for the place, so a pick made here must not be
    // taken for one made elsewhere.
    if (*result_ != -1 || IsClosed() || IsClosing()) return;
    if (RecruitUtils::Require().IsWaitingForSign(_targetPos)) return;
    ODebug::Log("The pick for place {0} was signed elsewhere", _targetPos);
    Close();
}

void UIChooseStarPopup::OnPageClose() {
    // Buttons still lifted by the first guide go back into the popup before it goes.
    if (guided_) TutorialManager::Instance()->TutorialClose();
    guided_ = false;
    ClosePopupBand();
}

// OnPageCreate and OnSignClick write into the same shared integer instead of replacing it, so a
// wait begun at any time sees the final pick. When Update closes the popup, the result is still
// -1.
Engine::Task<std::int32_t> UIChooseStarPopup::WaitForResult() {
    // The page may be gone when the wait ends: the result is kept beside it.
    std::shared_ptr<const std::int32_t> result = result_;
    co_await WaitForClose();
    co_return *result;
}

} // namespace Star
