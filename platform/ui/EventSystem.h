#pragma once
// Pointer events. The event system raycasts the UI top down (canvases by sorting order, each
// canvas's graphics from the last drawn), skipping inactive nodes, nodes and graphics whose
// destroy was asked for, graphics that are no raycast target, nodes whose canvas groups do not
// block raycasts and points a rect mask clips away.
// What the pointer hits receives, through the first node up its parent chain that handles it:
//   down, up, click (released over the pressed element, and not once a drag took the press),
//   enter and exit, potential-drag, begin-drag (after the pointer moved pixelDragThreshold),
//   drag and end-drag.
// A press inside a scroll view is handed to the scroll view once the pointer moves past the
// threshold: the pressed button gets its up and no click.
#include <map>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

class Graphic;

// Weak, as pointer data outlives the frame: a result reads null once its node is gone.
struct RaycastResult {
    WeakRef<Node> node;
    WeakRef<Graphic> graphic;
    Vector2 screenPosition;
    int depth = 0; // place in the drawing order; higher is on top
};

class PointerEventData {
public:
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0; // presses of one element in a row, each within 0.3 s of the one before
    double clickTime = 0;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    Node* pointerEnter() const { return enter_.Get(); }
    Node* pointerPress() const { return press_.Get(); }
    Node* rawPointerPress() const { return rawPress_.Get(); }
    Node* pointerDrag() const { return drag_.Get(); }

private:
    friend class EventSystem;
    WeakRef<Node> enter_, press_, rawPress_, drag_, lastPress_;
    std::vector<WeakRef<Node>> hovered_;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

class EventSystem : public Component {
public:
    int pixelDragThreshold = 10;

    // The event system in charge (the last one enabled), or null.
    static EventSystem* current();

    // Everything under a screen point, top first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    // The topmost hit, if any.
    RaycastResult Raycast(Vector2 screenPosition) const;

    // Handles one pointer input now (UiSystem calls it for queued input).
    void Process(const PointerInput& input);

    void Deserialize(const Json& properties) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Move(PointerEventData& data, Vector2 position);
    void HandleEnterExit(PointerEventData& data, Node* target);

    std::map<int, PointerEventData> pointers_;
};

// The first node from `node` up its parents with an active component implementing H.
template <class H>
Node* GetEventHandler(Node* node) {
    for (Node* n = node; n; n = n->Parent())
        for (auto& c : n->Components())
            if (c->IsActiveAndEnabled() && ComponentCast<H>(c.get())) return n;
    return nullptr;
}

} // namespace Engine
