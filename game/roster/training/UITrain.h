#pragma once
// The training tab: a row per star level, each trained one step at a time for money, and the
// one-key training that trains every level as far as the money goes. A step costs its row's
// price and sets the level's income to the row's reward and its payout interval to the next
// row's. One-key training works on a copy of the money and charges what it spent once, at the
// end, so the income paid meanwhile stays credited.
#include <cstdint>
#include <memory>

#include "framework/pages/PageBase.h"
#include "game/cfg/TrainCfgInfo.h"
#include "game/data/Pet.h"
#include "game/roster/ISwitchable.h"
#include "game/roster/training/ITrainOnceAction.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class RecyclingGridView;
} // namespace Engine

namespace Star {

class UITrain : public OFramework::Page::PageBase, public ITrainOnceAction, public ISwitchable {
public:
    static constexpr const char* PATH = "Train/UITrain";
    static constexpr const char* kRewardPopPath = "Popup/UIRewardPop";
    static constexpr const char* kItemTemplate = "TrainItem";
    // One-key training lets a frame pass after this many passes over the levels.
    static constexpr int kPassesPerFrame = 300;

    // One step of `pet` with its step `cfgInfoEntry`, paid from `money`, whose digit count the
    // caller measured (`moneyLen`): 0 trained, 1 already at the step's maximum fans, -1 not
    // trained (no pet or step, too little money, or no step for the new fans, logged).
    static std::int32_t TrainPet(const std::shared_ptr<Data::Pet>& pet,
                                 const std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry>& cfgInfoEntry,
                                 Engine::BigInteger& money, std::int32_t moneyLen);

    bool Train(const std::shared_ptr<Data::Pet>& pet, const std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry>& cfgInfoEntry,
               std::int32_t index) override;
    void OnItemRedPacketClick(std::int32_t index, const std::shared_ptr<Data::Pet>& pet) override;
    void OnPageSwitch(bool isOn) override;

    bool IsTrainRunning() const { return _isTrainRunning; }
    Engine::RecyclingGridView* Grid() const { return grid_.Get(); }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    struct OneKeyRun;

    // Counts a first-day training step and logs the counts that are milestones.
    static void LogEvent();
    Engine::Task<void> OneKeyTrain();
    // Trains every level one step; 1 when all were at their maximum, else 0 when one trained,
    // else -1.
    static std::int32_t TrainOnceLoop(Engine::BigInteger& work, std::int32_t len);
    static Engine::Task<void> ClaimRedPacket(Engine::WeakRef<UITrain> page, std::int32_t index,
                                             std::shared_ptr<Data::Pet> pet);
    void RefreshShownItems();
    void RefreshItem(std::int32_t index);

    Engine::WeakRef<Engine::Button> BtnOneKey;
    Engine::WeakRef<Engine::RecyclingGridView> grid_;
    bool _isTrainRunning = false;
};

} // namespace Star
