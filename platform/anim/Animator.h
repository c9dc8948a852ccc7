#pragma once
// An animator: a state machine of animation states on a node. A controller (shared data) names
// the states, each with an optional clip and the behaviours attached to it, the default state,
// and the transitions that triggers fire. Behaviours are made per animator and are told when
// their state is entered and left.
//
// A controller (a "<name>.controller.json" asset, or inline in a layout's Animator):
//   {"defaultState": "Normal",
//    "states": [{"name": "Normal", "clip": "Common/Anim/btn_normal"},
//               {"name": "Pressed", "clip": "Common/Anim/btn_pressed", "behaviours": ["Star.OnPressState"]}],
//    "transitions": [{"trigger": "Pressed", "to": "Pressed"},
//                    {"from": "Pressed", "trigger": "Normal", "to": "Normal"}]}
// A transition without "from" leaves any state; the default state is the first when not named.
//
// Each frame, in the update phase: a state asked for by Play is entered, else the first
// transition whose trigger is set and that leaves the current state fires (using up its
// trigger); then the current state's clip is sampled. An animator that is enabled starts over in
// its default state on its next update.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/ClipBinding.h"
#include "platform/scene/Component.h"

namespace Engine {

class Animator;

struct AnimatorStateData {
    std::string name;
    std::string clip; // an animation clip's path, or empty
    std::vector<std::string> behaviours;
};

struct AnimatorTransition {
    std::string from; // empty: any state
    std::string to;
    std::string trigger;
};

class AnimatorController {
public:
    std::vector<AnimatorStateData> states;
    std::string defaultState;
    std::vector<AnimatorTransition> transitions;

    const AnimatorStateData* FindState(std::string_view name) const;

    // Null (and logged) without a single state; bad states and transitions are left out.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& json, std::string_view source);
    static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string_view source);
};

struct AnimatorStateInfo {
    std::string name;
    double time = 0; // seconds in the state
};

// Behaviour attached to an animator state.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

// Behaviour types by the names controllers use, each registered from a static registrar.
class StateMachineBehaviours {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    static bool Register(const std::string& name, Factory factory);
    template <class T>
    static bool Register(const std::string& name) {
        return Register(name, [] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
    }
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& name);
};

class Animator : public Component {
public:
    Animator();

    // Starts over with the controller's states and behaviours (behaviours added by code go).
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }

    void SetTrigger(std::string_view name) { triggers_.emplace(name); }
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const { return triggers_.contains(std::string(name)); }
    // Enters the state on the next update; false (and logged) when the controller has none.
    bool Play(std::string_view state);
    // The current state, or nothing before the first update.
    const AnimatorStateInfo* CurrentState() const { return current_ ? &*current_ : nullptr; }

    // A behaviour of a state made by code; the animator owns it.
    template <class T, class... Args>
    T* AddBehaviour(std::string_view state, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        behaviours_[std::string(state)].push_back(std::move(owned));
        return raw;
    }

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    const AnimatorStateData* NextState();
    void Enter(const AnimatorStateData& state);
    void MakeBehaviours();
    // Calls each behaviour of the state; a behaviour may change the animator as it goes.
    void Notify(const AnimatorStateInfo& state, bool enter);

    std::shared_ptr<const AnimatorController> controller_;
    std::set<std::string, std::less<>> triggers_;
    std::optional<std::string> requested_;
    bool restart_ = true;
    std::optional<AnimatorStateInfo> current_;
    std::shared_ptr<ClipBinding> binding_;
    std::map<std::string, std::vector<std::shared_ptr<StateMachineBehaviour>>, std::less<>> behaviours_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_; // by path
};

} // namespace Engine
