/*
 * Drives the cash-out page: the withdrawal options, the sign-in task of the selected option, the
 * withdrawal itself and the overlays for records and tips. Opening the page loads the options; a
 * tap on one stores it in _currentSelectedItemInfo, which the task text, the rebuilt list and the
 * withdrawal all read. Requests run as coroutines tied to the page's destruction, so they stop at
 * an await when the page goes. As lists can be rebuilt while an older request is pending,
 * listBuild_ and recordsBuild_ number the builds and an outdated one gives up.
 */
#include "game/earning/cashout/UICollectCash.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "framework/core/ODebug.h"
#include "framework/pages/UIExtensionStreams.h"
#include "game/data/LocalStorage.h"
#include "game/earning/AdsManager.h"
#include "game/earning/RowTemplates.h"
#include "game/earning/RunToEnd.h"
#include "game/earning/cashout/WithdrawItem.h"
#include "game/earning/cashout/WithdrawRecordItem.h"
#include "game/roster/StarTools.h"
#include "game/roster/main/EventKeys.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/UIToastPopup.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "server/ServerManager.h"

namespace Star {
namespace {
// Initialised before the page is needed, purely for its side effect: it registers the class under
// the name by which layouts can refer to it.
const bool registered = Engine::ComponentRegistry::Register<UICollectCash>("Star.UICollectCash");

using OFramework::ODebug;
using OFramework::Page::UIExtensionStreams;
using Server::ServerManager;

constexpr std::int32_t kNewPlayerType = 1;
const Engine::Color kMaskDim{0, 0, 0, 0.8f};
const Engine::Color kMaskClear{0, 0, 0, 0};

// Answer codes of the withdrawal request that WithdrawOnce treats specially; 0 is success and any
// other code only refreshes the list.
constexpr std::int32_t kNotBound = 20201;
constexpr std::int32_t kDailyLimit = 20202;
constexpr std::int32_t kAbnormal = 20203;

Data::LocalStorage& Storage() { return Data::LocalStorage::Require(); }
std::int32_t Balance() { return Storage().PlayerInfoData().Cash().Value(); }
void Toast(const std::string& text) { Common::UIToastPopup::Show(text); }

} // namespace

void UICollectCash::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    const std::string node = kNode;
    mask_ = LayoutComponent<Engine::Image>("EventMask_tr");
    // The same node supplies two components: the image, whose colour SetMaskClear changes, and the
    // button that closes the page.
    maskButton_ = LayoutComponent<Engine::Button>("EventMask_tr");
    btnClose_tr = LayoutComponent<Engine::Button>(node + "Top/btnClose_tr");
    profit_txtpro = LayoutComponent<Engine::RichText>(node + "profitInfo/profit_txtpro");
    btnRecord_tr = LayoutComponent<Engine::Button>(node + "profitInfo/btnRecord_tr");
    newPlayer_tr = LayoutNode(node + "newPlayer_tr");
    bigCollect_tr = LayoutNode(node + "bigCollect_tr");
    curTaskTitle_txtpro = LayoutComponent<Engine::RichText>(node + "taskInfo/curTaskTitle_txtpro");
    curTaskContent_txtpro = LayoutComponent<Engine::RichText>(node + "taskInfo/curTaskContent_txtpro");
    btnActive_tr = LayoutComponent<Engine::Button>(node + "taskInfo/btnActive_tr");
    BtnWXCollect_tr = LayoutComponent<Engine::Button>(node + "WithdrawArea/BtnWXCollect_tr");
    functionTips_tr = LayoutComponent<Engine::Button>(node + "WithdrawArea/functionTips_tr");
    recordNode_tr = LayoutNode("EventMask_tr/recordNode_tr");
    btnRecordClose_tr = LayoutComponent<Engine::Button>("EventMask_tr/recordNode_tr/constNode/bg/btnRecordClose_tr");
    recordsContent_tr = LayoutNode("EventMask_tr/recordNode_tr/constNode/bg/Scroll View/Viewport/recordsContent_tr");
    tipsNode_tr = LayoutNode("EventMask_tr/tipsNode_tr");
    btnSure_tr = LayoutComponent<Engine::Button>("EventMask_tr/tipsNode_tr/btnSure_tr");
}

void UICollectCash::OnPageAwake() {
    // A subscription rather than a single SetText, so the shown balance follows when a withdrawal
    // changes the cash.
    UIExtensionStreams::SubscribeToRichTextFormat(Storage().PlayerInfoData().Cash(), profit_txtpro.Get(),
                                                  [](std::int32_t cash) { return StarTools::ToCashShowStr(cash) + "元"; });
}

