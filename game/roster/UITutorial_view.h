#pragma once
// The guide view: a dimming mask over the whole screen that takes every tap, the few elements a
// guide lifts above it (they stay usable), a line of text beside them and a hand pointing at
// the first. TutorialManager opens it once and then shows and hides it.
#include <string>
#include <vector>

#include "framework/pages/PageBase.h"
#include "platform/anim/Tween.h"
#include "platform/scene/Object.h"

namespace Engine {
class CanvasGroup;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class UITutorial_view : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Tutorial/UITutorial_view";
    static constexpr float kFadeSeconds = 0.5f;

    Engine::WeakRef<Engine::Node> mask_tr;
    Engine::WeakRef<Engine::RichText> label_txtpro;
    Engine::WeakRef<Engine::Node> responseObjs_tr;
    Engine::WeakRef<Engine::Node> tip_tr;
    Engine::WeakRef<Engine::Node> hand_img;
    Engine::WeakRef<Engine::Node> ring_img; // the tap ring under the fingertip
    Engine::WeakRef<Engine::CanvasGroup> _alpha;

    // Moves every element into responseObjs_tr where it stays on the same place of the screen,
    // shows `content` beside the first and fades the view in.
    void Init(const std::vector<Engine::Node*>& btns, const std::string& content);
    // Hides the view; it is kept for the next guide (this is not the page manager's close).
    void Close();

    void Deserialize(const Engine::Json& properties) override;

private:
    // The hand points at the first element from the side of the screen's middle, and the text
    // goes beyond the hand, clear of every element.
    void PlaceTipAndHand(const std::vector<Engine::Node*>& btns);

    Engine::Tweener fade_;
    Engine::Tweener bob_;
    Engine::Tweener pulse_;
};

// Moves `element` under `parent` keeping its rectangle on screen: anchored at a point, with its
// size and a scale that make up for the scale of its new parent.
void MoveKeepingScreenRect(Engine::Node& element, Engine::Node& parent);

} // namespace Star
