/*
 * Sends analytics events to the native stats controller, reshaping the event object for each
 * destination. The sending methods ask Stats() for the controller on every call, so events start
 * to flow once the SDK object exists and are dropped with an error log until then.
 */
#include "sdk/vesko/VeskoEventSDKBridge.h"

#include "platform/runtime/Log.h"
#include "sdk/vesko/VeskoSDK.h"

namespace SDKBridge {

using OFramework::SdkBridge::Json;

Vesko::StatsController* VeskoEventSDKBridge::Stats() {
    // The raw pointer is for immediate use; the SDK object keeps the ownership.
    if (auto* sdk = Vesko::VeskoSDK::INSTANCE) return sdk->stats.get();
    Engine::Debug::LogError("VeskoEventSDKBridge: the native SDK object does not exist; event dropped");
    return nullptr;
}

EventDict VeskoEventSDKBridge::ObjToDic(const EventObject& obj) {
    if (auto* dict = obj.AsDict()) return *dict;
    EventDict out;
    Json fields = obj.FieldsObject();
    for (auto& [name, value] : fields.items()) {
        // Texts are taken raw because their JSON form would carry quotes. With
        // {"level":3,"pos":{"x":1}} the result is level = "3"; the nested object is skipped, as
        // are arrays and nulls.
        if (value.is_string()) out.emplace_back(name, value.get<std::string>());
        else if (value.is_number() || value.is_boolean()) out.emplace_back(name, Engine::ToJsonText(value));
    }
    return out;
}

void VeskoEventSDKBridge::LogAllPlatformEvent(const std::string& key, const EventObject& obj) {
    if (auto* stats = Stats()) stats->LogEvent(key, obj.FieldsJson());
}

void VeskoEventSDKBridge::LogAFEvent(const std::string& key, const EventObject& obj) {
    auto* stats = Stats();
    if (!stats) return;
    if (!obj.HasValue()) return stats->LogAFEvent(key);
    EventDict dict = ObjToDic(obj);
    stats->LogAFEvent(key, &dict);
}

void VeskoEventSDKBridge::LogGAEvent(const std::string& key, const EventObject& obj) {
    auto* stats = Stats();
    if (!stats) return;
    // Only a float travels with the key; any other payload is left out.
    if (auto* value = obj.AsFloat()) stats->LogGADesignEvent(key, *value);
    else stats->LogGADesignEvent(key);
}

void VeskoEventSDKBridge::LogFBEvent(const std::string&, const EventObject&) {}

void VeskoEventSDKBridge::LogUMEvent(const std::string& key, const EventObject& obj) {
    auto* stats = Stats();
    if (!stats) return;
    if (!obj.HasValue()) return stats->LogUMEvent(key);
    // A plain text is tested before the conversion to a map, as it goes out as a label and not as
    // fields.
    if (auto* label = obj.AsString()) return stats->LogUMEvent(key, *label);
    EventDict dict = ObjToDic(obj);
    stats->LogUMEvent(key, &dict);
}

} // namespace SDKBridge
