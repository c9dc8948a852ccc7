/*
 * Trades a rewarded video for money worth a fixed span of income. The reward button runs
 * WatchAndClaim, which closes this popup after a finished video and passes the sum from
 * TwoHoursIncome to GameUtil, where it is shown and added to the player's money.
 */
#include "game/earning/popups/UIRewardPop.h"

#include <cmath>

#include "framework/core/ODebug.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/earning/AdsManager.h"
#include "game/earning/popups/PopupLook.h"
#include "game/earning/popups/RewardItem.h"
#include "game/roster/ToolsExts.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIRewardPop>("Star.UIRewardPop");
} // namespace

Engine::BigInteger UIRewardPop::TwoHoursIncome() {
    // At a rate of 1.5 a second this gives 10800; at 0.0001 the product is 0.72 and truncates to
    // 0.
    return Engine::BigInteger(static_cast<std::int64_t>(std::trunc(ToolsExts::UnlockedProfitRate() * _RATE)));
}

void UIRewardPop::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    popwin = LayoutNode("mask/popwin");
    btnReward_tr = LayoutComponent<Engine::Button>("mask/popwin/btnReward_tr");
    btnClose_tr = LayoutComponent<Engine::Button>("mask/popwin/btnClose_tr");
}

void UIRewardPop::OnPageStart() {
    using OFramework::Page::UIExtensionStreams;
    UIExtensionStreams::AddButtonClick(btnReward_tr.Get(), [this] { WatchAndClaim().Forget(GetCancellationTokenOnDestroy()); }, *this);
    if (btnClose_tr) UIExtensionStreams::AddButtonClick(btnClose_tr.Get(), [this] { Close(); }, *this);
    if (popwin) PopIn(*popwin);
}

Engine::Task<void> UIRewardPop::WatchAndClaim() {
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool watched = co_await show;
    // An unfinished video ends the attempt quietly, with the popup still open for another try.
    if (!watched) co_return;
    Close();
    // The income is worked out after the video, from the levels unlocked at that moment. Nothing
    // after Close uses a member of the page: TwoHoursIncome and the reward call are both static.
    GameUtil::OpenCommonRewardPage(eRewardType::eMoney, TwoHoursIncome(), true);
}

} // namespace Star
