/*
 * Lends page elements to the guide view and takes them back, and keeps the current step in
 * PlayerPrefs. TutorialOpen stores the elements and text, then either lifts at once or leaves them
 * pending while OpenViewAsync brings the view. Lift notes each element's place before the view
 * takes it, and ReturnElements restores those places. Three flags steer this: loading_ for a view
 * being opened, pending_ for a guide waiting for it, lifted_ for elements that must go back.
 */
#include "game/roster/TutorialManager.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/roster/UITutorial_view.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/scene/Node.h"

namespace Star {

using OFramework::ODebug;
using eGuideStep = TutorialManager::eGuideStep;

namespace {

constexpr eGuideStep kSteps[] = {eGuideStep::eFirstSelect, eGuideStep::eRecruit, eGuideStep::eFirstCombine,
                                 eGuideStep::eInvest, eGuideStep::eEconomy, eGuideStep::eNextGuide};

// The first step at or after `value`; past the last, the tutorial is over.
eGuideStep StepAtOrAfter(std::int32_t value) {
    for (eGuideStep step : kSteps)
        if (static_cast<std::int32_t>(step) >= value) return step;
    return eGuideStep::eNextGuide;
}

} // namespace

eGuideStep TutorialManager::GetTutorialStep() {
    if (Engine::PlayerPrefs::HasKey(_tutorialStepKey)) {
        const std::int32_t stored = Engine::PlayerPrefs::GetInt(_tutorialStepKey, mTutorialStep);
        // A stored 3 or 4 becomes 5, 6 or 7 becomes 8, a negative number becomes 0 and one above 9
        // becomes 9. Only mTutorialStep takes the corrected number; the store keeps its own until
        // SetTutorialStep.
        const eGuideStep step = StepAtOrAfter(stored);
        if (static_cast<std::int32_t>(step) != stored)
            ODebug::LogWarning("TutorialStep {0} is no step; it reads as {1}", stored, static_cast<std::int32_t>(step));
        mTutorialStep = static_cast<std::int32_t>(step);
        return step;
    }
    Engine::PlayerPrefs::SetInt(_tutorialStepKey, mTutorialStep);
    Engine::PlayerPrefs::Save();
    return static_cast<eGuideStep>(mTutorialStep);
}

void TutorialManager::SetTutorialStep(eGuideStep step) {
    mTutorialStep = static_cast<std::int32_t>(step);
    Engine::PlayerPrefs::SetInt(_tutorialStepKey, mTutorialStep);
    Engine::PlayerPrefs::Save();
}

UITutorial_view* TutorialManager::View() const { return _tutorial.Get(); }

void TutorialManager::TutorialOpen(std::vector<Engine::Node*> btns, std::string content) {
    ReturnElements(); // a guide still shown would otherwise keep its elements for ever
    _btns.assign(btns.begin(), btns.end());
    content_ = std::move(content);
    if (UITutorial_view* view = View()) {
        view->GetNode().SetActive(true);
        Lift();
        return;
    }
    pending_ = true;
    // While an opening is under way, another call just replaces _btns and content_, and the one
    // view shows the latest guide.
    if (!loading_) OpenViewAsync().Forget(lifetime_);
}

Engine::Task<void> TutorialManager::OpenViewAsync() {
    loading_ = true;
    UITutorial_view* view = nullptr;
    try {
        auto open = OFramework::Ossel::OpenPageAsync<UITutorial_view>(_tutorialName);
        view = co_await open;
    } catch (const std::exception& e) {
        ODebug::LogError("TutorialOpen: the guide view could not be opened: {0}", e.what());
    }
    loading_ = false;
    // A failed opening and an empty result end alike: the guide is given up, and with both flags
    // down the next TutorialOpen tries again.
    if (!view) {
        pending_ = false;
        _btns.clear();
        co_return;
    }
    _tutorial = view;
    if (!pending_) {
        view->Close(); // the guide was closed while its view was on its way
        co_return;
    }
    Lift();
}

void TutorialManager::Lift() {
    pending_ = false;
    _oldRoots.clear();
    std::vector<Engine::Node*> elements;
    // All places are read before Init moves anything: taking out the element at index 2 first
    // would make its neighbour at 3 read 2.
    for (auto& ref : _btns) {
        Engine::Node* element = ref.Get();
        if (!element) continue;
        _oldRoots.push_back({ref, Engine::WeakRef<Engine::Node>(element->Parent()), element->GetSiblingIndex(),
                             element->AnchorMin(), element->AnchorMax(), element->AnchoredPosition(),
                             element->SizeDelta(), element->LocalScale()});
        elements.push_back(element);
    }
    View()->Init(elements, content_);
    lifted_ = true;
}

void TutorialManager::TutorialClose() {
    pending_ = false;
    UITutorial_view* view = View();
    if (!view) {
        _btns.clear();
        return;
    }
    view->Close();
    ReturnElements();
}

// In the order they had, so each takes its old place among its siblings again.
void TutorialManager::ReturnElements() {
    std::vector<OldRoot> roots = std::move(_oldRoots);
    _oldRoots.clear();
    _btns.clear();
    if (!lifted_) return;
    lifted_ = false;
    // Ascending order matters: with B and C lifted from A B C D, setting B at 1 and then C at 2
    // restores the row, while C first would give A B D C.
    std::stable_sort(roots.begin(), roots.end(), [](const OldRoot& a, const OldRoot& b) { return a.siblingIndex < b.siblingIndex; });
    for (const OldRoot& root : roots) {
        Engine::Node* element = root.element.Get();
        if (!element) continue;
        Engine::Node* parent = root.parent.Get();
        if (!parent) {
            // Its page has gone while the guide showed it; it would otherwise stay on the guide.
            ODebug::LogWarning("TutorialClose: the parent of {0} is gone; the element goes too", element->Name());
            Engine::Object::Destroy(element);
            continue;
        }
        // The parent comes first, since the sibling index set at the end counts among that
        // parent's children.
        element->SetParent(parent);
        element->SetAnchors(root.anchorMin, root.anchorMax);
        element->SetSizeDelta(root.sizeDelta);
        element->SetLocalScale(root.localScale);
        element->SetAnchoredPosition(root.anchoredPosition);
        element->SetSiblingIndex(root.siblingIndex);
    }
}

} // namespace Star
