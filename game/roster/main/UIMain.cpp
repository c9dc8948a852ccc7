/*
 * Runs the main screen: Deserialize resolves the layout's nodes and fills the tab table, which
 * must happen before OnPageAwake binds clicks, toggles and player data. A toggle's value goes
 * through OnTabValue either straight to a live page or to OpenTab, which delivers the latest value
 * once the page exists. SwitchPage takes the same road by turning a toggle on. Update polls for
 * unlocks and the task dot, while money, cash and avatar arrive by subscription. Tutorial steps
 * are shown by FreshTutorial and moved on by OnTabValue.
 */
#include "game/roster/main/UIMain.h"

#include <stdexcept>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "framework/pages/PageBaseExt.h"
#include "framework/res/NetResManager.h"
#include "game/data/GameUtil.h"
#include "game/data/LocalStorage.h"
#include "game/data/Pet.h"
#include "game/data/PlayerData.h"
#include "game/data/PlayerInfoData.h"
#include "game/data/RecruitUtils.h"
#include "game/data/TaskUtil.h"
#include "game/roster/EventListener.h"
#include "game/roster/ISwitchable.h"
#include "game/roster/MsgMgr.h"
#include "game/roster/StarTools.h"
#include "game/roster/ToolsExts.h"
#include "game/roster/TrainServer.h"
#include "game/roster/TutorialManager.h"
#include "game/roster/board/UIChooseStarPopup.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UIMain>("Star.UIMain");

using OFramework::ODebug;
using OFramework::Ossel;
using Step = TutorialManager::eGuideStep;

constexpr int kFramesBeforeMusic = 2;
constexpr const char* kEconomyGuide = "艺人经济功能开放了，快去看看你的艺人可以参加什么经济活动吧";
constexpr const char* kInvestGuide = "通过投资可以提升艺人收益，快去进行一次投资吧";

Data::PlayerInfoData& Info() { return Data::LocalStorage::Require().PlayerInfoData(); }

// The enum value is the index into tabs_, which has four entries, so only Recruit (0) to Economy
// (3) may be passed; Task (4) and Rank (5) lie past the end and callers must sort them out first.
std::size_t IndexOf(MainPage page) { return static_cast<std::size_t>(page); }
} // namespace

void UIMain::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    avatarImg = LayoutComponent<Engine::Image>("header_tr/avatar_tr/avatarImg");
    moneyText = LayoutComponent<Engine::RichText>("header_tr/money_tr/moneyText");
    cashText = LayoutComponent<Engine::RichText>("header_tr/cash_tr/cashText");
    _btnCollectCash = LayoutNode("header_tr/buttons_tr/_btnCollectCash");
    _btnRank = LayoutNode("header_tr/buttons_tr/_btnRank");
    _btnTask = LayoutNode("header_tr/buttons_tr/_btnTask");
    taskRedDot = LayoutNode("header_tr/buttons_tr/_btnTask/taskRedDot");
    recruitToggle = LayoutComponent<Engine::Toggle>("tabbar_tr/recruitToggle");
    trainToggle = LayoutComponent<Engine::Toggle>("tabbar_tr/trainToggle");
    investToggle = LayoutComponent<Engine::Toggle>("tabbar_tr/investToggle");
    economyToggle = LayoutComponent<Engine::Toggle>("tabbar_tr/economyToggle");
    tabs_[IndexOf(MainPage::Recruit)] = Tab{kRecruitPage, recruitToggle, {}};
    tabs_[IndexOf(MainPage::Train)] = Tab{kTrainPage, trainToggle, {}};
    tabs_[IndexOf(MainPage::Invest)] = Tab{kInvestPage, investToggle, {}};
    tabs_[IndexOf(MainPage::Economy)] = Tab{kEconomyPage, economyToggle, {}};
}

void UIMain::OnPageAwake() {
    WantUpdate();
    // The lambda captures nothing, so its coroutine can run on after this local object is gone
    // when OnPageAwake returns.
    auto music = []() -> Engine::Task<void> {
        co_await Engine::DelayFrame(kFramesBeforeMusic);
        ToolsExts::PlayBgMusic();
    };
    music().Forget(GetCancellationTokenOnDestroy());

    if (auto* rank = EventListener::Get(_btnRank.Get())) rank->onClick = [this](auto&, auto*) { OnClickRank(); };
    if (auto* task = EventListener::Get(_btnTask.Get())) task->onClick = [this](auto&, auto*) { OnClickTask(); };
    if (auto* cash = EventListener::Get(_btnCollectCash.Get())) cash->onClick = [this](auto&, auto*) { OnClickCollectCash(); };

    // The tab bar holds the toggles' group: one tab is on at a time.
    if (auto* group = LayoutComponent<Engine::ToggleGroup>("tabbar_tr"))
        for (Tab& tab : tabs_)
            if (tab.toggle && !tab.toggle->Group()) tab.toggle->SetGroup(group);
    for (MainPage page : {MainPage::Recruit, MainPage::Train, MainPage::Invest, MainPage::Economy}) BindTab(page);

    const auto token = GetCancellationTokenOnDestroy();
    Data::LocalStorage::PlayerData()
        .Avatar()
        .Subscribe([this](const std::string& url) {
            if (url.empty()) return;
            ODebug::Log("头像改变");
            // Each non-empty address gets its own number: if request 1 finishes after request 2
            // was made, ShowAvatar compares 1 with the counter's 2 and drops the old texture.
            ShowAvatar(url, ++avatarRequests_).Forget(GetCancellationTokenOnDestroy());
        })
        .AddTo(token);
    Info().Money().Subscribe([this](const Engine::BigInteger& money) {
        if (moneyText) moneyText->SetText(StarTools::ToMoneyShowStr(money));
    }).AddTo(token);
    Info().Cash().Subscribe([this](std::int32_t cash) {
        if (cashText) cashText->SetText(StarTools::ToCashShowStr(std::to_string(cash)));
    }).AddTo(token);
    if (avatarImg) {
        EventListener::Get(&avatarImg->GetNode())->onClick = [](auto&, auto*) { Ossel::OpenPageAsyncForget(kSettingPage); };
    }
}

