/*
 * Runs a state machine on a node: controllers are read from JSON into shared constant data, and
 * each Animator keeps its own current state, triggers, behaviours and clip binding. Each Update
 * asks NextState for a state to enter. If there is one, Enter notifies the old state's behaviours,
 * switches, shows the new clip at time 0 and notifies the new state's behaviours; otherwise the
 * current clip moves on. Behaviours may call back into the animator during these steps, so several
 * places work on copies.
 */
#include "platform/anim/Animator.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimAssets.h"
#include "platform/anim/DataText.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {

const bool registered = ComponentRegistry::Register<Animator>("Animator");

// A static inside a function is built on first use, so registrars in other source files can add
// factories during static initialisation, whatever order the files are initialised in.
std::map<std::string, StateMachineBehaviours::Factory, std::less<>>& Factories() {
    static std::map<std::string, StateMachineBehaviours::Factory, std::less<>> factories;
    return factories;
}

std::string Text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ReadStates(const Json& list, AnimatorController& controller, std::string_view source) {
    for (const auto& json : list) {
        AnimatorStateData state;
        if (json.is_object()) state.name = Text(json, "name");
        // The first state of a name wins. Names have to be unique because transitions, behaviours
        // and Play all refer to states by name.
        if (state.name.empty() || controller.FindState(state.name)) {
            Debug::LogWarning("Animator controller " + std::string(source) +
                              ": skipping a state without a name of its own");
            continue;
        }
        state.clip = Text(json, "clip");
        if (auto it = json.find("behaviours"); it != json.end() && it->is_array())
            for (const auto& name : *it)
                if (name.is_string()) state.behaviours.push_back(name.get<std::string>());
        controller.states.push_back(std::move(state));
    }
}

// Has to run after ReadStates, as it checks both ends of a transition against the states already
// in the controller. NextState can then count on finding the target of a transition read here.
void ReadTransitions(const Json& list, AnimatorController& controller, std::string_view source) {
    for (const auto& json : list) {
        AnimatorTransition t;
        if (json.is_object()) t = {Text(json, "from"), Text(json, "to"), Text(json, "trigger")};
        bool valid =
            !t.trigger.empty() && controller.FindState(t.to) && (t.from.empty() || controller.FindState(t.from));
        if (!valid) {
            Debug::LogWarning("Animator controller " + std::string(source) + ": skipping the transition " +
                              json.dump());
            continue;
        }
        controller.transitions.push_back(std::move(t));
    }
}

} // namespace

