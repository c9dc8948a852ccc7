#pragma once
// The interactive elements: buttons, toggles (with groups) and sliders. Each follows the
// pointer through the event system; page code binds their streams to an owner with AddTo.
#include <vector>

#include "platform/runtime/Observable.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace Engine {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    WeakRef<Graphic> targetGraphic;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Interactable, active and enabled, and allowed by the canvas groups above it.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void Awake() override;
    void OnDisable() override;

    bool pointerDown_ = false;
    bool pointerInside_ = false;

private:
    bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // A value per click of an interactable button.
    Observable<Unit> OnClickAsObservable() const { return onClick_.AsObservable(); }
    void OnPointerClick(PointerEventData& data) override;

private:
    Subject<Unit> onClick_;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Shown while the toggle is on (its component is enabled exactly then).
    WeakRef<Graphic> graphic;

    bool IsOn() const { return state_->isOn; }
    // Sets the state; a group may refuse to let its last toggle go off.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // The current state at once, then every change.
    Observable<bool> OnValueChangedAsObservable() const;
    ToggleGroup* Group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;
    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool notify);
    void UpdateGraphic();

    struct State {
        bool isOn = false;
        Subject<bool> changed;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    WeakRef<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Without switch-off, turns the first toggle on when none is.
    void EnsureValidState();
    void Deserialize(const Json& properties) override;

protected:
    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    std::vector<WeakRef<Toggle>> toggles_;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    WeakRef<Node> fillRect;
    WeakRef<Node> handleRect;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    Observable<float> OnValueChangedAsObservable() const { return changed_.AsObservable(); }

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(PointerEventData& data) override;
    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);

    float value_ = 0;
    Subject<float> changed_;
};

} // namespace Engine