void UICollectCash::OnPageCreate(const OFramework::Arguments&) {
    // The destroy token ends the load with the page, so nothing resumes on a destroyed page.
    LoadListOrClose().Forget(GetCancellationTokenOnDestroy());
}

void UICollectCash::OnPageStart() {
    const auto close = [this] { Close(); };
    UIExtensionStreams::AddButtonClick(btnClose_tr.Get(), close, *this);
    UIExtensionStreams::AddButtonClick(maskButton_.Get(), close, *this);
    UIExtensionStreams::AddButtonClick(
        btnRecord_tr.Get(), [this] { ShowRecords().Forget(GetCancellationTokenOnDestroy()); }, *this);
    UIExtensionStreams::AddButtonClick(btnRecordClose_tr.Get(), [this] { ShowMain(); }, *this);
    UIExtensionStreams::AddButtonClick(functionTips_tr.Get(), [this] { ShowTips(); }, *this);
    UIExtensionStreams::AddButtonClick(btnSure_tr.Get(), [this] { ShowMain(); }, *this);
    UIExtensionStreams::AddButtonClick(
        btnActive_tr.Get(), [this] { Activate().Forget(GetCancellationTokenOnDestroy()); }, *this);
    // Tested here because the subscription is chained directly onto the button. This button alone
    // goes through the timed click stream, as its tap moves money.
    if (BtnWXCollect_tr)
        StreamExtension::OnClickAsObservableDelay(BtnWXCollect_tr.Get(), kWithdrawTapSeconds)
            .Subscribe([this] { OnWithdrawTap().Forget(GetCancellationTokenOnDestroy()); })
            .AddTo(GetCancellationTokenOnDestroy());
}

// ---- Options ------------------------------------------------------------------------------

Engine::Task<void> UICollectCash::LoadListOrClose() {
    bool failed = false;
    try {
        // A failure of this first load closes the page, whereas RefreshListQuietly only logs the
        // same exception and leaves the page open.
        co_await GetWithDrawList();
    } catch (const std::exception& e) {
        ODebug::LogWarning("The withdrawal options could not be loaded: {0}", std::string(e.what()));
        failed = true;
    }
    if (failed) {
        Toast("加载失败，请稍后再试");
        Close();
    }
}

Engine::Task<void> UICollectCash::GetWithDrawList() {
    // Each call takes a new number. If build 1 is still waiting when build 2 starts, build 1
    // resumes, finds listBuild_ at 2 and leaves the rows alone.
    const std::uint64_t build = ++listBuild_;
    // Items are held weakly, so one already destroyed along with its node is skipped.
    for (auto& item : _withdrawItems)
        if (item) Engine::Object::Destroy(&item->GetNode());
    _withdrawItems.clear();
    if (newPlayer_tr) newPlayer_tr->SetActive(false);
    if (bigCollect_tr) bigCollect_tr->SetActive(false);

    auto request = ServerManager::WithdrawList();
    std::optional<Server::WithdrawListResponse> response = co_await request;
    // This test comes before the check for a refusal, so that an outdated request cannot raise an
    // error, and close the page, over a list that a newer build is filling.
    if (build != listBuild_) co_return; // a newer rebuild took over
    if (!response) throw std::runtime_error("the back end refused the withdrawal options");

    // These are set only when a row was really made, so a group whose rows all failed to load
    // stays hidden.
    bool anyNewPlayer = false;
    bool anyLarge = false;
    for (const auto& option : response->items) {
        const bool newPlayer = option.type == kNewPlayerType;
        auto make = MakeRowOf<WithdrawItem>(WithdrawItem::PATH, newPlayer ? newPlayer_tr : bigCollect_tr);
        WithdrawItem* cell = co_await make;
        if (build != listBuild_) {
            // The row was made for a list that has been replaced and is in no vector yet, so a
            // later rebuild would not find it to destroy it.
            if (cell) Engine::Object::Destroy(&cell->GetNode());
            co_return;
        }
        // One failed template costs one option; the remaining ones are still listed.
        if (!cell) continue;
        cell->InitData(option, [this](const WithdrawItemInfo& info) { OnItemClick(info); });
        // The rows are new after a rebuild but the selection outlives them, so it is matched again
        // by sku_id.
        cell->SetIsSelected(_currentSelectedItemInfo && _currentSelectedItemInfo->sku_id == option.sku_id);
        _withdrawItems.emplace_back(cell);
        (newPlayer ? anyNewPlayer : anyLarge) = true;
    }
    // Options of an unknown type sit with the large ones, so that group shows for them too.
    if (newPlayer_tr) newPlayer_tr->SetActive(anyNewPlayer);
    if (bigCollect_tr) bigCollect_tr->SetActive(anyLarge);
}

