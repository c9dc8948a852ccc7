#pragma once
// Yesterday's rank prize, offered when the main page starts. It has no close button and no mask
// tap: it closes only after the back end has paid the prize. A video that does not pay, or a
// draw the back end refuses, leaves it open with nothing credited.
#include <cstdint>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class RichText;
} // namespace Engine

namespace Star {

class UIRankRewardPop : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Popup/UIRankRewardPop";

    void InitData(std::int32_t rank, std::int32_t num);
    // Whether a claim (the video, then the draw) is under way.
    bool IsClaiming() const { return claiming_; }

    void Deserialize(const Engine::Json& properties) override;

protected:
    // Arguments: 0 the place, 1 the prize in fen.
    void OnPageCreate(const OFramework::Arguments& args) override;
    void OnPageStart() override;

private:
    Engine::Task<void> Claim();

    bool claiming_ = false;
    Engine::WeakRef<Engine::RichText> labelRank_txtpro;
    Engine::WeakRef<Engine::RichText> labelReward_txtpro;
    Engine::WeakRef<Engine::Button> btnReward_tr;
};

} // namespace Star
