#pragma once
// The free cash gift of a training row's red packet: a rewarded video pays 10, 20 or 30 fen,
// credited through the back end and shown in the congratulation popup. The give-up button
// appears three seconds after the popup. The opener awaits WaitForResult: true once a video
// paid.
#include <memory>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
} // namespace Engine

namespace Star {

class UIGiftPopup : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Popup/UIGiftPopup";
    static constexpr float kGiveUpDelaySeconds = 3;
    // A gift is this many fen times 1, 2 or 3.
    static constexpr int kGiftUnitFen = 10;

    // Ends once the page has closed: whether a video paid the gift.
    Engine::Task<bool> WaitForResult();

    void Deserialize(const Engine::Json& properties) override;

    bool _isReward = false;

protected:
    void OnPageStart() override;
    void OnPageClose() override;

private:
    Engine::Task<void> WatchAndClaim();
    Engine::Task<void> ShowGiveUpLater();

    Engine::WeakRef<Engine::Node> content_tr;
    Engine::WeakRef<Engine::Button> btnGet_tr;
    Engine::WeakRef<Engine::Button> btnGiveUp_tr;
    // The result as the page closed, for openers still waiting after it is gone.
    std::shared_ptr<bool> closedWithReward_ = std::make_shared<bool>(false);
};

} // namespace Star
