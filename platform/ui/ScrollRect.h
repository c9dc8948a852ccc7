#pragma once
// A scroll view: dragging moves its content inside its viewport, within the content's bounds
// (clamped), past them with a pull back (elastic) or freely; a released drag glides on and slows
// down (inertia). Positions are also set in normalised form (vertical 1 = top, 0 = bottom).
#include "platform/runtime/Observable.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"

namespace Engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    WeakRef<Node> content;
    WeakRef<Node> viewport; // its own node when unset
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Vector2 velocity;

    ScrollRect() { WantLateUpdate(); }

    Node& Viewport() const;
    float VerticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    float HorizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void StopMovement() { velocity = {}; }
    bool IsDragging() const { return dragging_; }
    // The content's anchored position whenever it moves.
    Observable<Vector2> OnValueChangedAsObservable() const { return changed_.AsObservable(); }

    void OnInitializePotentialDrag(PointerEventData& data) override { velocity = {}; (void)data; }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void Deserialize(const Json& properties) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
    };
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    Vector2 LocalPointer(Vector2 screen) const;

    bool dragging_ = false;
    Vector2 pointerStart_, contentStart_, previousPosition_;
    Subject<Vector2> changed_;
};

} // namespace Engine
