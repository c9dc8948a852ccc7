#pragma once
// One unclaimed task: its text, its cash reward, its progress towards the goal and the claim
// button, bright when the goal is met. A claim costs a rewarded video; the cash is credited by
// the back end through the congratulation popup.
#include <cstdint>
#include <string>

#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class taskItem : public Engine::Component {
public:
    static constexpr const char* PATH = "Task/taskItem";
    static constexpr const char* ATLAS = "Task/task";
    static constexpr const char* _reachSp = "rwhb_an1";
    static constexpr const char* _noReachSp = "rwhb_an2";
    static constexpr const char* _rewardStrs = "奖励红包{0}元";

    // Fills the row for the task at table index `_idx` under `_root`: description `_des1`,
    // reward `_num` fen, goal met `_reach`. The progress is read now and not updated later.
    void InitData(std::int32_t _idx, Engine::Node* _root, const std::string& _des1, std::int32_t _num, bool _reach);
    void Dispose();

    std::int32_t Index() const { return _index; }
    bool ReachTarget() const { return _reachTarget; }
    // The task's progress: current and target; current is -1 for a type without a goal.
    static std::pair<std::int64_t, std::int64_t> Progress(std::int32_t index);

    void Deserialize(const Engine::Json& properties) override;

private:
    Engine::Task<void> Claim();

    std::int32_t _index = -1;
    std::int32_t _rewardNum = 0;
    bool _reachTarget = false;
    bool claiming_ = false;

    Engine::WeakRef<Engine::Image> slider_img;
    Engine::WeakRef<Engine::RichText> progress_txtpro;
    Engine::WeakRef<Engine::RichText> labelDes_txtpro;
    Engine::WeakRef<Engine::RichText> labelRewardDes_txtpro;
    Engine::WeakRef<Engine::Button> btnGain_tr;
    Engine::WeakRef<Engine::Image> btnGainImage_;
};

} // namespace Star
