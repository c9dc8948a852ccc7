/*
 * Shows one of two panels, chosen by the first page argument, and carries out the player's answer.
 * In release mode it remembers the place and the star it offered, checks both against the roster
 * when the button is pressed, saves a removal and then tells the board to redraw. In refill mode
 * it hands the video to a static coroutine that does not depend on the popup staying open. The
 * recruit page waits for this popup to close before it draws a new offer.
 */
#include "game/roster/board/UIRecruitPopup.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "framework/pages/PageManager.h"
#include "game/data/LocalStorage.h"
#include "game/data/RecordSave.h"
#include "game/earning/AdsManager.h"
#include "game/earning/popups/PopupLook.h"
#include "game/roster/EventListener.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/board/BoardFx.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Star {

using OFramework::ODebug;

namespace {
const bool registered = Engine::ComponentRegistry::Register<UIRecruitPopup>("Star.UIRecruitPopup");

Data::PlayerInfoData& Info() { return Data::LocalStorage::Require().PlayerInfoData(); }

// Sets the node's single click handler, replacing an earlier one, and skips a node that the layout
// lacks.
void OnClick(Engine::Node* node, std::function<void()> action) {
    if (!node) return;
    EventListener::Get(node)->onClick = [action = std::move(action)](Engine::PointerEventData&, Engine::Node*) { action(); };
}
} // namespace

void UIRecruitPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    GainCount_tr = LayoutNode("content/GainCount_tr");
    btnGetCount_tr = LayoutNode("content/GainCount_tr/btnGetCount_tr");
    UnlockPets_tr = LayoutNode("content/UnlockPets_tr");
    btnKeep_tr = LayoutNode("content/UnlockPets_tr/btnKeep_tr");
    btnUnlock_tr = LayoutNode("content/UnlockPets_tr/btnUnlock_tr");
    btnClose_tr = LayoutNode("content/btnClose_tr");
}

void UIRecruitPopup::OnPageAwake() {
    // Closing the popup counts as keeping the star, so both buttons share one handler.
    OnClick(btnClose_tr.Get(), [this] { OnClickKeep(); });
    OnClick(btnKeep_tr.Get(), [this] { OnClickKeep(); });
    OnClick(btnUnlock_tr.Get(), [this] { OnClickUnlockPet(); });
    OnClick(btnGetCount_tr.Get(), [this] { OnGetClick(); });
}

void UIRecruitPopup::OnPageCreate(const OFramework::Arguments& args) {
    mode_ = args.Get<eRecruitPopType>(0);
    if (mode_ == eRecruitPopType::eUnlockPet) {
        _unlockPetPos = args.Get<std::int32_t>(1);
        // The star is optional; without it, the roster's star at this place is taken now, so a
        // later change of the place can still be noticed.
        unlockPet_ = args.Count() > 2 ? args.Get<std::shared_ptr<Data::Pet>>(2) : nullptr;
        if (!unlockPet_)
            if (const auto* pet = Info().PetsDic().Find(_unlockPetPos)) unlockPet_ = *pet;
        ShowUnlockPet();
    }
    if (UnlockPets_tr) UnlockPets_tr->SetActive(mode_ == eRecruitPopType::eUnlockPet);
    if (GainCount_tr) GainCount_tr->SetActive(mode_ == eRecruitPopType::eGainRecruitCount);
    // Comes after the panels are switched, so the opening animation shows only the chosen one.
    if (Engine::Node* content = LayoutNode("content")) PopIn(*content);
}

void UIRecruitPopup::ShowUnlockPet() {
    if (!unlockPet_) return;
    auto row = ToolsExts::OriginAttr(*unlockPet_);
    if (!row) return;
    if (auto* picture = LayoutComponent<Engine::Image>("content/UnlockPets_tr/frame_img/pet_img"))
        ToolsExts::LoadStarHalfImg(picture, *row);
    if (auto* name = LayoutComponent<Engine::RichText>("content/UnlockPets_tr/name_txt"))
        name->SetText("Lv." + std::to_string(unlockPet_->Level()) + "  " + row->petName());
}

// The message is sent although nothing was removed, so the board redraws from the roster in this
// case too.
void UIRecruitPopup::OnClickKeep() {
    MsgMgr::Instance()->SendMsg(eMsg::eFreshPets);
    Close();
}

// Only the star that was offered goes: when the place holds another star by now (a merge in
// the frames before the popup showed), nothing is released.
void UIRecruitPopup::OnClickUnlockPet() {
    auto& info = Info();
    const auto* pet = info.PetsDic().Find(_unlockPetPos);
    // Compares the star itself and not just the place. If no star could be found at opening,
    // whatever stands there now is accepted.
    if (pet && (!unlockPet_ || *pet == unlockPet_)) {
        info.RemovePet(**pet);
        Data::SaveRecord(info);
    } else if (pet) {
        ODebug::LogWarning("The star offered for release at place {0} is gone; nothing is released", _unlockPetPos);
    }
    // Sent after the removal is saved, because the board draws what the roster holds at that
    // moment.
    MsgMgr::Instance()->SendMsg(eMsg::eFreshPets);
    Close();
}

void UIRecruitPopup::OnGetClick() {
    // The reward outlives the popup: a video watched to its end always pays.
    WatchForRecruits(Engine::WeakRef<UIRecruitPopup>(this)).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
}

Engine::Task<void> UIRecruitPopup::WatchForRecruits(Engine::WeakRef<UIRecruitPopup> popup) {
    // The wait may outlast the popup, so nothing here uses a member of it; the weak reference is
    // tested before the close at the end.
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool earned = co_await show;
    if (!earned) co_return; // the popup stays open
    // The numbers are read after the video, so recruits that came back meanwhile are counted.
    auto& info = Info();
    const std::int32_t max = info.RecruitMaxNum().Value();
    // With a maximum of 20, a count of 5 becomes 15 and 15 becomes 20. The outer max keeps a count
    // that is already above the maximum, such as 25, from being cut.
    info.RecruitNum() = std::max(info.RecruitNum().Value(), std::min(max, info.RecruitNum().Value() + kVideoRecruits));
    Common::UIToastPopup::Show("获取成功");
    if (popup && !popup->IsClosed()) popup->Close();
}

} // namespace Star
