/*
 * Displays a reward and credits nothing: whoever opens it handles the balance. OnPageCreate copies
 * the RewardItem from the arguments and sets icon and amount from it; OnPageStart wires the
 * confirm button, plays the entrance and the sound, and shows the native band. OnPageClose removes
 * that band, so the two must stay paired.
 */
#include "game/earning/popups/UICongratsPopup.h"

#include "framework/audio/AudioManager.h"
#include "framework/core/Ossel.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/earning/popups/PopupLook.h"
#include "game/roster/StarTools.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UICongratsPopup>("Star.UICongratsPopup");
constexpr const char* kRewardSound = "Common/Audio/reward";
} // namespace

void UICongratsPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    content_tr = LayoutNode("content_tr");
    btnSure_tr = LayoutComponent<Engine::Button>("content_tr/btnSure_tr");
    num_txtpro = LayoutComponent<Engine::RichText>("content_tr/num_txtpro");
    money_tr = LayoutNode("content_tr/money_tr");
    cash_tr = LayoutNode("content_tr/cash_tr");
}

void UICongratsPopup::OnPageCreate(const OFramework::Arguments& args) {
    // Position and type must match what the opener passes; GameUtil hands over a single
    // RewardItem.
    reward_ = args.Get<RewardItem>(0);
    // Any type other than eCash is drawn as money, so a new reward type would need its own case
    // here.
    const bool cash = reward_._type == eRewardType::eCash;
    if (money_tr) money_tr->SetActive(!cash);
    if (cash_tr) cash_tr->SetActive(cash);
    // The formatter follows the type because the units differ: `_num` is fen for cash and plain
    // money units otherwise.
    if (num_txtpro)
        num_txtpro->SetText(cash ? StarTools::ToCashShowStr(reward_._num) : StarTools::ToMoneyShowStr(reward_._num));
}

void UICongratsPopup::OnPageStart() {
    OFramework::Page::UIExtensionStreams::AddButtonClick(btnSure_tr.Get(), [this] { Close(); }, *this);
    if (content_tr) PopIn(*content_tr);
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlaySound(kRewardSound);
    ShowPopupBand();
}

void UICongratsPopup::OnPageClose() { ClosePopupBand(); }

} // namespace Star
