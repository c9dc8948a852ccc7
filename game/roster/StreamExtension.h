#pragma once
// Throttled click streams: a click is passed on only when no click was passed on during the
// preceding `seconds` of real time; with `isPlaySound` each passed click also plays the click
// sound. The streams end with their button or listener.
#include "platform/runtime/Observable.h"
#include "platform/ui/EventSystem.h"

namespace Engine {
class Button;
}

namespace Star {

class EventListener;

class StreamExtension {
public:
    static Engine::Observable<Engine::Unit> OnClickAsObservableDelay(Engine::Button* button, double seconds,
                                                                     bool isPlaySound = true);
    static Engine::Observable<Engine::PointerEventData> OnClickAsObservableDelay(EventListener* listener, double seconds,
                                                                                 bool isPlaySound = true);
};

} // namespace Star
