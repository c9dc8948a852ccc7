/*
 * Drives a button-like state machine and records what its behaviours are told. The controller
 * comes from JSON, behaviours are attached by name in that JSON or by code, and nothing is entered
 * until a frame runs. SetTrigger marks a trigger; a later frame takes at most one matching
 * transition in these tests, tells the old state's behaviours of the exit and then the new state's
 * of the entry. Bad parts of a controller are logged and left out, except that one without states
 * is refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"

using namespace Engine;

namespace {

// Global because behaviours made by name are created without arguments and cannot be handed a list
// of the test's own.
std::vector<std::string> g_registeredCalls;

// Made by name from a controller, as a game behaviour is.
class CountingBehaviour : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& state) override {
        g_registeredCalls.push_back("enter " + state.name);
    }
};
// Initialized before main runs, so the name is known when a test attaches a controller that asks
// for it. The variable exists to make that call happen.
const bool registered = StateMachineBehaviours::Register<CountingBehaviour>("Test.CountingBehaviour");

// Made by code, writing into the test's own list.
class Recorder : public StateMachineBehaviour {
public:
    // The list is borrowed and shared by the recorders of several states, which puts exits and
    // entries of different states into one order.
    explicit Recorder(std::vector<std::string>* calls) : calls_(calls) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& state) override { calls_->push_back("enter " + state.name); }
    void OnStateExit(Animator&, const AnimatorStateInfo& state) override { calls_->push_back("exit " + state.name); }

private:
    std::vector<std::string>* calls_;
};

// Transitions without a "from" apply in any state, so Pressed and Disabled can always be reached,
// while the Normal trigger leads back from Pressed alone.
const char* kButton = R"({
    "defaultState": "Normal",
    "states": [{"name": "Normal"}, {"name": "Pressed", "behaviours": ["Test.CountingBehaviour"]}, {"name": "Disabled"}],
    "transitions": [{"trigger": "Pressed", "to": "Pressed"},
                    {"from": "Pressed", "trigger": "Normal", "to": "Normal"},
                    {"trigger": "Disabled", "to": "Disabled"}]})";

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override {
        // The list outlives each test, so entries of the one before have to go.
        g_registeredCalls.clear();
        auto controller = AnimatorController::FromJson(Json::parse(kButton), "button");
        ASSERT_TRUE(controller);
        animator = node->AddComponent<Animator>();
        animator->SetController(controller);
        // Behaviours are attached to states by name, so the controller has to be set first.
        // Disabled gets no recorder.
        animator->AddBehaviour<Recorder>("Normal", &calls);
        animator->AddBehaviour<Recorder>("Pressed", &calls);
    }
    std::string State() const { return animator->CurrentState() ? animator->CurrentState()->name : "(none)"; }

    FakeTimeRuntime rt;
    Node* node = Node::Create("btnSure_tr");
    Animator* animator = nullptr;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(AnimatorTest, StartsInItsDefaultStateAndTriggersMoveItAlong) {
    // Setting the controller does not enter a state; the first frame does.
    EXPECT_EQ(State(), "(none)");
    rt.RunFrames(1);
    EXPECT_EQ(State(), "Normal");
    EXPECT_EQ(calls, std::vector<std::string>{"enter Normal"});

    animator->SetTrigger("Normal"); // no transition leaves Normal on it: it waits
    animator->SetTrigger("Pressed");
    rt.RunFrames(1);
    EXPECT_EQ(State(), "Pressed");
    // Taking a transition uses up its trigger, while one that fits no transition stays set until
    // it does.
    EXPECT_FALSE(animator->IsTriggerSet("Pressed"));
    EXPECT_TRUE(animator->IsTriggerSet("Normal"));
    rt.RunFrames(1); // now the waiting trigger leads back
    EXPECT_EQ(State(), "Normal");
    EXPECT_EQ(calls, (std::vector<std::string>{"enter Normal", "exit Normal", "enter Pressed", "exit Pressed",
                                               "enter Normal"}));

    // Entered every time: twice pressed, twice told.
    for (int i = 0; i < 2; ++i) {
        animator->SetTrigger("Pressed");
        rt.RunFrames(1);
        animator->SetTrigger("Normal");
        rt.RunFrames(1);
    }
    // One press before the loop and two within it.
    EXPECT_EQ(g_registeredCalls, (std::vector<std::string>{"enter Pressed", "enter Pressed", "enter Pressed"}));

    // A trigger taken back before the next frame leads nowhere.
    animator->SetTrigger("Pressed");
    animator->ResetTrigger("Pressed");
    rt.RunFrames(1);
    EXPECT_EQ(State(), "Normal");
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndReenablingStartsOver) {
    rt.RunFrames(1);
    EXPECT_TRUE(animator->Play("Disabled"));
    rt.RunFrames(1);
    EXPECT_EQ(State(), "Disabled");
    // Disabled has no recorder, so leaving Normal is the last thing noted.
    EXPECT_EQ(calls.back(), "exit Normal");

    rt.RunFrames(3, 0.25);
    // The frame that entered the state left its time at 0; the three after it add 0.25 each.
    EXPECT_DOUBLE_EQ(animator->CurrentState()->time, 0.75);

    // Disabling drops the current state, so the next frame enters the default one again with its
    // time at 0.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    rt.RunFrames(1);
    EXPECT_EQ(State(), "Normal");
    EXPECT_EQ(animator->CurrentState()->time, 0);

    LogCapture log(true);
    EXPECT_FALSE(animator->Play("Hovered"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animator on btnSure_tr has no state Hovered"));
}

TEST_F(AnimatorTest, ABehaviourMayChangeTheAnimatorWhileItIsTold) {
    // Attached after the recorder on the same state, so it removes the controller while the
    // animator is still telling Normal's behaviours of the entry.
    struct Jumper : StateMachineBehaviour {
        void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override { animator.SetController(nullptr); }
    };
    animator->AddBehaviour<Jumper>("Normal");
    rt.RunFrames(3);
    EXPECT_EQ(animator->Controller(), nullptr);
    // The remaining frames have no controller to run: nothing is entered again, and no exit is
    // told.
    EXPECT_EQ(calls, std::vector<std::string>{"enter Normal"});
}

TEST(AnimatorController, BadPartsAreLoggedAndLeftOut) {
    LogCapture log(true);
    auto controller = AnimatorController::FromJson(Json::parse(R"({
        "defaultState": "Gone",
        "states": [{"name": "Idle"}, {"name": "Idle"}, {}],
        "transitions": [{"trigger": "Go", "to": "Nowhere"}, {"to": "Idle"},
                        {"from": "Elsewhere", "trigger": "Go", "to": "Idle"}]})"),
                                                   "Anim/bad");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->states.size(), 1u);
    // An unknown default falls back to the first usable state.
    EXPECT_EQ(controller->defaultState, "Idle");
    EXPECT_TRUE(controller->transitions.empty());
    // One for the default state, two for the duplicate and the nameless state, and three for the
    // transitions: an unknown target, no trigger, an unknown source.
    EXPECT_EQ(log.Count(LogType::Warning), 6u);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "Animator controller Anim/bad: unknown defaultState Gone, starting in Idle"));
    EXPECT_TRUE(log.ContainsFragment(LogType::Warning, "Animator controller Anim/bad: skipping the transition"));

    // Without a state there is nothing to start in, so this is an error and gives no controller.
    EXPECT_FALSE(AnimatorController::FromJson(Json::parse(R"({"states": []})"), "Anim/empty"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Animator controller Anim/empty: no states"));

    FakeTimeRuntime rt;
    Node* node = Node::Create("n");
    auto* animator = node->AddComponent<Animator>();
    // Behaviour names are resolved when the controller is set, so the warning names the node and
    // comes before any frame.
    animator->SetController(
        AnimatorController::FromJson(Json::parse(R"({"states": [{"name": "A", "behaviours": ["Nobody"]}]})"), "x"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animator on n: unknown state behaviour Nobody"));
}
