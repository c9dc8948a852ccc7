#pragma once
// "Not enough money": a rewarded video pays two hours of the stars' base income, shown in the
// congratulation popup. Opened by training and investment when a price is out of reach. Its
// text is the layout's own; the close button lets the player leave without a video.
#include "framework/pages/PageBase.h"
#include "platform/bigint/BigInteger.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
} // namespace Engine

namespace Star {

class UIRewardPop : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Popup/UIRewardPop";
    // Seconds of income the video pays.
    static constexpr int _RATE = 7200;

    // _RATE seconds of every unlocked level's table income (profitNum / profitSpeed a second,
    // each quotient in single precision, summed in double), truncated toward zero.
    static Engine::BigInteger TwoHoursIncome();

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageStart() override;

private:
    Engine::Task<void> WatchAndClaim();

    Engine::WeakRef<Engine::Node> popwin;
    Engine::WeakRef<Engine::Button> btnReward_tr;
    Engine::WeakRef<Engine::Button> btnClose_tr;
};

} // namespace Star
