/*
 * Turns pointer events into button clicks, toggle states and slider values; clicks, presses and
 * drags count only while the element is interactable. Toggle::Set and Slider::Set share one
 * pattern: settle the final value, stop if nothing changed, store it, update the visuals, then
 * notify. Toggles and their group call each other: a toggle consults the group before going off
 * and tells it after going on, and the group then switches the others off through the same Set.
 * The group holds its toggles weakly, and they are registered only while enabled.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<Button>("Button") && ComponentRegistry::Register<Toggle>("Toggle") &&
                        ComponentRegistry::Register<ToggleGroup>("ToggleGroup") &&
                        ComponentRegistry::Register<Slider>("Slider");
} // namespace

// ---- Selectable ----------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetNode());
}

// The order of the tests is the priority: disabled hides everything else, and a press still shows
// after the pointer has moved off the element.
SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    // Keeps a graphic that is already set; otherwise takes the one on its own node.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Clears both flags so that an element enabled again does not come back pressed or highlighted.
void Selectable::OnDisable() { pointerDown_ = pointerInside_ = false; }
// A press on an element that is not interactable is not remembered, even if it becomes
// interactable before release. Entering is recorded regardless, so the highlight can appear as
// soon as it does.
void Selectable::OnPointerDown(PointerEventData&) { pointerDown_ = IsInteractable(); }
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void Selectable::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.Read("interactable", interactable_);
    if (auto path = in.Text("targetGraphic")) targetGraphic = LayoutComponent<Graphic>(*path);
}

std::string Selectable::Describe() const {
    return TypeName() + (interactable_ ? "" : " interactable=false");
}

// ---- Button --------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick_.OnNext(Unit{});
}

// ---- Toggle --------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Within an active group the last toggle on stays on unless the group allows switching off;
// a toggle that goes on turns the others off.
void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = group_.Get();
    if (group && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        if (!on && !group->allowSwitchOff) {
            bool othersOn = false;
            for (auto* t : group->ActiveToggles()) othersOn = othersOn || t != this;
            if (!othersOn) on = true;
        }
    }
    // A refused switch-off ends here too: on was put back to true, which equals the stored state,
    // so nobody is notified.
    if (on == state_->isOn) return;
    state_->isOn = on;
    UpdateGraphic();
    WeakRef<Component> self(this);
    auto state = state_; // a subscriber may destroy the toggle
    if (notify) state->changed.OnNext(on);
    // The local state kept the subject alive during the call; from here on members are used, so
    // the toggle itself must still exist.
    if (!self) return;
    // The group hears last. Going from A to B, subscribers first see B on and then A off, with
    // both on in between.
    if (on && group_ && group_->IsActiveAndEnabled()) group_->NotifyToggleOn(this, notify);
}

Observable<bool> Toggle::OnValueChangedAsObservable() const {
    // Holds the state weakly, so the stream does not keep it alive; subscribing after the toggle
    // is gone gives an empty subscription.
    return Observable<bool>([weak = std::weak_ptr<State>(state_)](Observer<bool> observer) {
        auto state = weak.lock();
        if (!state) return Subscription();
        observer(state->isOn);
        return state->changed.Subscribe(std::move(observer));
    });
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(IsOn());
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group before joining the new one. A toggle that is inactive now registers
    // later, in OnEnable; one that is already on turns the new group's others off.
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = group;
    if (group && IsActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (IsOn()) group->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    if (ToggleGroup* group = group_.Get()) group->RegisterToggle(this);
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* group = group_.Get()) group->UnregisterToggle(this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!IsOn());
}

void Toggle::Deserialize(const Json& p) {
    Selectable::Deserialize(p);
    LayoutProperties in(p, *this);
    // Written directly, so loading notifies nobody and consults no group; OnEnable later brings
    // the graphic into line and registers with the group stored below.
    in.Read("isOn", state_->isOn);
    if (auto path = in.Text("graphic")) graphic = LayoutComponent<Graphic>(*path);
    if (auto path = in.Text("group")) group_ = LayoutComponent<ToggleGroup>(*path);
}

std::string Toggle::Describe() const { return Selectable::Describe() + (IsOn() ? " on" : " off"); }

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    // A toggle can arrive from both SetGroup and OnEnable, so a second registration is ignored.
    // List order matters: EnsureValidState picks from the front.
    for (auto& t : toggles_)
        if (t.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also sweeps out entries whose toggle no longer exists.
    std::erase_if(toggles_, [toggle](auto& t) { return !t || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Works on a copy because subscribers may enable, disable or destroy toggles, which changes
    // toggles_ during the loop.
    std::vector<WeakRef<Toggle>> snapshot = toggles_;
    for (auto& weak : snapshot) {
        Toggle* t = weak.Get();
        if (!t || t == toggle || !t->IsOn()) continue;
        // Switching off is allowed here: the group has its toggle on.
        bool allow = allowSwitchOff;
        allowSwitchOff = true;
        notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
        allowSwitchOff = allow;
    }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

// Active here means switched on. The raw pointers are for immediate use, as they do not follow a
// toggle's destruction.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (auto& t : toggles_)
        if (Toggle* toggle = t.Get(); toggle && toggle->IsOn()) on.push_back(toggle);
    return on;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    for (auto& t : toggles_)
        if (Toggle* toggle = t.Get()) {
            // Goes through SetIsOn, so subscribers hear of the forced choice. A group with no
            // toggles registered yet is left as it is.
            toggle->SetIsOn(true);
            return;
        }
}

void ToggleGroup::Deserialize(const Json& p) { LayoutProperties(p, *this).Read("allowSwitchOff", allowSwitchOff); }

// ---- Slider --------------------------------------------------------------------------------

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
    // An empty range gives 0 instead of dividing by zero. A reversed range works: from 10 down to
    // 0, the value 7.5 gives 0.25.
    return maxValue == minValue ? 0 : std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float normalized) { SetValue(minValue + (maxValue - minValue) * normalized); }

void Slider::Set(float value, bool notify) {
    // std::clamp needs its lower bound first, so the limits are sorted in case minValue is the
    // larger.
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) value = std::round(value);
    if (value == value_) return;
    value_ = value;
    UpdateVisuals();
    if (notify) changed_.OnNext(value_);
}

// The fill stretches from the start edge to the value; the handle sits at the value.
void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (Node* fill = fillRect.Get()) {
        // Reads the present anchors so that only the slider's own axis changes. At 0.25 the fill
        // covers 0 to 0.25 and the handle sits at 0.25; reversed, they are 0.75 to 1 and 0.75.
        Vector2 min = fill->AnchorMin(), max = fill->AnchorMax();
        set(min, reversed ? 1 - t : 0);
        set(max, reversed ? 1 : t);
        fill->SetAnchors(min, max);
    }
    if (Node* handle = handleRect.Get()) {
        Vector2 min = handle->AnchorMin(), max = handle->AnchorMax();
        set(min, reversed ? 1 - t : t);
        set(max, reversed ? 1 - t : t);
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& data) {
    // Anchors are fractions of the parent, so the pointer is measured in the rectangle the handle,
    // or else the fill, is placed in. Without either, or without a parent, the slider's own node
    // serves.
    Node* area = handleRect ? handleRect->Parent() : fillRect ? fillRect->Parent() : &GetNode();
    if (!area) area = &GetNode();
    Vector2 local = area->WorldToLocal().MultiplyPoint(data.position);
    Rect r = area->GetRect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // The rectangle's origin need not be zero: local x 20 in one starting at -100 and 200 wide
    // gives 0.6, or 0.4 when reversed. Beyond the ends the result stays at 0 or 1.
    float t = std::clamp(((vertical ? local.y - r.y : local.x - r.x)) / size, 0.f, 1.f);
    SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // A press alone moves the value to the pointer, before any drag.
    if (IsInteractable()) UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) UpdateDrag(data);
}

void Slider::Deserialize(const Json& p) {
    Selectable::Deserialize(p);
    LayoutProperties in(p, *this);
    in.ReadEnum("direction", direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    in.Read("minValue", minValue);
    in.Read("maxValue", maxValue);
    in.Read("wholeNumbers", wholeNumbers);
    if (auto path = in.Text("fillRect")) fillRect = LayoutNode(*path);
    if (auto path = in.Text("handleRect")) handleRect = LayoutNode(*path);
    float value = minValue;
    in.Read("value", value);
    // NaN equals nothing, so Set cannot stop at its no-change test and places fill and handle even
    // for a value of 0. The range and wholeNumbers must be read before this, since Set applies
    // them.
    value_ = std::nan("");
    SetValueWithoutNotify(value);
}

std::string Slider::Describe() const {
    // Keeps four characters: 0.5 is printed as 0.50.
    return Selectable::Describe() + " value=" + std::to_string(value_).substr(0, 4);
}

} // namespace Engine
