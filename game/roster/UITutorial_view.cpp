#include "game/roster/UITutorial_view.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/NodeTweens.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Star {
namespace {
const bool registered = Engine::ComponentRegistry::Register<UITutorial_view>("Star.UITutorial_view");

constexpr float kTipGap = 24;     // between the element and the text
constexpr float kHandBob = 18;    // how far the hand moves up and back
constexpr float kHandBobSeconds = 0.6f;
constexpr float kRingSmall = 0.6f; // the ring pulses from this scale to its own size

Engine::Vector2 WorldScale(const Engine::Node& node) {
    const auto& m = node.LocalToWorld();
    return {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
}
} // namespace

void MoveKeepingScreenRect(Engine::Node& element, Engine::Node& parent) {
    const Engine::Vector3 position = element.Position();
    const Engine::Vector2 size = element.Size();
    const Engine::Vector2 before = element.Parent() ? WorldScale(*element.Parent()) : Engine::Vector2{1, 1};
    const Engine::Vector2 after = WorldScale(parent);
    element.SetParent(&parent);
    element.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    element.SetSizeDelta(size);
    Engine::Vector3 scale = element.LocalScale();
    if (after.x > 0) scale.x *= before.x / after.x;
    if (after.y > 0) scale.y *= before.y / after.y;
    element.SetLocalScale(scale);
    element.SetPosition(position);
}

void UITutorial_view::Deserialize(const Engine::Json& properties) {
    PageBase::Deserialize(properties);
    mask_tr = LayoutNode("mask_tr");
    label_txtpro = LayoutComponent<Engine::RichText>("tip_tr/label_txtpro");
    responseObjs_tr = LayoutNode("responseObjs_tr");
    tip_tr = LayoutNode("tip_tr");
    hand_img = LayoutNode("hand_img");
    ring_img = LayoutNode("ring_img");
    _alpha = LayoutComponent<Engine::CanvasGroup>("");
}

void UITutorial_view::Init(const std::vector<Engine::Node*>& btns, const std::string& content) {
    fade_.Kill();
    if (_alpha) _alpha->alpha = 0;
    if (responseObjs_tr)
        for (Engine::Node* element : btns)
            if (element) MoveKeepingScreenRect(*element, *responseObjs_tr);
    if (label_txtpro) label_txtpro->SetText(content);
    std::vector<Engine::Node*> shown;
    for (Engine::Node* element : btns)
        if (element) shown.push_back(element);
    // Without its picture the hand would be a blank box: better none.
    const auto* hand = hand_img ? hand_img->GetComponent<Engine::Image>() : nullptr;
    const bool pointing = !shown.empty() && hand && hand->GetSprite();
    if (hand_img) hand_img->SetActive(pointing);
    if (ring_img) ring_img->SetActive(pointing);
    if (!shown.empty()) PlaceTipAndHand(shown);
    if (_alpha) fade_ = Engine::DOFade(*_alpha, 1, kFadeSeconds);
}

void UITutorial_view::Close() {
    fade_.Kill();
    bob_.Kill();
    pulse_.Kill();
    GetNode().SetActive(false);
}

void UITutorial_view::PlaceTipAndHand(const std::vector<Engine::Node*>& btns) {
    const Engine::Matrix2D toView = GetNode().WorldToLocal();
    auto boundsInView = [&](const Engine::Node& node) {
        const Engine::Rect world = node.WorldBounds();
        return Engine::Rect::MinMax(toView.MultiplyPoint(world.min()), toView.MultiplyPoint(world.max()));
    };
    const Engine::Rect first = boundsInView(*btns.front());
    Engine::Rect all = first;
    for (const Engine::Node* element : btns) {
        const Engine::Rect r = boundsInView(*element);
        all = Engine::Rect::MinMax({std::min(all.xMin(), r.xMin()), std::min(all.yMin(), r.yMin())},
                                   {std::max(all.xMax(), r.xMax()), std::max(all.yMax(), r.yMax())});
    }
    // The view's origin is the middle of the screen: the hand and the text go towards it.
    const bool above = first.center().y < 0;
    const float side = above ? 1.f : -1.f;
    // The fingertip (the hand's pivot) rests on the element a quarter of its height off its
    // centre, towards the text; a hand above the element points down.
    const Engine::Vector2 tip{first.center().x + first.width / 6, first.center().y + side * first.height / 4};
    float handReach = 0; // how far the hand sticks out of the elements towards the text
    bob_.Kill();
    pulse_.Kill();
    if (ring_img && ring_img->ActiveSelf()) {
        ring_img->SetAnchoredPosition(tip);
        ring_img->SetLocalScale({kRingSmall, kRingSmall, 1});
        pulse_ = Engine::DOScale(*ring_img, 1, kHandBobSeconds).SetEase(Engine::Ease::OutSine).SetLoops(-1, Engine::LoopType::Yoyo);
    }
    if (hand_img && hand_img->ActiveSelf()) {
        Engine::Vector3 scale = hand_img->LocalScale();
        scale.y = side * -std::fabs(scale.y);
        hand_img->SetLocalScale(scale);
        hand_img->SetAnchoredPosition(tip);
        handReach = hand_img->Size().y * hand_img->Pivot().y * std::fabs(scale.y) - first.height / 4;
        bob_ = Engine::DOAnchorPosY(*hand_img, tip.y - side * kHandBob, kHandBobSeconds)
                   .SetEase(Engine::Ease::InOutSine)
                   .SetLoops(-1, Engine::LoopType::Yoyo);
    }
    if (tip_tr) {
        const float gap = std::max(handReach, 0.f) + kTipGap;
        const float half = GetNode().Size().y / 2;
        const float height = tip_tr->Size().y;
        float y = above ? all.yMax() + gap : all.yMin() - gap;
        // Kept on screen, whatever the elements' place.
        y = above ? std::min(y, half - height) : std::max(y, -half + height);
        tip_tr->SetPivot({0.5f, above ? 0.f : 1.f});
        tip_tr->SetAnchoredPosition({0, y});
    }
}

} // namespace Star
