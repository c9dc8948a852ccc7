/*
 * Forwards an element's pointer events to the callbacks set on it. The drag events also keep a
 * flag that OnPointerClick reads to drop clicks made during a drag, and accepted clicks go first
 * to onClick and then to the stream.
 */
#include "game/roster/EventListener.h"

#include "platform/scene/Node.h"

namespace Star {

EventListener* EventListener::Get(Engine::Node* obj) { return obj ? obj->GetOrAddComponent<EventListener>() : nullptr; }

// The callback runs from a copy: it may replace itself, or destroy the element, while it runs.
void EventListener::Raise(const PointerCallback& callback, Engine::PointerEventData& data) {
    if (!callback) return;
    PointerCallback call = callback;
    call(data, &GetNode());
}

void EventListener::OnPointerClick(Engine::PointerEventData& data) {
    if (mIsDrag_) return;
    // onClick may destroy this listener, so the stream is reached only if the weak reference still
    // holds afterwards.
    Engine::WeakRef<EventListener> self(this);
    Raise(onClick, data);
    if (self) clicks_.OnNext(data);
}

void EventListener::OnBeginDrag(Engine::PointerEventData& data) {
    // Changed before the callback runs, so IsDragging is already true inside onDragBegin, and
    // likewise already false inside onDragEnd.
    mIsDrag_ = true;
    Raise(onDragBegin, data);
}

void EventListener::OnEndDrag(Engine::PointerEventData& data) {
    mIsDrag_ = false;
    Raise(onDragEnd, data);
}

void EventListener::OnDrag(Engine::PointerEventData& data) { Raise(onDrag, data); }
void EventListener::OnPointerEnter(Engine::PointerEventData& data) { Raise(onEnter, data); }
void EventListener::OnPointerDown(Engine::PointerEventData& data) { Raise(onClickDown, data); }
void EventListener::OnPointerUp(Engine::PointerEventData& data) { Raise(onClickUp, data); }

} // namespace Star