void UIMain::OnPageStart() {
    if (auto* util = GameUtil::Instance()) util->RankRewardFresh();
    TrainServer::Instance()->Init();
    // Both registrations hand the hub this page, so OnPageClose has to undo each of them; a
    // message added here needs its line there too.
    MsgMgr::Instance()->Regist(eMsg::ePopPetSelectUI, this);
    MsgMgr::Instance()->Regist(eMsg::eFreshTutorial, this);
    RecruitUtils::CheckBeginPoint();
}

void UIMain::OnPageClose() {
    MsgMgr::Instance()->UnRegist(eMsg::ePopPetSelectUI, this);
    MsgMgr::Instance()->UnRegist(eMsg::eFreshTutorial, this);
}

void UIMain::Update() {
    CheckUnlocks();
    const bool shown = TaskUtil::IsShowRedPoint();
    // The node is touched only when the answer changes. redDotKnown_ forces the first write:
    // redDotShown_ starts false, so without it an initial false would count as unchanged and leave
    // the dot as the layout had it.
    if (redDotKnown_ && shown == redDotShown_) return;
    redDotKnown_ = true;
    redDotShown_ = shown;
    if (taskRedDot) taskRedDot->SetActive(shown);
}

// Unlocking is one-way, as the flags are not cleared again, and once both are set the level is no
// longer asked for. The comparison is strict: a best level of 4 opens nothing, 5 opens Invest, and
// 8 opens Economy too, both in one call if the level starts there.
void UIMain::CheckUnlocks() {
    if (investUnlocked_ && economyUnlocked_) return;
    const std::int32_t best = Info().GetMaxPetLevel();
    if (!investUnlocked_ && best > kInvestUnlockAbove) {
        investUnlocked_ = true;
        if (investToggle) Unlock(*investToggle);
    }
    if (!economyUnlocked_ && best > kEconomyUnlockAbove) {
        economyUnlocked_ = true;
        if (economyToggle) Unlock(*economyToggle);
    }
}

void UIMain::Unlock(Engine::Toggle& toggle) {
    toggle.SetInteractable(true);
    for (auto* graphic : toggle.GetNode().GetComponentsInChildren<Engine::Graphic>(true))
        graphic->SetMaterial(Engine::UiMaterial::Default);
    if (Engine::Node* lock = toggle.GetNode().Find("lock_img")) lock->SetActive(false);
}

// ---- Tabs ------------------------------------------------------------------------------------

void UIMain::BindTab(MainPage page) {
    Engine::Toggle* toggle = tabs_[IndexOf(page)].toggle.Get();
    if (!toggle) return;
    toggle->OnValueChangedAsObservable()
        .Subscribe([this, page](bool isOn) { OnTabValue(page, isOn); })
        .AddTo(GetCancellationTokenOnDestroy());
}

void UIMain::OnTabValue(MainPage page, bool isOn) {
    Tab& tab = tabs_[IndexOf(page)];
    // Stored first because OpenTab reads it after its await: on followed by off during the open
    // reaches the new page as a single false.
    tab.latest = isOn;
    if (auto* shown = dynamic_cast<ISwitchable*>(TabPage(page))) {
        OFramework::Page::PageBaseExt::PlayClickSFX(this);
        shown->OnPageSwitch(isOn);
    } else if (!tab.opening) {
        // The first page the open yields is kept; values that come meanwhile wait for it.
        OpenTab(page).Forget(GetCancellationTokenOnDestroy());
    }
    // The else-if lets one value advance the guide by one step at most: Invest moves it from
    // eInvest to eEconomy, and a later Economy value takes it to eNextGuide. The step is set
    // first, so the guide already stands at the new one when TutorialClose runs.
    TutorialManager& tutorial = *TutorialManager::Instance();
    if (page == MainPage::Invest && tutorial.GetTutorialStep() == Step::eInvest) {
        tutorial.SetTutorialStep(Step::eEconomy);
        tutorial.TutorialClose();
    } else if (page == MainPage::Economy && tutorial.GetTutorialStep() == Step::eEconomy) {
        tutorial.SetTutorialStep(Step::eNextGuide);
        tutorial.TutorialClose();
    }
}

