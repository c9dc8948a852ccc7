/*
 * Turns drags, and the velocity they leave behind, into new anchored positions for the content.
 * Both paths compare content and viewport in the viewport's space, let CalculateOffset find the
 * shift that brings the content back inside, and write through SetContentPosition, which holds
 * locked axes still and reports real moves. OnBeginDrag stores the starting points that OnDrag
 * measures from; LateUpdate samples the speed while dragging and spends it after release. Setting
 * a normalised position bypasses that path and writes directly.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/runtime/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<ScrollRect>("ScrollRect");

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far content dragged past its bounds actually moves: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    // Guards the division below. With a view of 400, content pulled 100 too far moves about 48,
    // and however far the pull goes the result stays under 400.
    if (viewSize <= 0) return 0;
    float s = overStretching < 0 ? -1.f : 1.f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * s;
}
} // namespace

Node& ScrollRect::Viewport() const { return viewport ? *viewport.Get() : GetNode(); }

Vector2 ScrollRect::LocalPointer(Vector2 screen) const { return Viewport().WorldToLocal().MultiplyPoint(screen); }

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = Viewport().GetRect();
    return {r.min(), r.max()};
}

// The content's rectangle in the viewport's space; content smaller than the view counts as
// view-sized, placed by its pivot.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    Node* c = content.Get();
    if (!c) return ViewBounds();
    Matrix2D m = Viewport().WorldToLocal() * c->LocalToWorld();
    Rect r = c->GetRect();
    // All four corners are needed: once the matrix rotates the content, two opposite corners no
    // longer span its box.
    Vector2 corners[4] = {m.MultiplyPoint(r.min()), m.MultiplyPoint(r.max()), m.MultiplyPoint({r.xMin(), r.yMax()}),
                          m.MultiplyPoint({r.xMax(), r.yMin()})};
    Bounds b{corners[0], corners[0]};
    for (auto& p : corners) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        // Content 100 high in a view of 400 has an excess of 300. With pivot 1 all of it goes
        // below, so such content rests at the top; with pivot 0.5 it is split 150 and 150.
        float excess = (At(view.max, axis) - At(view.min, axis)) - (At(b.max, axis) - At(b.min, axis));
        if (excess <= 0) continue;
        float pivot = At(c->Pivot(), axis);
        At(b.min, axis) -= excess * pivot;
        At(b.max, axis) += excess * (1 - pivot);
    }
    return b;
}

// Returns the correction needed once the content has moved by delta, zero on an axis that is
// locked or in bounds. With a view of 0 to 400 and content that would lie at 30 to 1030, the
// result is -30. Content counts as at least view-sized, so it cannot leave a gap at both ends at
// once.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds view = ViewBounds(), c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float min = At(c.min, axis) + At(delta, axis), max = At(c.max, axis) + At(delta, axis);
        float maxOffset = At(view.max, axis) - max, minOffset = At(view.min, axis) - min;
        if (minOffset < -0.001f) At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f) At(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    Node* c = content.Get();
    if (!c) return;
    Vector2 current = c->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    // An unchanged position is not reported, so content held at a bound does not flood the stream.
    if (position == current) return;
    c->SetAnchoredPosition(position);
    changed_.OnNext(position);
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds view = ViewBounds(), c = ContentBounds();
    // The hidden length is the scrollable distance. Content 1000 high in a view of 400 hides 600;
    // if it reaches 150 below the view, the position is 0.25.
    float hidden = (At(c.max, axis) - At(c.min, axis)) - (At(view.max, axis) - At(view.min, axis));
    if (hidden <= 0) return At(view.min, axis) > At(c.min, axis) ? 1.f : 0.f;
    return (At(view.min, axis) - At(c.min, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    Node* c = content.Get();
    if (!c) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    float hidden = (At(b.max, axis) - At(b.min, axis)) - (At(view.max, axis) - At(view.min, axis));
    // The inverse of NormalizedPosition: value 0.25 with 600 hidden puts the content's lower edge
    // 150 below the view's. Nothing hidden gives a shift of zero, which lines the edges up. A
    // locked axis is moved too.
    float targetMin = At(view.min, axis) - value * std::max(0.f, hidden);
    Vector2 position = c->AnchoredPosition();
    At(position, axis) += targetMin - At(b.min, axis);
    c->SetAnchoredPosition(position);
    changed_.OnNext(position);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!content) return;
    dragging_ = true;
    // Taken from the press, not the current pointer, so the distance covered before the drag began
    // is included in the first move.
    pointerStart_ = LocalPointer(data.pressPosition);
    contentStart_ = content->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !content) return;
    // Worked out from the starting points rather than added up step by step, so clamping or rubber
    // resistance in one event does not build up in the next.
    Vector2 position = contentStart_ + (LocalPointer(data.position) - pointerStart_);
    // CalculateOffset looks at the content where it is now, so it needs the step from there, not
    // from the drag's start.
    Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        // The offset has already put the content back on its edge; subtracting the softened
        // overshoot, which has the offset's sign, lets it go past again by less than the pointer
        // did.
        for (int axis = 0; axis < 2; ++axis)
            if (At(offset, axis) != 0)
                At(position, axis) -= RubberDelta(At(offset, axis), At(view.max, axis) - At(view.min, axis));
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
}

// After a drag: pull back inside the bounds (elastic), glide on (inertia), or stop.
void ScrollRect::LateUpdate() {
    Node* c = content.Get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity != Vector2{}) && dt > 0) {
        Vector2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                // Each frame closes a share of the gap: 0.02 s at elasticity 0.1 is a fifth, so 50
                // shrinks to 40. The cap of 1 prevents overshooting, the floor avoids dividing by
                // zero, and a gap below 0.5 is closed at once so the pull ends.
                float share = std::min(1.f, dt / std::max(elasticity, 1e-3f));
                At(position, axis) += std::fabs(At(offset, axis)) < 0.5f ? At(offset, axis) : At(offset, axis) * share;
                At(velocity, axis) = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 is 135 after one second.
                At(velocity, axis) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity, axis)) < 1) At(velocity, axis) = 0;
                At(position, axis) += At(velocity, axis) * dt;
            } else {
                At(velocity, axis) = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->AnchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // Blending evens out jumps between frames, and a pointer held still before release lets
        // the speed die away.
        Vector2 fresh = (c->AnchoredPosition() - previousPosition_) / dt;
        velocity = Vector2::Lerp(velocity, fresh, std::min(1.f, dt * 10));
    }
    // Stored outside drags as well, so the first sample of a drag covers one frame's move and not
    // the distance since the last drag.
    previousPosition_ = c->AnchoredPosition();
}

void ScrollRect::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    in.Read("horizontal", horizontal);
    in.Read("vertical", vertical);
    in.ReadEnum("movementType", movementType, {"Unrestricted", "Elastic", "Clamped"});
    in.Read("elasticity", elasticity);
    in.Read("inertia", inertia);
    in.Read("decelerationRate", decelerationRate);
    if (auto path = in.Text("content")) content = LayoutNode(*path);
    if (auto path = in.Text("viewport")) viewport = LayoutNode(*path);
}

} // namespace Engine
