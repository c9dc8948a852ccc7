#include "game/earning/invest/UIInvest.h"

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/earning/invest/InvestItem.h"
#include "game/roster/StreamExtension.h"
#include "game/roster/UIToastPopup.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/RecyclingView.h"
#include "platform/ui/Selectable.h"
#include "sdk/bridge/SdkBridgeManager.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIInvest>("Star.UIInvest");

constexpr double kOneKeyThrottleSeconds = 0.5;
constexpr const char* kItemTemplate = "InvestItem";

Data::PlayerInfoData& Info() { return Data::LocalStorage::Require().PlayerInfoData(); }
Data::InvestData& Invest() { return Data::LocalStorage::Require().InvestData(); }
} // namespace

void UIInvest::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    _listView2 = LayoutComponent<Engine::RecyclingListView>("listview_tr");
    _btnOneKey = LayoutComponent<Engine::Button>("btnOneKey_tr");
}

void UIInvest::OnPageStart() {
    StreamExtension::OnClickAsObservableDelay(_btnOneKey.Get(), kOneKeyThrottleSeconds, false)
        .Subscribe([this](Engine::Unit) { OneKeyInvest().Forget(GetCancellationTokenOnDestroy()); })
        .AddTo(GetCancellationTokenOnDestroy());
    mInvestCfg = OFramework::Ossel::GetCfg<Game::Cfg::InvestCfg>();
    if (!mInvestCfg) OFramework::ODebug::LogError("InvestCfg cannot be loaded; the investment tab stays empty");
    FilterCfgEntry();
    if (_listView2)
        _listView2->InitListView(static_cast<int>(mInvestCfgList.size()),
                                 [this](Engine::RecyclingView& view, int index) { return GetItem(view, index); });
    // The buy buttons follow the money (the income adds to it every second).
    Info().Money().Changes()
        .Subscribe([this](const Engine::BigInteger&) {
            if (_listView2 && GetNode().ActiveInHierarchy()) _listView2->RefreshAllShownItem();
        })
        .AddTo(GetCancellationTokenOnDestroy());
}

void UIInvest::OnPageSwitch(bool isOn) {
    GetNode().SetActive(isOn);
    if (isOn && _listView2) _listView2->RefreshAllShownItem();
}

void UIInvest::FilterCfgEntry() {
    mInvestCfgList.clear();
    if (!mInvestCfg) return;
    for (const auto& row : mInvestCfg->EntryList())
        if (row && !Invest().Contains(row->Id())) mInvestCfgList.push_back(row);
}

Engine::Node* UIInvest::GetItem(Engine::RecyclingView& view, int index) {
    Engine::Node* node = view.NewListViewItem(kItemTemplate);
    if (!node || index < 0 || index >= static_cast<int>(mInvestCfgList.size())) return node;
    // Each shown row is named by its index ("InvestItem_0"), so a script can tell them apart.
    node->SetName(std::string(kItemTemplate) + "_" + std::to_string(index));
    const bool last = index == static_cast<int>(mInvestCfgList.size()) - 1;
    node->SetSizeDelta({node->SizeDelta().x, last ? kLastItemHeight : kItemHeight});
    if (auto* item = node->GetComponent<InvestItem>())
        item->Bind(mInvestCfgList[static_cast<size_t>(index)], [this](const Offer& offer) { OnInvestClick(offer); });
    return node;
}

void UIInvest::ResetList() {
    if (_listView2) _listView2->SetListItemCount(static_cast<int>(mInvestCfgList.size()), true);
}

bool UIInvest::AddBuffer(const Game::Cfg::InvestCfgEntry& cfgEntry, Engine::BigInteger& money, std::size_t moneyLen,
                         bool isUpdate) {
    // Fewer digits than the price: too little, without reading the price.
    if (moneyLen < cfgEntry.Cost().size()) return false;
    const auto price = InvestItem::PriceOf(cfgEntry);
    if (!price || money < *price) return false;
    money -= *price;
    Invest().AddBuffer(Data::SpeedBuffer::Create(cfgEntry.Id(), cfgEntry.BuffLevel(), cfgEntry.BuffMul()), isUpdate);
    LogEvent();
    return true;
}

void UIInvest::OnInvestClick(const Offer& cfgEntry) {
    if (_isInvesing) {
        Common::UIToastPopup::Show("正在一键投资中,请稍等");
        return;
    }
    if (!cfgEntry) return;
    Engine::BigInteger money = Info().Money().Value();
    // The offer is stored (and saved) before the money is taken: a write that never happens
    // leaves the player the money, not a purchase paid and lost.
    if (!AddBuffer(*cfgEntry, money, money.ToString().size(), true)) OnMoneyNotEnough();
    Info().Money() = money;
    FilterCfgEntry();
    ResetList();
}

Engine::Task<void> UIInvest::OneKeyInvest() {
    if (_isInvesing) co_return;
    _isInvesing = true;
    if (mInvestCfgList.empty()) co_return; // nothing to buy: the run never ends, and never matters
    const Engine::BigInteger startMoney = Info().Money().Value();
    Engine::BigInteger money = startMoney;
    const std::size_t moneyLen = startMoney.ToString().size();
    for (bool firstPass = true;; firstPass = false) {
        bool bought = false;
        for (const auto& offer : mInvestCfgList)
            if (offer && AddBuffer(*offer, money, moneyLen, false)) bought = true;
        if (!bought) {
            if (firstPass) OnMoneyNotEnough();
            break;
        }
        co_await Engine::NextFrame();
        FilterCfgEntry();
        ResetList();
    }
    // The purchases are saved first (and the income multipliers follow them); then only what
    // was spent leaves the money, so the income of the frames in between stays with the player.
    Invest().RefreshCount();
    Info().Money() = Info().Money().Value() - (startMoney - money);
    ResetList();
    _isInvesing = false;
}

void UIInvest::OnMoneyNotEnough() { OFramework::Ossel::OpenPageAsyncForget(kRewardPopPath); }

void UIInvest::LogEvent() {
    if (!Data::LocalStorage::IsFirstDay()) return;
    auto& info = Info();
    const std::int32_t count = ++info.totalInvestCount;
    const char* key = count == 1 ? "cud_fd_invest_time_1" : count == 5 ? "cus_fd_invest_time_5" : count == 10 ? "cus_fd_invest_time_10" : nullptr;
    if (key)
        OFramework::Ossel::LogEvent(key, Data::LocalStorage::UidCashStarlevelArgs(), OFramework::SdkBridge::EventPlatform::All);
}

} // namespace Star