Engine::Task<void> UIMain::OpenTab(MainPage page) {
    Tab& tab = tabs_[IndexOf(page)];
    // Stands while the open is awaited so that OnTabValue starts no second one. The catch below
    // lets the reset run after a failure; an exception escaping here would leave the flag set and
    // the tab could not be opened again.
    tab.opening = true;
    OFramework::Page::PageBase* opened = nullptr;
    try {
        opened = co_await Ossel::OpenPageAsync<OFramework::Page::PageBase>(tab.path);
    } catch (const std::exception& error) {
        // A tab whose page cannot be had stays empty; its next value tries again.
        ODebug::LogError("The tab page {0} did not open: {1}", tab.path, error.what());
    }
    tab.opening = false;
    // A null `opened` fails the cast as well, so a failed open and a page that is no ISwitchable
    // both end here without touching tab.page.
    auto* switchable = dynamic_cast<ISwitchable*>(opened);
    if (!switchable) {
        if (opened) ODebug::LogWarning("{0} is no tab page", tab.path);
        co_return;
    }
    tab.page = opened;
    switchable->OnPageSwitch(tab.latest);
}

OFramework::Page::PageBase* UIMain::TabPage(MainPage page) const {
    if (page != MainPage::Recruit && page != MainPage::Train && page != MainPage::Invest && page != MainPage::Economy)
        return nullptr;
    const Tab& tab = tabs_[IndexOf(page)];
    auto* alive = tab.page.Get();
    // A closed page counts as absent even while its object lives, so the next toggle value opens a
    // new one.
    return alive && !alive->IsClosed() ? alive : nullptr;
}

void UIMain::SwitchPage(MainPage pageType) {
    switch (pageType) {
    case MainPage::Recruit:
    case MainPage::Train:
    case MainPage::Invest:
    case MainPage::Economy:
        if (Engine::Toggle* toggle = tabs_[IndexOf(pageType)].toggle.Get()) toggle->SetIsOn(true);
        return;
    default: throw std::out_of_range("pageType");
    }
}

// ---- Header ----------------------------------------------------------------------------------

void UIMain::OnClickRank() { OpenHeaderPage(kRankPage, "cus_show_button_click").Forget(GetCancellationTokenOnDestroy()); }

void UIMain::OnClickTask() { OpenHeaderPage(kTaskPage, "cus_task_button_click").Forget(GetCancellationTokenOnDestroy()); }

void UIMain::OnClickCollectCash() {
    OpenHeaderPage(kCollectCashPage, "cus_redeem_button_click").Forget(GetCancellationTokenOnDestroy());
}

// The strings are taken by value so that the coroutine keeps its own copies across the await. The
// event is logged only once a page has come back; a null page ends without it.
Engine::Task<void> UIMain::OpenHeaderPage(std::string path, std::string eventKey) {
    OFramework::Page::PageBase* page = co_await Ossel::OpenPageAsync<OFramework::Page::PageBase>(path);
    if (!page) co_return;
    Data::LocalStorage::LogGameEvent(eventKey);
}

// avatarImg is a weak reference and is tested after the download, since the image may have gone
// while it ran.
Engine::Task<void> UIMain::ShowAvatar(std::string url, std::uint64_t request) {
    auto* net = Ossel::NetResMgr();
    if (!net) co_return;
    auto texture = co_await net->LoadTexture(url);
    // A later address wins over a slower earlier download; a failed one keeps the picture.
    if (!texture || request != avatarRequests_ || !avatarImg) co_return;
    avatarImg->SetSprite(texture->AsSprite());
}

void UIMain::OnMoneyX10Click() { Info().Money() = Info().Money().Value() * 10; }

// ---- Messages --------------------------------------------------------------------------------

bool UIMain::HandleMsg(eMsg ms, const std::any& extra) {
    switch (ms) {
    case eMsg::eFreshTutorial: FreshTutorial(); return false;
    case eMsg::ePopPetSelectUI:
        // The pointer form of any_cast yields null for an empty or differently typed payload
        // instead of throwing, so such a message ends in the warning.
        if (const auto* data = std::any_cast<Data::CombineData>(&extra)) PopPetSelectUI(*data);
        else ODebug::LogWarning("ePopPetSelectUI without its CombineData");
        return true;
    default: return true;
    }
}

void UIMain::PopPetSelectUI(const Data::CombineData& data) { UIChooseStarPopup::Request(data); }

// Points at the tab the guide waits for; any other step, or a missing toggle, shows nothing. The
// step is left as it is here.
void UIMain::FreshTutorial() {
    TutorialManager& tutorial = *TutorialManager::Instance();
    const Step step = tutorial.GetTutorialStep();
    if (step == Step::eEconomy && economyToggle) tutorial.TutorialOpen({&economyToggle->GetNode()}, kEconomyGuide);
    else if (step == Step::eInvest && investToggle) tutorial.TutorialOpen({&investToggle->GetNode()}, kInvestGuide);
}

} // namespace Star