void UICollectCash::RefreshList() { RefreshListQuietly().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> UICollectCash::RefreshListQuietly() {
    try {
        co_await GetWithDrawList();
    } catch (const std::exception& e) {
        ODebug::LogWarning("The withdrawal options could not be refreshed: {0}", std::string(e.what()));
    }
}

std::vector<WithdrawItem*> UICollectCash::WithdrawItems() const { return Alive(_withdrawItems); }

std::vector<WithdrawRecordItem*> UICollectCash::WithdrawRecordItems() const { return Alive(_withdrawRecordItems); }

void UICollectCash::OnItemClick(const WithdrawItemInfo& info) {
    // A copy is kept, not a pointer to the row, because a refresh destroys the rows.
    _currentSelectedItemInfo = info;
    for (auto* item : WithdrawItems()) item->SetIsSelected(item->Info().sku_id == info.sku_id);
    ShowSelection();
}

bool UICollectCash::IsActivatedToday() {
    // Before the streak was reviewed against the server's day no activation can be recorded, so
    // none is offered.
    const auto* today = Storage().WithdrawData().IsActivedToday();
    // A null flag counts as already activated, which makes ShowSelection hide the button.
    return !today || today->Value();
}

void UICollectCash::ShowSelection() {
    if (!_currentSelectedItemInfo) return;
    const WithdrawItemInfo& info = *_currentSelectedItemInfo;
    std::string title;
    std::string condition;
    bool offerActivation = false;
    if (info.type == kNewPlayerType) {
        title = info.amount_text + "元-新人红包";
    } else if (info.amount < Balance()) {
        title = info.amount_text + "元提现任务:";
        condition = "连续签到365天 (<color=#fdff41>" + Storage().WithdrawData().ContinuousActiveDayCountText() + "</color>)";
        offerActivation = !IsActivatedToday();
    } else {
        title = info.amount_text + "元-大额提现";
    }
    if (curTaskTitle_txtpro) curTaskTitle_txtpro->SetText(title);
    if (curTaskContent_txtpro) curTaskContent_txtpro->SetText(condition);
    // Set on every call, so choosing an option without a task also hides the button left by the
    // previous selection.
    if (btnActive_tr) btnActive_tr->GetNode().SetActive(offerActivation);
}

Engine::Task<void> UICollectCash::Activate() {
    Data::LocalStorage::LogGameEvent(EventKeys::CUS_REDEEM_HONGBAO_CLICK);
    auto show = Ads::AdsManager::Instance()->ShowAd(Ads::AdsManager::AD_UNIFIEDRV, "");
    const bool rewarded = co_await show;
    // An advertisement that fails or is closed early records nothing; only the click event has
    // been logged by then.
    if (!rewarded) co_return;
    // Recorded before ShowSelection runs, which reads the new day count and today's flag to update
    // the text and hide the button.
    Storage().WithdrawData().Active();
    Toast("激活成功");
    ShowSelection();
    Data::LocalStorage::LogGameEvent(EventKeys::CUS_REDEEM_HONGBAO_SUCCESS);
}

// ---- Withdrawal ---------------------------------------------------------------------------

Engine::Task<void> UICollectCash::OnWithdrawTap() {
    if (!BtnWXCollect_tr || !BtnWXCollect_tr->Interactable()) co_return;
    // The button stays disabled for the whole attempt, including a WeChat binding and its retry,
    // so a second tap cannot send a second withdrawal.
    BtnWXCollect_tr->SetInteractable(false);
    // The selection is passed by value, so tapping another option during the wait does not change
    // what is being withdrawn.
    auto withdraw = Withdraw(_currentSelectedItemInfo);
    co_await withdraw;
    // Tested again because the button may have been destroyed during the wait.
    if (BtnWXCollect_tr) BtnWXCollect_tr->SetInteractable(true);
}

Engine::Task<void> UICollectCash::Withdraw(std::optional<WithdrawItemInfo> info) {
    // A fresh tap starts with binding allowed; only the retry inside WithdrawOnce passes false.
    auto attempt = WithdrawOnce(std::move(info), true);
    co_await attempt;
}

// One tap binds WeChat at most once: a retry after a binding that the back end still answers
// with "not bound" ends with the list refreshed, not with another binding.
Engine::Task<void> UICollectCash::WithdrawOnce(std::optional<WithdrawItemInfo> info, bool mayBind) {
    if (!info) {
        Toast("请选择提现金额");
        co_return;
    }
    // An amount equal to the balance passes: with 3000 in hand an option of 3000 is sent and one
    // of 3001 is refused. Both early exits leave the list as it is, since nothing was asked of the
    // back end.
    if (Balance() < info->amount) {
        Toast("余额不足");
        co_return;
    }
    std::optional<Server::ServerResponse<Server::WithdrawResponse>> response;
    try {
        // Closing the page drops only this wait; the withdrawal itself goes on to its answer.
        auto request = RunToEnd(ServerManager::Withdraw(info->sku_id));
        response = co_await request;
    } catch (const std::exception& e) {
        ODebug::LogWarning("The withdrawal request failed: {0}", std::string(e.what()));
    }
    // Reached both after an exception and after an empty answer, so the outcome may be unknown;
    // the list is reloaded to show the back end's current options.
    if (!response) {
        Toast("提现失败，请稍后再试");
        RefreshList();
        co_return;
    }
    switch (response->code) {
    case 0: Toast("提现成功"); break;
    case kNotBound: {
        // On the retry a second 20201 leaves the switch here and goes straight to the refresh.
        if (!mayBind) break;
        try {
            auto bind = ServerManager::Bind();
            co_await bind;
        } catch (const std::exception& e) {
            ODebug::LogWarning("The WeChat binding failed: {0}", std::string(e.what()));
        }
        // The stored binding flag decides, not the outcome of the call: after a logged exception
        // the retry still happens if the flag is set.
        if (Data::LocalStorage::PlayerData().IsBindWechat().Value()) {
            auto retry = WithdrawOnce(std::move(info), false);
            co_await retry;
            // The retry has shown its own message and refreshed the list, so falling through would
            // refresh it twice.
            co_return;
        }
        break;
    }
    case kDailyLimit: Toast("今日提现到达限额"); break;
    case kAbnormal: Toast("检测到用户行为异常，提现失败"); break;
    // An unknown code shows no message; the refreshed list is the only reaction.
    default: break;
    }
    RefreshList();
}

// ---- Records and tips -----------------------------------------------------------------------

Engine::Task<void> UICollectCash::ShowRecords() {
    SetMaskClear(true);
    // The overlay opens before the request is sent, so rows from an earlier visit stay visible
    // until the answer arrives, and remain if it fails.
    if (recordNode_tr) recordNode_tr->SetActive(true);
    _curTabEnum = eTabEnum::eRecord;

    // Opening the records again makes the earlier load outdated; the newer one fills the rows.
    const std::uint64_t build = ++recordsBuild_;
    std::optional<Server::WithdrawRecordResponse> response;
    try {
        auto request = ServerManager::WithdrawRecord();
        response = co_await request;
    } catch (const std::exception& e) {
        ODebug::LogWarning("The withdrawal records could not be loaded: {0}", std::string(e.what()));
    }
    if (!response || build != recordsBuild_) co_return;

    const auto& records = response->items;
    // Existing rows are refilled before new ones are made. With five rows, three records refill
    // the first three and hide two; seven records refill all five and add two.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i < _withdrawRecordItems.size() && _withdrawRecordItems[i]) {
            _withdrawRecordItems[i]->InitData(records[i]);
            _withdrawRecordItems[i]->GetNode().SetActive(true);
            continue;
        }
        auto make = MakeRowOf<WithdrawRecordItem>(WithdrawRecordItem::PATH, recordsContent_tr);
        WithdrawRecordItem* row = co_await make;
        if (build != recordsBuild_) {
            if (row) Engine::Object::Destroy(&row->GetNode());
            co_return;
        }
        // The build stops instead of skipping, because new rows are appended and a gap would shift
        // the following ones away from their record's index.
        if (!row) co_return;
        row->InitData(records[i]);
        _withdrawRecordItems.emplace_back(row);
    }
    // Rows of an earlier, longer list are hidden, not left showing old withdrawals.
    for (std::size_t i = records.size(); i < _withdrawRecordItems.size(); ++i)
        if (_withdrawRecordItems[i]) _withdrawRecordItems[i]->GetNode().SetActive(false);
}

void UICollectCash::ShowMain() {
    // Both overlays are hidden whichever was open, so this one method serves the close button of
    // the records and the confirm button of the tips. A pending record load is not stopped and
    // goes on filling the hidden list.
    SetMaskClear(false);
    if (recordNode_tr) recordNode_tr->SetActive(false);
    if (tipsNode_tr) tipsNode_tr->SetActive(false);
    _curTabEnum = eTabEnum::eMain;
}

void UICollectCash::ShowTips() {
    SetMaskClear(true);
    if (tipsNode_tr) tipsNode_tr->SetActive(true);
    _curTabEnum = eTabEnum::eTip;
}

void UICollectCash::SetMaskClear(bool clear) {
    // Only the colour changes, between 80 % black and fully transparent; the mask's node and its
    // button stay active while an overlay is open.
    if (mask_) mask_->SetColor(clear ? kMaskClear : kMaskDim);
}

} // namespace Star
