/*
 * Pays yesterday's rank prize after a rewarded video. The opener passes the rank and the prize,
 * which InitData writes into the labels. The button runs Claim: video first, then the draw at the
 * back end, then the congratulation popup. DrawAndCredit sets the new balance itself, so the popup
 * that follows only displays the amount.
 */
#include "game/earning/rank/UIRankRewardPop.h"

#include <exception>
#include <optional>
#include <string>

#include "framework/core/ODebug.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/earning/AdsManager.h"
#include "game/earning/RunToEnd.h"
#include "game/earning/popups/RewardItem.h"
#include "game/roster/StarTools.h"
#include "platform/runtime/Format.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "server/ServerManager.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIRankRewardPop>("Star.UIRankRewardPop");

// The draw and what its answer changes, together, so that an answer that arrives after the
// popup went still sets the balance.
Engine::Task<std::optional<Server::RankDrawRewardResponse>> DrawAndCredit() {
    auto draw = Server::ServerManager::RankDrawReward();
    std::optional<Server::RankDrawRewardResponse> response = co_await draw;
    // An empty answer changes neither the balance nor the stored rank.
    if (response) {
        auto& info = Data::LocalStorage::Require().PlayerInfoData();
        // The answer carries the whole balance, so it replaces the old one: with 50 fen held and
        // an answer of 80, the balance is 80, not 130.
        info.Cash() = response->cash;
        // The stored rank is cleared in the same step as the balance, so the two cannot disagree
        // after a successful draw.
        if (auto& pending = info.mRankRewardInfo()) pending->ranking = 0;
    }
    co_return response;
}

} // namespace

void UIRankRewardPop::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    labelRank_txtpro = LayoutComponent<Engine::RichText>("mask/popwin/labelRank_txtpro");
    labelReward_txtpro = LayoutComponent<Engine::RichText>("mask/popwin/labelReward_txtpro");
    btnReward_tr = LayoutComponent<Engine::Button>("mask/popwin/btnReward_tr");
}

void UIRankRewardPop::OnPageCreate(const OFramework::Arguments& args) {
    // Order matters, as both values have the same type: the rank comes first, then the prize in
    // fen.
    InitData(args.Get<std::int32_t>(0), args.Get<std::int32_t>(1));
}

void UIRankRewardPop::InitData(std::int32_t rank, std::int32_t num) {
    if (labelRank_txtpro) labelRank_txtpro->SetText(Engine::Format("恭喜您昨日在排行榜中获得了第{0}名", rank));
    if (labelReward_txtpro) labelReward_txtpro->SetText(Engine::Format("点击领取{0}元红包奖励", StarTools::ToCashShowStr(num)));
}

void UIRankRewardPop::OnPageStart() {
    OFramework::Page::UIExtensionStreams::AddButtonClick(
        btnReward_tr.Get(), [this] { Claim().Forget(GetCancellationTokenOnDestroy()); }, *this, 0);
}

Engine::Task<void> UIRankRewardPop::Claim() {
    // The video and the draw span many frames and the button stays on screen; this flag keeps a
    // second click from starting another claim meanwhile.
    if (claiming_) co_return;
    claiming_ = true;
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool rewarded = co_await show;
    std::optional<Server::RankDrawRewardResponse> response;
    if (rewarded) {
        try {
            // DrawAndCredit uses no member of this page, which is what lets it finish after the
            // popup is gone.
            auto draw = RunToEnd(DrawAndCredit());
            response = co_await draw;
        } catch (const std::exception& e) {
            OFramework::ODebug::LogWarning("The rank prize draw failed: {0}", std::string(e.what()));
        }
    }
    // Cleared before the result is checked, so after an unfinished video or a failed draw the
    // button works again.
    claiming_ = false;
    if (!response) co_return;
    // The popup shows the amount the back end reports, not the one on the label. The false
    // matters: the balance is already set, and true would request the same cash again through
    // AddCash.
    GameUtil::OpenCommonRewardPage(eRewardType::eCash, response->reward_cash, false);
    Close();
}

} // namespace Star
