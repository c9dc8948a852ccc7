/*
 * Shows one task and lets the player claim its reward. InitData stores the index, the reward and
 * whether the goal is met, then draws the text, the button picture and the progress that Progress
 * reads from the stored game data. A tap on the button runs Claim, which plays a video, marks the
 * task as gained, opens the reward popup and removes the row.
 */
#include "game/earning/tasks/taskItem.h"

#include <algorithm>

#include "framework/core/Ossel.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/cfg/TaskCfg.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/data/TaskUtil.h"
#include "game/earning/AdsManager.h"
#include "game/earning/popups/RewardItem.h"
#include "game/earning/RowTemplates.h"
#include "game/roster/StarTools.h"
#include "game/roster/main/EventKeys.h"
#include "game/roster/ToolsExts.h"
#include "platform/runtime/Format.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<taskItem>("Star.taskItem");
} // namespace

void taskItem::Deserialize(const Engine::Json& properties) {
    Component::Deserialize(properties);
    slider_img = LayoutComponent<Engine::Image>("bg/sliderNode/slider_img");
    progress_txtpro = LayoutComponent<Engine::RichText>("bg/sliderNode/progress_txtpro");
    labelDes_txtpro = LayoutComponent<Engine::RichText>("bg/labelDes_txtpro");
    labelRewardDes_txtpro = LayoutComponent<Engine::RichText>("bg/labelRewardDes_txtpro");
    btnGain_tr = LayoutComponent<Engine::Button>("bg/btnGain_tr");
    // Same path as the button above: the image sits on the button's own node, and InitData swaps
    // its sprite.
    btnGainImage_ = LayoutComponent<Engine::Image>("bg/btnGain_tr");
}

// Chooses the counter by the task's type and pairs it with the goal from the table: 3 unlocked
// pets with a goal of 5 give {3, 5}. It needs no row, so it can be called for any index.
std::pair<std::int64_t, std::int64_t> taskItem::Progress(std::int32_t index) {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::TaskCfg>();
    const auto* row = table && index >= 0 && index < table->GetEntryCount() ? table->GetEntryByIndex(index) : nullptr;
    // A missing table or an index outside it ends here, before the storage is touched.
    if (!row) return {-1, 0};
    auto& storage = Data::LocalStorage::Require();
    switch (static_cast<eTaskType>(row->Type())) {
    // A login task counts as met by being looked at, so its table count is not used.
    case eTaskType::eLogin: return {1, 1};
    case eTaskType::eUnlockPets:
        return {static_cast<std::int64_t>(storage.PlayerInfoData().UnlockPetsDic().Count()), row->Count()};
    case eTaskType::eTotalFans: return {TaskUtil::TotalFans(), row->Count()};
    case eTaskType::eInvestNum: return {static_cast<std::int64_t>(storage.InvestData().BufferList().size()), row->Count()};
    case eTaskType::eActivityNum: return {storage.EconomyData().TotalCount(), row->Count()};
    }
    return {-1, row->Count()};
}

void taskItem::InitData(std::int32_t _idx, Engine::Node* _root, const std::string& _des1, std::int32_t _num, bool _reach) {
    _index = _idx;
    _rewardNum = _num;
    _reachTarget = _reach;
    AttachRow(GetNode(), _root);

    if (labelDes_txtpro) labelDes_txtpro->SetText(_des1);
    if (labelRewardDes_txtpro) labelRewardDes_txtpro->SetText(Engine::Format(_rewardStrs, StarTools::ToCashShowStr(_num)));
    // The picture follows the `_reach` passed in, not the progress computed below.
    ToolsExts::LoadSprite(btnGainImage_.Get(), ATLAS, _reach ? _reachSp : _noReachSp);

    const auto [current, target] = Progress(_idx);
    // The text is not clamped: 7 of 5 reads "7/5", while the bar stops at full.
    if (progress_txtpro) progress_txtpro->SetText(Engine::Format("{0}/{1}", current, target));
    // The fill is the share of the goal held between 0 and 1: 3 of 4 gives 0.75, and a current of
    // -1 gives 0. A target of 0 takes the other branch, which avoids the division: {-1, 0} leaves
    // the bar empty.
    if (slider_img)
        slider_img->SetFillAmount(target > 0 ? static_cast<float>(std::clamp(static_cast<double>(current) / target, 0.0, 1.0))
                                             : (current >= target ? 1.0f : 0.0f));

    // The claim is started with the row's destroy token, which ties it to the row's life, since
    // its steps after the video still use the row's members.
    OFramework::Page::UIExtensionStreams::AddButtonClick(
        btnGain_tr.Get(), [this] { Claim().Forget(GetCancellationTokenOnDestroy()); }, *this, 0);
}

void taskItem::Dispose() { Engine::Object::Destroy(&GetNode()); }

Engine::Task<void> taskItem::Claim() {
    if (!_reachTarget || claiming_) co_return;
    // Set before the first wait, so a second tap while the video plays returns at once instead of
    // starting another.
    claiming_ = true;
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool rewarded = co_await show;
    // Cleared before the result is looked at, so a video that does not pay leaves the row ready
    // for another try.
    claiming_ = false;
    // Logged for each finished video, paid or not.
    Data::LocalStorage::LogGameEvent(EventKeys::CUS_TASKREWARD_BUTTON_CLICK);
    if (!rewarded) co_return;
    // Marked as gained before the row goes, so a list built afterwards skips this task.
    TaskUtil::SetItemGainedState(_index);
    GameUtil::OpenCommonRewardPage(eRewardType::eCash, _rewardNum, true);
    // Last, because it destroys the node this row belongs to.
    Dispose();
}

} // namespace Star
