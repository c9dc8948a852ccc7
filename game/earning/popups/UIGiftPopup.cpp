/*
 * Offers a cash gift in return for a rewarded video and reports the outcome to the opener.
 * OnPageStart starts the timer for the give-up button; the get button runs WatchAndClaim, which
 * draws the amount, hands it to GameUtil and closes the page. OnPageClose copies `_isReward` into
 * a shared flag, and WaitForResult reads that flag after the close.
 */
#include "game/earning/popups/UIGiftPopup.h"

#include "framework/pages/UIExtensionStreams.h"
#include "game/data/GameUtil.h"
#include "game/earning/AdsManager.h"
#include "game/earning/popups/PopupLook.h"
#include "game/earning/popups/RewardItem.h"
#include "game/roster/UIToastPopup.h"
#include "platform/runtime/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIGiftPopup>("Star.UIGiftPopup");
} // namespace

void UIGiftPopup::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    content_tr = LayoutNode("content_tr");
    btnGet_tr = LayoutComponent<Engine::Button>("content_tr/btnGet_tr");
    btnGiveUp_tr = LayoutComponent<Engine::Button>("content_tr/btnGiveUp_tr");
}

void UIGiftPopup::OnPageStart() {
    using OFramework::Page::UIExtensionStreams;
    UIExtensionStreams::AddButtonClick(btnGet_tr.Get(), [this] { WatchAndClaim().Forget(GetCancellationTokenOnDestroy()); }, *this);
    UIExtensionStreams::AddButtonClick(btnGiveUp_tr.Get(), [this] { Close(); }, *this);
    if (content_tr) PopIn(*content_tr);
    // Hidden here and shown again by ShowGiveUpLater, so the video is the only choice offered at
    // first.
    if (btnGiveUp_tr) btnGiveUp_tr->GetNode().SetActive(false);
    ShowGiveUpLater().Forget(GetCancellationTokenOnDestroy());
    ShowPopupBand();
}

Engine::Task<void> UIGiftPopup::ShowGiveUpLater() {
    try {
        // Closing the page during the delay raises PageCloseException; that is a normal end, and
        // the button must not be touched afterwards.
        co_await Delay(kGiveUpDelaySeconds);
    } catch (const OFramework::Page::PageCloseException&) {
        co_return;
    }
    if (btnGiveUp_tr) btnGiveUp_tr->GetNode().SetActive(true);
}

Engine::Task<void> UIGiftPopup::WatchAndClaim() {
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool watched = co_await show;
    // Without a finished video nothing is paid and the popup stays open, so the player can try
    // again or give up.
    if (!watched) {
        Common::UIToastPopup::Show("广告正在准备中...");
        co_return;
    }
    // Must be set before Close, since OnPageClose copies it into the result the opener receives.
    _isReward = true;
    // The upper bound is exclusive, so the factor is 1, 2 or 3; a draw of 2 pays 20 fen.
    const int fen = Engine::Random::Range(1, 4) * kGiftUnitFen;
    GameUtil::OpenCommonRewardPage(eRewardType::eCash, fen, true);
    Close();
}

void UIGiftPopup::OnPageClose() {
    *closedWithReward_ = _isReward;
    ClosePopupBand();
}

Engine::Task<bool> UIGiftPopup::WaitForResult() {
    // The page is destroyed when it closes; the result outlives it.
    std::shared_ptr<bool> result = closedWithReward_;
    // From here on only the local pointer may be used, because the members can be gone when the
    // wait ends.
    co_await WaitForClose();
    co_return *result;
}

} // namespace Star
