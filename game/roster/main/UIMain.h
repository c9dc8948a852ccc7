#pragma once
// The main screen of the game scene: a header with the avatar, money and cash and the cash-out,
// rank and task buttons, and a tab bar of four toggles whose pages (recruit, training,
// investment, films) it opens on the layer beneath and shows one at a time. The tabs unlock as
// the best star level grows; the page also drives the later tutorial guides and answers the
// message hub's pick-a-star requests. Its middle is transparent and takes no pointer input.
#include <any>
#include <array>
#include <cstdint>
#include <string>

#include "framework/pages/PageBase.h"
#include "game/roster/IMsg.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
class Toggle;
} // namespace Engine

namespace Star::Data {
struct CombineData;
}

namespace Star {

enum class MainPage : std::int32_t { Recruit = 0, Train = 1, Invest = 2, Economy = 3, Task = 4, Rank = 5 };

class UIMain : public OFramework::Page::PageBase, public IMsg {
public:
    static constexpr const char* kRecruitPage = "Recruit/UIRecruit";
    static constexpr const char* kTrainPage = "Train/UITrain";
    static constexpr const char* kInvestPage = "Invest/UIInvest";
    static constexpr const char* kEconomyPage = "Economy/UIEconomy";
    static constexpr const char* kRankPage = "Rank/UIRank";
    static constexpr const char* kTaskPage = "Task/UITask";
    static constexpr const char* kCollectCashPage = "CollectCash/UICollectCash";
    static constexpr const char* kSettingPage = "Common/UISetting";
    // The tabs open once the best star is above these levels.
    static constexpr std::int32_t kInvestUnlockAbove = 4;
    static constexpr std::int32_t kEconomyUnlockAbove = 7;

    Engine::WeakRef<Engine::Image> avatarImg;
    Engine::WeakRef<Engine::RichText> moneyText;
    Engine::WeakRef<Engine::RichText> cashText;
    Engine::WeakRef<Engine::Toggle> recruitToggle;
    Engine::WeakRef<Engine::Toggle> trainToggle;
    Engine::WeakRef<Engine::Toggle> investToggle;
    Engine::WeakRef<Engine::Toggle> economyToggle;
    Engine::WeakRef<Engine::Node> _btnTask;
    Engine::WeakRef<Engine::Node> _btnRank;
    Engine::WeakRef<Engine::Node> _btnCollectCash;
    Engine::WeakRef<Engine::Node> taskRedDot;
    Engine::WeakRef<Engine::Button> withdrawBtn;
    Engine::WeakRef<Engine::Button> taskBtn;

    // Turns the tab's toggle on; Task, Rank or any other value throws std::out_of_range
    // ("pageType").
    void SwitchPage(MainPage pageType);
    // Money × 10 (a tester's button).
    void OnMoneyX10Click();
    // Opens the pick-a-star popup for `data`'s level and place.
    void PopPetSelectUI(const Data::CombineData& data);
    void FreshTutorial();
    bool HandleMsg(eMsg ms, const std::any& extra) override;

    // The tab's page (an ISwitchable) once it has been created; null before, and for Task and
    // Rank.
    OFramework::Page::PageBase* TabPage(MainPage page) const;

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
    void OnPageStart() override;
    void OnPageClose() override;
    void Update() override;

private:
    struct Tab {
        const char* path = nullptr;
        Engine::WeakRef<Engine::Toggle> toggle;
        Engine::WeakRef<OFramework::Page::PageBase> page; // an ISwitchable
        bool opening = false;
        bool latest = false; // the toggle's last value
    };

    void OnClickRank();
    void OnClickTask();
    void OnClickCollectCash();
    Engine::Task<void> OpenHeaderPage(std::string path, std::string eventKey);
    void BindTab(MainPage page);
    void OnTabValue(MainPage page, bool isOn);
    Engine::Task<void> OpenTab(MainPage page);
    Engine::Task<void> ShowAvatar(std::string url, std::uint64_t request);
    // Makes the tab usable and drops the greyed look of its pictures.
    static void Unlock(Engine::Toggle& toggle);
    void CheckUnlocks();

    std::array<Tab, 4> tabs_{};
    bool investUnlocked_ = false;
    bool economyUnlocked_ = false;
    bool redDotShown_ = false;
    bool redDotKnown_ = false;
    std::uint64_t avatarRequests_ = 0;
};

} // namespace Star
