/*
 * Fills the training grid with one row per level and spends money on training steps, either one
 * per click or in a run over all levels. Both ways go through TrainPet, which changes the pet at
 * once but takes the price from a money value its caller owns. Train writes that value back after
 * a successful step, while OneKeyTrain leaves the charging to OneKeyRun. _isTrainRunning keeps the
 * two from overlapping. Claiming a red packet is a separate task that can go on without the page.
 */
#include "game/roster/training/UITrain.h"

#include <algorithm>
#include <exception>
#include <string>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "game/cfg/OriginalAttribute.h"
#include "game/data/LocalStorage.h"
#include "game/earning/popups/UIGiftPopup.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/TrainServer.h"
#include "game/roster/UIToastPopup.h"
#include "game/roster/training/TrainItem.h"
#include "platform/runtime/Application.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {

const bool registered = Engine::ComponentRegistry::Register<UITrain>("Star.UITrain");

using OFramework::ODebug;
using OFramework::Ossel;

constexpr double kOneKeyClickSeconds = 0.5;
constexpr std::int32_t kTrainMilestones[] = {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

Data::PlayerInfoData* PlayerInfo() {
    auto* storage = Data::LocalStorage::Instance();
    return storage ? &storage->PlayerInfoData() : nullptr;
}

std::int32_t DigitsOf(const Engine::BigInteger& money) { return static_cast<std::int32_t>(money.DigitCount()); }

} // namespace

// The money a one-key run has spent of its copy, charged to Money at the end. The stars' fans
// change as the run goes, so whatever may save the record meanwhile (going to the background,
// quitting, the page going away) charges what was spent so far first: trained fans are never
// stored without their price.
struct UITrain::OneKeyRun {
    // The money when the run began, the copy that steps are paid from, and the part of the
    // spending already taken from Money.
    Engine::BigInteger start, work, charged;

    void Charge() {
        auto* info = PlayerInfo();
        const Engine::BigInteger spent = start - work;
        if (!info || spent == charged) return;
        auto& money = info->Money();
        // Takes only the spending not charged yet, and from the current Money, so income that
        // arrived during the run is kept. With start 1000, work 700 and charged 200, another 100
        // is taken and charged becomes 300; a repeated call then does nothing.
        money = money.Value() - (spent - charged);
        charged = spent;
    }
    // Covers a run whose coroutine is destroyed while it waits for a frame. The exception is
    // caught because one leaving a destructor would end the program.
    ~OneKeyRun() {
        try {
            Charge();
        } catch (const std::exception& e) {
            ODebug::LogError("一键培养: {0}", e.what());
        }
    }
};

std::int32_t UITrain::TrainPet(const std::shared_ptr<Data::Pet>& pet,
                               const std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry>& cfgInfoEntry,
                               Engine::BigInteger& money, std::int32_t moneyLen) {
    if (!pet || !cfgInfoEntry) return -1;
    if (pet->FansNum() >= cfgInfoEntry->Fansmax()) return 1;
    const Engine::BigInteger cost(cfgInfoEntry->Cost());
    // Fewer digits than the price cannot pay it; the comparison is spared.
    if (moneyLen < static_cast<std::int32_t>(std::to_string(cfgInfoEntry->Cost()).size())) return -1;
    if (money < cost) return -1;
    money -= cost;
    pet->SetFansNum(pet->FansNum() + 1);
    pet->SetProfitNum(Engine::BigInteger(cfgInfoEntry->Reward()));
    // Has to follow SetFansNum: the added fan may have moved the pet into the next step, whose
    // interval then applies.
    const auto next = TrainServer::Instance()->FindTrainCfgEntryByFans(pet->PetID(), pet->FansNum());
    if (!next) {
        ODebug::LogError("培养配置出错");
        return -1;
    }
    pet->SetProfitSpeed(next->Rewardtime());
    LogEvent();
    return 0;
}

void UITrain::LogEvent() {
    if (!Data::LocalStorage::IsFirstDay()) return;
    auto* info = PlayerInfo();
    if (!info) return;
    // Every first-day step is counted, but only milestones are logged: the fifth sends
    // cus_fd_educate_time_5, the sixth sends nothing.
    const std::int32_t count = ++info->totalTrainCount;
    if (std::find(std::begin(kTrainMilestones), std::end(kTrainMilestones), count) == std::end(kTrainMilestones)) return;
    Data::LocalStorage::LogGameEvent("cus_fd_educate_time_" + std::to_string(count));
}

void UITrain::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    BtnOneKey = LayoutComponent<Engine::Button>("content_tr/top_tr/BtnOneKey");
    grid_ = LayoutComponent<Engine::RecyclingGridView>("content_tr/grid_tr");
}

void UITrain::OnPageStart() {
    if (BtnOneKey)
        StreamExtension::OnClickAsObservableDelay(BtnOneKey.Get(), kOneKeyClickSeconds, false)
            .Subscribe([this](Engine::Unit) { OneKeyTrain().Forget(GetCancellationTokenOnDestroy()); })
            .AddTo(GetCancellationTokenOnDestroy());
    int levels = 0;
    // Half the entry count is the number of rows, so 60 entries give 30. Without the configuration
    // the list has no rows.
    if (Ossel::CfgMgr())
        if (auto stars = Ossel::GetCfg<Game::Cfg::OriginalAttribute>()) levels = stars->GetEntryCount() / 2;
    if (!grid_) return;
    grid_->InitListView(levels, [this](Engine::RecyclingView& view, int index) {
        // A recycled node already carries its TrainItem, which Get finds and BindData points at
        // the new index.
        Engine::Node* item = view.NewListViewItem(kItemTemplate);
        if (item) TrainItem::Get(item)->BindData(index, this);
        return item;
    });
}