const AnimatorStateData* AnimatorController::FindState(std::string_view name) const {
    for (const auto& state : states)
        if (state.name == name) return &state;
    return nullptr;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& json, std::string_view source) {
    auto controller = std::make_shared<AnimatorController>();
    if (json.is_object()) {
        if (auto it = json.find("states"); it != json.end() && it->is_array()) ReadStates(*it, *controller, source);
        if (auto it = json.find("transitions"); it != json.end() && it->is_array())
            ReadTransitions(*it, *controller, source);
    }
    // JSON that is no object also ends here, since neither list was read from it.
    if (controller->states.empty()) {
        Debug::LogError("Animator controller " + std::string(source) + ": no states");
        return nullptr;
    }
    controller->defaultState = json.is_object() ? Text(json, "defaultState") : std::string();
    // From here on defaultState names an existing state, which the restart in NextState needs.
    if (!controller->FindState(controller->defaultState)) {
        if (!controller->defaultState.empty())
            Debug::LogWarning("Animator controller " + std::string(source) + ": unknown defaultState " +
                              controller->defaultState + ", starting in " + controller->states.front().name);
        controller->defaultState = controller->states.front().name;
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text, std::string_view source) {
    auto json = ParseDataText(text, "Animator controller", source);
    return json ? FromJson(*json, source) : nullptr;
}

bool StateMachineBehaviours::Register(const std::string& name, Factory factory) {
    // Registering a name again replaces its factory; behaviours already made are not touched.
    Factories()[name] = std::move(factory);
    return true;
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviours::Create(const std::string& name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

Animator::Animator() { WantUpdate(); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // The old state is dropped without OnStateExit being called. Triggers that are set stay set
    // and can fire transitions of the new controller, and the clips_ cache is kept because it goes
    // by path.
    current_.reset();
    binding_.reset();
    requested_.reset();
    restart_ = true;
    MakeBehaviours();
}

void Animator::MakeBehaviours() {
    // Instances are made anew for each name a state lists, so two states naming the same behaviour
    // do not share one.
    behaviours_.clear();
    if (!controller_) return;
    for (const auto& state : controller_->states) {
        for (const auto& name : state.behaviours) {
            if (auto behaviour = StateMachineBehaviours::Create(name))
                behaviours_[state.name].push_back(std::move(behaviour));
            else
                Debug::LogWarning("Animator on " + NodePath(GetNode()) + ": unknown state behaviour " + name);
        }
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::Play(std::string_view state) {
    if (!controller_ || !controller_->FindState(state)) {
        Debug::LogWarning("Animator on " + NodePath(GetNode()) + " has no state " + std::string(state));
        return false;
    }
    // Only the latest request is kept, so a second Play before the next update replaces the first.
    // The check above, together with SetController clearing requested_, means the name can be
    // found when NextState looks it up.
    requested_ = std::string(state);
    return true;
}

void Animator::OnEnable() { restart_ = true; }

// A state asked for by Play, the default state after a (re)start, or where a set trigger leads.
const AnimatorStateData* Animator::NextState() {
    if (requested_) {
        // A request also cancels a pending restart; otherwise the next update would leave the
        // requested state for the default one.
        restart_ = false;
        return controller_->FindState(*std::exchange(requested_, std::nullopt));
    }
    if (restart_) {
        restart_ = false;
        return controller_->FindState(controller_->defaultState);
    }
    // The order of the list decides between several possible transitions, and only the trigger
    // that fired is used up. In a controller whose one transition for "Normal" leaves "Pressed",
    // setting "Normal" in another state does nothing yet: the trigger stays set and fires on the
    // update after "Pressed" is entered.
    for (const auto& t : controller_->transitions) {
        if (!t.from.empty() && (!current_ || current_->name != t.from)) continue;
        if (auto it = triggers_.find(t.trigger); it != triggers_.end()) {
            triggers_.erase(it);
            return controller_->FindState(t.to);
        }
    }
    return nullptr;
}

void Animator::Update() {
    if (!controller_) return;
    auto controller = controller_; // a behaviour may replace it while its states are in use
    // Entering takes up the whole update: Enter has already shown time 0, and the state's time
    // starts to grow on the next one.
    if (const AnimatorStateData* next = NextState()) {
        Enter(*next);
        return;
    }
    if (!current_) return;
    current_->time += Runtime::Current().Loop().DeltaTime();
    // The local copy keeps the binding alive if a setter run by Sample makes the animator replace
    // binding_.
    if (auto binding = binding_) binding->Sample(current_->time);
}

void Animator::Enter(const AnimatorStateData& state) {
    if (current_) {
        // Behaviours get a copy because one of them may call SetController, which resets current_
        // and would leave a reference into it dangling. current_ itself still holds the old state
        // here, so CurrentState() during OnStateExit names the state being left.
        AnimatorStateInfo leaving = *current_;
        Notify(leaving, false);
    }
    current_ = AnimatorStateInfo{state.name, 0};
    binding_.reset();
    if (!state.clip.empty()) {
        auto& clip = clips_[state.clip];
        // Clips are looked up on first entry and then kept by path. An entry that is still null is
        // looked up again the next time.
        if (!clip) clip = FindLayoutClip(state.clip);
        if (clip) binding_ = std::make_shared<ClipBinding>(GetNode(), clip);
    }
    if (auto binding = binding_) binding->Sample(0);
    AnimatorStateInfo entered = *current_;
    Notify(entered, true);
}

void Animator::Notify(const AnimatorStateInfo& state, bool enter) {
    auto it = behaviours_.find(state.name);
    if (it == behaviours_.end()) return;
    // Copying the shared pointers keeps each behaviour alive during its own call. One added during
    // the loop is not called in this round.
    auto list = it->second; // a behaviour may add behaviours or replace the controller
    for (auto& behaviour : list) {
        // The try block sits inside the loop so that a behaviour throwing a std::exception does
        // not keep the rest from being told.
        try {
            if (enter)
                behaviour->OnStateEnter(*this, state);
            else
                behaviour->OnStateExit(*this, state);
        } catch (const std::exception& e) {
            Debug::LogError("Exception in a state behaviour of " + state.name + " on " + NodePath(GetNode()) + ": " +
                            e.what());
        }
    }
}

void Animator::Deserialize(const Json& properties) {
    LayoutProperties in(properties, *this);
    // "controller" takes precedence, and inline "states" are not read when it is present, even if
    // its path yields no controller.
    if (in.Find("controller")) {
        if (auto path = in.Text("controller"))
            if (auto controller = FindLayoutController(*path)) SetController(std::move(controller));
    } else if (in.Find("states")) {
        // The component's own properties serve as the controller object here. If no valid state is
        // found, FromJson returns null and the animator is left without a controller, so Update
        // does nothing.
        SetController(AnimatorController::FromJson(properties, NodePath(GetNode())));
    }
}

std::string Animator::Describe() const { return current_ ? "Animator in " + current_->name : std::string(); }

} // namespace Engine
