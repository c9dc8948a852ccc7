#pragma once
// The investment tab: the offers not bought yet, in table order, each bought once and for ever
// for in-game money; a bought offer adds its multiplier to one star level's income or to every
// level's. The one-key button buys, in table order, every offer the money still covers at its
// turn. Too little money opens the two-hours-income offer.
#include <cstddef>
#include <memory>
#include <vector>

#include "framework/pages/PageBase.h"
#include "game/cfg/InvestCfg.h"
#include "game/roster/ISwitchable.h"
#include "platform/bigint/BigInteger.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
class RecyclingListView;
class RecyclingView;
} // namespace Engine

namespace Star {

class UIInvest : public OFramework::Page::PageBase, public ISwitchable {
public:
    static constexpr const char* PATH = "Invest/UIInvest";
    static constexpr const char* kRewardPopPath = "Popup/UIRewardPop";
    static constexpr float kItemHeight = 116.0969f;
    static constexpr float kLastItemHeight = 236.0969f;

    using Offer = std::shared_ptr<const Game::Cfg::InvestCfgEntry>;

    // Shows or hides the tab; shown, its rows are drawn again for the money of now.
    void OnPageSwitch(bool isOn) override;
    // The two-hours-income offer.
    void OnMoneyNotEnough();

    // Buys one offer with the working copy `money` (the decimal text of the money it started
    // from is `moneyLen` long): false when the money is short; else the price is taken off
    // `money` and the offer is stored (`isUpdate`: with its count, which saves the record).
    bool AddBuffer(const Game::Cfg::InvestCfgEntry& cfgEntry, Engine::BigInteger& money, std::size_t moneyLen,
                   bool isUpdate);
    // The buy button of a row.
    void OnInvestClick(const Offer& cfgEntry);
    // The one-key button; the run spans frames (one between its passes).
    Engine::Task<void> OneKeyInvest();

    const std::vector<Offer>& InvestCfgList() const { return mInvestCfgList; }
    bool IsInvesing() const { return _isInvesing; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    // Every table row, in table order, that is not bought.
    void FilterCfgEntry();
    Engine::Node* GetItem(Engine::RecyclingView& view, int index);
    void ResetList();
    // Counts a purchase made on the account's first day.
    void LogEvent();

    Engine::WeakRef<Engine::RecyclingListView> _listView2;
    Engine::WeakRef<Engine::Button> _btnOneKey;
    std::shared_ptr<Game::Cfg::InvestCfg> mInvestCfg;
    std::vector<Offer> mInvestCfgList;
    bool _isInvesing = false;
};

} // namespace Star
