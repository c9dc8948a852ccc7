#pragma once
// The pointer-event forwarder the game's pages attach to their tappable elements: each pointer
// event reaches the matching callback with the event and the element. A click that ends a drag
// is no click: onClick is skipped while a drag is in progress (the event system delivers the
// click before the end of the drag).
#include <functional>

#include "platform/runtime/Observable.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"

namespace Star {

class EventListener : public Engine::Component,
                      public Engine::IPointerClickHandler,
                      public Engine::IBeginDragHandler,
                      public Engine::IEndDragHandler,
                      public Engine::IDragHandler,
                      public Engine::IPointerEnterHandler,
                      public Engine::IPointerDownHandler,
                      public Engine::IPointerUpHandler {
public:
    using PointerCallback = std::function<void(Engine::PointerEventData&, Engine::Node*)>;

    // The element's listener, added on first use; null for a null element.
    static EventListener* Get(Engine::Node* obj);

    PointerCallback onClick;
    PointerCallback onDragBegin;
    PointerCallback onDragEnd;
    PointerCallback onDrag;
    PointerCallback onEnter;
    PointerCallback onClickDown;
    PointerCallback onClickUp;

    // The clicks that reach onClick, as a stream (for throttled click streams); it ends with the
    // listener.
    Engine::Observable<Engine::PointerEventData> OnClickAsObservable() const { return clicks_.AsObservable(); }

    bool IsDragging() const { return mIsDrag_; }

    void OnPointerClick(Engine::PointerEventData& data) override;
    void OnBeginDrag(Engine::PointerEventData& data) override;
    void OnEndDrag(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;
    void OnPointerEnter(Engine::PointerEventData& data) override;
    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;

private:
    void Raise(const PointerCallback& callback, Engine::PointerEventData& data);

    bool mIsDrag_ = false;
    Engine::Subject<Engine::PointerEventData> clicks_;
};

} // namespace Star