void UITrain::OnPageSwitch(bool isOn) {
    GetNode().SetActive(isOn);
    if (isOn) RefreshShownItems();
}

// The grid redraws rows in place: each keeps its node, so a press on a row survives a redraw.
void UITrain::RefreshShownItems() {
    if (grid_) grid_->RefreshAllShownItem();
}

void UITrain::RefreshItem(std::int32_t index) {
    if (grid_) grid_->RefreshItemByIndex(index);
}

bool UITrain::Train(const std::shared_ptr<Data::Pet>& pet,
                    const std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry>& cfgInfoEntry, std::int32_t index) {
    // A click during a run could spend money that the run's own copy still counts as available, so
    // it is refused.
    if (_isTrainRunning) {
        Common::UIToastPopup::Show("正在一键培养中,请稍等");
        return false;
    }
    auto* info = PlayerInfo();
    if (!info) return false;
    Engine::BigInteger money = info->Money().Value();
    const std::int32_t result = TrainPet(pet, cfgInfoEntry, money, DigitsOf(money));
    // A step that was not made opens the reward page; result 1, already at the maximum, ends
    // without a message.
    if (result == -1) Ossel::OpenPageAsyncForget(kRewardPopPath);
    if (result != 0) return false;
    RefreshItem(index);
    info->Money() = money;
    return true;
}

std::int32_t UITrain::TrainOnceLoop(Engine::BigInteger& work, std::int32_t len) {
    auto* info = PlayerInfo();
    if (!info) return -1;
    auto& server = *TrainServer::Instance();
    bool allAtMaximum = true, trained = false;
    for (const auto& [level, pet] : info->UnlockPetsDic()) {
        const auto row = pet ? server.FindTrainCfgEntryByFans(pet->PetID(), pet->FansNum()) : nullptr;
        if (!row) {
            // A level without a step is not at its maximum, so it keeps the pass from reporting
            // that all are.
            allAtMaximum = false;
            continue;
        }
        const std::int32_t result = TrainPet(pet, row, work, len);
        allAtMaximum = allAtMaximum && result == 1;
        trained = trained || result == 0;
    }
    // Results 1, 0 and -1 together give 0, and the run goes on; 1 and -1 give -1, because nothing
    // was trained.
    return allAtMaximum ? 1 : trained ? 0 : -1;
}

Engine::Task<void> UITrain::OneKeyTrain() {
    if (_isTrainRunning) co_return;
    auto* info = PlayerInfo();
    if (!info) co_return;
    _isTrainRunning = true;
    OneKeyRun run;
    run.start = info->Money().Value();
    run.work = run.start;
    const std::int32_t len = DigitsOf(run.work);
    OneKeyRun* pending = &run;
    // The pause and quit handlers point into `run`. Both subscriptions are declared after it and
    // so are destroyed before it; keep that order.
    Engine::Subscription pause = Engine::Application::OnPause([pending](const bool& paused) {
        if (paused) pending->Charge();
    });
    Engine::Subscription quit = Engine::Application::OnQuit([pending](const Engine::Unit&) { pending->Charge(); });
    bool trained = false;
    for (int passes = 1;; ++passes) {
        const std::int32_t result = TrainOnceLoop(run.work, len);
        // Passes 1 to 299 run without a break; the 300th waits for a frame and redraws the rows,
        // so a long run does not hold up the screen. Its result is judged after the wait.
        if (passes % kPassesPerFrame == 0) {
            co_await Engine::NextFrame();
            RefreshShownItems();
        }
        if (result == 0) {
            trained = true;
            continue;
        }
        // The loop ends at the first pass that trains nothing. The reward page opens only if the
        // whole run trained nothing; a run that trained first and then ran short stops quietly.
        if (result == 1) Common::UIToastPopup::Show("所有艺人都达到最大粉丝数了！");
        else if (!trained) Ossel::OpenPageAsyncForget(kRewardPopPath);
        break;
    }
    // Charged before the flag drops, so that Train, allowed again from then on, reads Money with
    // the run's spending already taken off.
    run.Charge();
    _isTrainRunning = false;
    RefreshShownItems();
}

void UITrain::OnItemRedPacketClick(std::int32_t index, const std::shared_ptr<Data::Pet>& pet) {
    // The claim outlives the page: a paid gift always clears its red packet.
    ClaimRedPacket(Engine::WeakRef<UITrain>(this), index, pet).Forget(OFramework::Page::PageManager::Require().LifetimeToken());
}

// Static, with its own reference to the pet, because the page may be destroyed during any of the
// waits. Only the final redraw needs the page, and it checks for it.
Engine::Task<void> UITrain::ClaimRedPacket(Engine::WeakRef<UITrain> page, std::int32_t index, std::shared_ptr<Data::Pet> pet) {
    auto open = Ossel::OpenPageAsync<UIGiftPopup>(UIGiftPopup::PATH);
    UIGiftPopup* gift = co_await open;
    if (!gift) co_return;
    auto wait = gift->WaitForResult();
    const bool rewarded = co_await wait;
    auto* info = PlayerInfo();
    if (!rewarded || !pet || !info) co_return;
    // Cleared before the save so that the written record no longer has the packet. If writing
    // fails, that is logged and the packet stays cleared in memory.
    pet->SetHasReward(false);
    try {
        auto save = info->SaveAsync();
        co_await save;
    } catch (const std::exception& e) {
        ODebug::LogError("红包: the player record cannot be written: {0}", e.what());
    }
    if (page) page->RefreshItem(index);
}

} // namespace Star
