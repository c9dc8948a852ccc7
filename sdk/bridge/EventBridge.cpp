/*
 * Routes an analytics event to the operation of one platform or, in the default bridge, writes it
 * to the log.
 */
#include "sdk/bridge/EventBridge.h"

#include "platform/runtime/Log.h"

namespace OFramework::SdkBridge {

void EventBaseBridge::LogEvent(const std::string& key, const EventObject& obj, EventPlatform eventPlatform) {
    switch (eventPlatform) {
    case EventPlatform::All: LogAllPlatformEvent(key, obj); break;
    case EventPlatform::AF: LogAFEvent(key, obj); break;
    case EventPlatform::GA: LogGAEvent(key, obj); break;
    case EventPlatform::FB: LogFBEvent(key, obj); break;
    case EventPlatform::UM: LogUMEvent(key, obj); break;
    }
}

void DefaultEventBridge::LogEvent(const std::string& key, const EventObject& obj, EventPlatform) {
    // Only a record shows its fields here: a float, text or map logs as an empty JSON object.
    Engine::Debug::Log("log event: " + key + " param: " + obj.FieldsJson());
}

} // namespace OFramework::SdkBridge
