#pragma once
// The first-time player's guides: signing the first star, recruiting, merging, then the
// investment and film tabs. The manager keeps the current step in the key-value store
// ("TutorialStep", so it survives restarts) and shows and hides the guide view, lifting the
// guide's elements above its mask and putting them back afterwards. The pages decide when a
// step's guide shows and when the step moves on.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/PlainSingleton.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Math.h"
#include "platform/scene/Object.h"

namespace Engine {
class Node;
}

namespace Star {

class UITutorial_view;

class TutorialManager : public OFramework::PlainSingleton<TutorialManager> {
public:
    // The steps in order. 5 and 8 are also the star levels at which those guides show.
    enum class eGuideStep : std::int32_t {
        eFirstSelect = 0,  // the pick-a-star popup's sign buttons, while the roster is empty
        eRecruit = 1,      // the recruit button
        eFirstCombine = 2, // the first two board slots
        eInvest = 5,       // the investment tab, once a level-5 star is signed
        eEconomy = 8,      // the film tab, once a level-8 star is signed
        eNextGuide = 9,    // the tutorial is over
    };

    static constexpr const char* _tutorialName = "Tutorial/UITutorial_view";
    static constexpr const char* _tutorialStepKey = "TutorialStep";

    // The stored step; a new player's (0) is stored on first asking. A stored number that is no
    // step reads as the next step after it.
    eGuideStep GetTutorialStep();
    // Stores the step at once.
    void SetTutorialStep(eGuideStep step);
    // Shows a guide over `btns` with `content`; returns at once (the view opens the first time).
    // The elements of a guide still shown are put back first.
    void TutorialOpen(std::vector<Engine::Node*> btns, std::string content);
    // Hides the guide and puts its elements back where they were; nothing when no guide is shown.
    // A guide whose view is still opening is dropped.
    void TutorialClose();

    // The guide view once it has been opened (shown or hidden).
    UITutorial_view* View() const;
    // Whether a guide is shown or on its way.
    bool IsGuideShown() const { return lifted_ || pending_; }

private:
    // Where a lifted element came from, so it goes back exactly there.
    struct OldRoot {
        Engine::WeakRef<Engine::Node> element;
        Engine::WeakRef<Engine::Node> parent;
        int siblingIndex = 0;
        Engine::Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
        Engine::Vector3 localScale;
    };

    Engine::Task<void> OpenViewAsync();
    // Records where the guide's elements are and has the view lift them.
    void Lift();
    void ReturnElements();

    std::vector<OldRoot> _oldRoots;
    std::vector<Engine::WeakRef<Engine::Node>> _btns;
    Engine::WeakRef<UITutorial_view> _tutorial;
    std::int32_t mTutorialStep = 0;
    std::string content_;
    bool lifted_ = false;   // the elements of _btns are in the view
    bool loading_ = false;  // the view is being opened
    bool pending_ = false;  // a guide waits for the view
    // Last member: the view's opening ends before anything it touches.
    Engine::Lifetime lifetime_;
};

} // namespace Star
