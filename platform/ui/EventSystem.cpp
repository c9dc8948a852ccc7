/*
 * Turns queued pointer inputs into handler calls on the nodes under the pointer. Each input
 * updates the state kept for its pointer id: Move raycasts, refreshes the hover chain and advances
 * a drag, and Process adds the press and release steps around it. Raycasts walk the UI draw list
 * backwards, so what is drawn last is hit first. Handlers may destroy nodes, components or the
 * event system itself, so nodes are held weakly and Process and Move check that the event system
 * still lives before they go on.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/runtime/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiDraw.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<EventSystem>("EventSystem");

// Calls every active H on `target`; each one is checked again just before its call, as an
// earlier handler may have disabled or destroyed it.
template <class H, class F>
void Execute(Node* target, F&& call) {
    if (!target) return;
    // The matching components are gathered first, as a handler may add or remove components while
    // the calls run.
    std::vector<WeakRef<Component>> handlers;
    for (auto& c : target->Components())
        if (c->IsActiveAndEnabled() && ComponentCast<H>(c.get())) handlers.emplace_back(c.get());
    for (auto& weak : handlers)
        if (Component* c = weak.Get(); c && c->IsActiveAndEnabled()) call(*ComponentCast<H>(c));
}

// Only the nearest node that handles H gets the call; handlers further up hear nothing. Returns
// that node, or null when there is none.
template <class H, class F>
Node* ExecuteHierarchy(Node* node, F&& call) {
    Node* handler = GetEventHandler<H>(node);
    Execute<H>(handler, std::forward<F>(call));
    return handler;
}

constexpr double kDoubleClickSeconds = 0.3;
} // namespace

EventSystem* EventSystem::current() {
    auto* ui = UiSystem::Find();
    return ui ? ui->CurrentEventSystem() : nullptr;
}

void EventSystem::OnEnable() { UiSystem::Current().SetCurrentEventSystem(this); }

void EventSystem::OnDisable() {
    // Clears the slot only while this one still holds it, so disabling an older event system
    // leaves a newer one in charge.
    if (auto* ui = UiSystem::Find(); ui && ui->CurrentEventSystem() == this) ui->SetCurrentEventSystem(nullptr);
}

void EventSystem::Deserialize(const Json& p) { LayoutProperties(p, *this).Read("pixelDragThreshold", pixelDragThreshold); }

namespace {
// The hits under a screen point, top first, up to `limit` of them.
std::vector<RaycastResult> Hits(Vector2 screen, size_t limit) {
    std::vector<RaycastResult> hits;
    auto items = CollectDrawList();
    // The index in the draw list is also the depth reported with the hit, so a higher depth means
    // closer to the top.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0 && hits.size() < limit; --i) {
        const DrawItem& item = items[i];
        if (!item.raycastable || !item.blocksRaycasts || !item.graphic->raycastTarget) continue;
        if (item.clipped && !item.clip.Contains(screen)) continue;
        Node& node = item.graphic->GetNode();
        if (!node.ContainsScreenPoint(screen) || !item.graphic->Raycast(screen)) continue;
        hits.push_back({&node, item.graphic, screen, i});
    }
    return hits;
}
} // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
    return Hits(screen, std::numeric_limits<size_t>::max());
}

// Every pointer input asks for this: it stops at the first hit.
RaycastResult EventSystem::Raycast(Vector2 screen) const {
    auto hits = Hits(screen, 1);
    return hits.empty() ? RaycastResult{nullptr, nullptr, screen, -1} : hits.front();
}

void EventSystem::Process(const PointerInput& input) {
    // The pointer data lives in this object's map, so once a handler has destroyed the event
    // system `data` is gone too. Hence the check of `self` after calls that run handlers.
    WeakRef<Component> self(this);
    PointerEventData& data = pointers_[input.pointerId];
    data.pointerId = input.pointerId;
    if (input.action == PointerAction::Move) {
        Move(data, input.position);
        return;
    }
    if (input.action == PointerAction::Down) {
        // Forgotten before the move, so that jumping to the new press position cannot continue an
        // earlier drag.
        data.press_ = data.drag_ = data.rawPress_ = nullptr;
        data.dragging = false;
        Move(data, input.position);
        if (!self) return;
        // The jump to where the finger lands is no movement, so handlers of the press see a zero
        // delta.
        data.delta = {};
        data.pressPosition = input.position;
        data.eligibleForClick = true;
        data.useDragThreshold = true;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        WeakRef<Node> hitRef = data.pointerCurrentRaycast.node;
        Node* hit = hitRef.Get();
        Node* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        if (!self) return;
        // An element that handles clicks but not presses still becomes the pressed one, or its
        // click would never match on release.
        if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hitRef.Get());
        double now = Time::unscaledTime();
        // Measured from press to press: presses of one element at 1.0, 1.2 and 1.6 s count 1, 2
        // and 1, as the last gap of 0.4 s is too long.
        data.clickCount = pressed && pressed == data.lastPress_.Get() && now - data.clickTime < kDoubleClickSeconds
                              ? data.clickCount + 1
                              : 1;
        data.clickTime = now;
        data.press_ = pressed;
        data.rawPress_ = hitRef.Get();
        data.drag_ = GetEventHandler<IDragHandler>(hitRef.Get());
        // Runs before any movement, so the handler can still turn off useDragThreshold and have
        // the drag begin with the next move.
        Execute<IInitializePotentialDragHandler>(data.drag_.Get(),
                                                 [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
        return;
    }
    // Up: move there first, so a release after a drag ends the drag where the pointer is.
    Move(data, input.position);
    if (!self) return;
    Node* pressed = data.press_.Get();
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (!self) return;
    // Looked up again at the release point: the click needs the same node there as at the press.
    Node* clickHandler = GetEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast.node.Get());
    if (data.press_ && data.press_.Get() == clickHandler && data.eligibleForClick)
        Execute<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (!self) return;
    if (data.drag_ && data.dragging) Execute<IEndDragHandler>(data.drag_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    if (!self) return;
    // A press that a drag took over is null by now, so the next press counts from 1 again.
    data.lastPress_ = data.press_;
    data.press_ = data.rawPress_ = data.drag_ = nullptr;
    data.dragging = false;
    data.eligibleForClick = false;
    HandleEnterExit(data, nullptr); // the finger lifts off
}

void EventSystem::Move(PointerEventData& data, Vector2 position) {
    WeakRef<Component> self(this);
    data.delta = position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = Raycast(position);
    HandleEnterExit(data, data.pointerCurrentRaycast.node.Get());
    if (!self) return;
    if (!data.drag_) return;
    // The distance is taken from the press position, not the last move: with a threshold of 10, an
    // offset of (6, 8) is exactly 10 and begins the drag.
    if (!data.dragging && (!data.useDragThreshold || (position - data.pressPosition).Magnitude() >= pixelDragThreshold)) {
        Execute<IBeginDragHandler>(data.drag_.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        if (!self) return;
        // Set after the begin handlers, which therefore still see false. The same move then goes
        // on to send the first OnDrag.
        data.dragging = true;
    }
    if (!data.dragging || !data.drag_) return;
    // The drag takes the press: the pressed element is let go and gets no click.
    if (data.press_ && data.press_.Get() != data.drag_.Get()) {
        Execute<IPointerUpHandler>(data.press_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        if (!self) return;
        data.eligibleForClick = false;
        data.press_ = data.rawPress_ = nullptr;
    }
    Execute<IDragHandler>(data.drag_.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

// The hover chain is the target and all its ancestors, and only the difference between the old and
// new chain is told. Moving from one button to its sibling sends an exit to the first and an enter
// to the second, while their shared parent hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& data, Node* target) {
    std::vector<WeakRef<Node>> chain;
    for (Node* n = target; n; n = n->Parent()) chain.emplace_back(n);
    auto contains = [](const std::vector<WeakRef<Node>>& list, Node* n) {
        return std::any_of(list.begin(), list.end(), [n](auto& w) { return w.Get() == n; });
    };
    auto old = std::move(data.hovered_);
    data.hovered_ = chain;
    data.enter_ = target;
    // Exits run from the innermost node outwards, the enters below from the outermost inwards.
    for (auto& w : old)
        if (Node* n = w.Get(); n && !contains(chain, n))
            Execute<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (Node* n = it->Get(); n && !contains(old, n))
            Execute<IPointerEnterHandler>(n, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

} // namespace Engine
