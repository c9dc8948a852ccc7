#pragma once
// One row of the training tab, one per star level (row index = level - 1). A level not reached
// yet shows its placeholder and the locked train button. A reached level shows its star, its
// income with the payout countdown (for levels paid less often than every second), its fans with
// the price of the next step on the train button, and its red packet while one waits.
#include <cstdint>
#include <memory>
#include <string>

#include "game/cfg/TrainCfgInfo.h"
#include "game/data/Pet.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
class Slider;
} // namespace Engine

namespace Star {

class ITrainOnceAction;

class TrainItem : public Engine::Component {
public:
    // Widths of the income bar with and without the countdown beside it.
    static constexpr float kIncomeWidthWithCountDown = 255;
    static constexpr float kIncomeWidthAlone = 310;

    TrainItem() { WantUpdate(); }

    // The row's TrainItem, added when the node has none.
    static TrainItem* Get(Engine::Node* obj);
    // Shows level index + 1; clicks go to `callback`.
    void BindData(std::int32_t index, ITrainOnceAction* callback);

    // Every line of the text stands alone: a line break after each character (one character
    // stays as it is).
    static std::string Vertical(const std::string& text);

    const std::shared_ptr<Data::Pet>& Pet() const { return pet; }
    bool IsLock() const { return _isLock; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    void Update() override;

private:
    void FindElements();
    void Init();
    void SetLock(bool locked);
    void BindUI();
    void TrainOnce();
    void RefreshCountDownAndRedPacket();

    std::shared_ptr<Data::Pet> pet;
    ITrainOnceAction* _callback = nullptr;
    std::int32_t _index = 0;
    std::shared_ptr<const Game::Cfg::TrainCfgInfoEntry> _cfgInfoEntry;
    bool _isLock = true;
    bool _isInit = false;
    bool found_ = false;

    Engine::WeakRef<Engine::Node> defaultIcon_tr;
    Engine::WeakRef<Engine::Image> starIcon_img;
    Engine::WeakRef<Engine::Node> sliderMakeMoney_tr;
    Engine::WeakRef<Engine::Node> makeMoneyIcon_tr;
    Engine::WeakRef<Engine::RichText> makeMoneySpeed_txtpro;
    Engine::WeakRef<Engine::Node> sliderFans_tr;
    Engine::WeakRef<Engine::RichText> Fans_txtpro;
    Engine::WeakRef<Engine::Node> btnTrain_tr;
    Engine::WeakRef<Engine::Node> btnTrainLock_tr;
    Engine::WeakRef<Engine::RichText> trainNeedMoney_txtpro;
    Engine::WeakRef<Engine::Node> BtnTrainUnlock_tr;
    Engine::WeakRef<Engine::Node> redPacket_tr;
    Engine::WeakRef<Engine::Node> titleName_tr;
    Engine::WeakRef<Engine::RichText> starName_txtpro;
    Engine::WeakRef<Engine::RichText> titleName_txtpro;
    Engine::WeakRef<Engine::Node> countDown_tr;
    Engine::WeakRef<Engine::RichText> countDown_txtpro;
    Engine::WeakRef<Engine::Slider> makeMoneySlider_;
    Engine::WeakRef<Engine::Slider> fansSlider_;
    Engine::WeakRef<Engine::Button> trainButton_;
};

} // namespace Star
