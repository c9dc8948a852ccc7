/*
 * Both overloads check their source for null, then hand its click stream to Throttled, which drops
 * clicks that follow too closely and can play the click sound ahead of the subscriber's own
 * handler. A missing source is logged and yields an empty stream, so callers can subscribe without
 * a check.
 */
#include "game/roster/StreamExtension.h"

#include "framework/core/ODebug.h"
#include "game/roster/EventListener.h"
#include "game/roster/ToolsExts.h"
#include "platform/ui/Selectable.h"

namespace Star {

namespace {

template <class T>
Engine::Observable<T> Throttled(const Engine::Observable<T>& clicks, double seconds, bool isPlaySound) {
    auto throttled = clicks.ThrottleFirst(seconds);
    if (!isPlaySound) return throttled;
    // The sound sits behind the throttle, so dropped clicks stay silent: with 0.5 seconds, clicks
    // at 0, 0.3 and 0.6 sound and pass at 0 and 0.6.
    return Engine::Observable<T>([throttled](Engine::Observer<T> observer) {
        return throttled.Subscribe([observer](const T& click) {
            ToolsExts::PlayClickAudio();
            observer(click);
        });
    });
}

} // namespace

Engine::Observable<Engine::Unit> StreamExtension::OnClickAsObservableDelay(Engine::Button* button, double seconds,
                                                                           bool isPlaySound) {
    if (!button) {
        OFramework::ODebug::LogWarning("OnClickAsObservableDelay without a button gives no clicks");
        return {};
    }
    return Throttled(button->OnClickAsObservable(), seconds, isPlaySound);
}

Engine::Observable<Engine::PointerEventData> StreamExtension::OnClickAsObservableDelay(EventListener* listener,
                                                                                       double seconds, bool isPlaySound) {
    if (!listener) {
        OFramework::ODebug::LogWarning("OnClickAsObservableDelay without a listener gives no clicks");
        return {};
    }
    return Throttled(listener->OnClickAsObservable(), seconds, isPlaySound);
}

} // namespace Star
