/*
 * Sends analytics events and user questions to the native side, and delivers its push messages to
 * a callback. The LogEvent overloads first reduce their data to JSON text and meet in SendEvent,
 * which parses it back into a value; the service-specific events name their own method and share
 * the map and name-only helpers. Questions use AskText with a default. Consume handles the one
 * incoming message and keeps its errors to itself.
 */
#include "sdk/vesko/StatsController.h"

#include "platform/runtime/Format.h"
#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

using N = StatsController::StatsCallMethodNames;

StatsController::StatsController(VeskoSDK* owner) : ModuleController(owner, VeskoSDK::ModuleName::MODULE_STATIS, "StatsController") {}

// "logEvent" with the name and the data text parsed as JSON (a JSON null for no data).
void StatsController::SendEvent(const std::string& eventName, const std::string& data) {
    // Parsing sits inside the guarded body, so malformed data is logged as a LogEvent error and
    // the event is not sent. Off Android the text is not even parsed.
    Guarded("LogEvent", [&] { Send(N::logEvent, {eventName, data.empty() ? Json(nullptr) : ParseText(data)}); });
}

void StatsController::LogEvent(const std::string& eventName, const std::string& data) { SendEvent(eventName, data); }
// The text is parsed again in SendEvent, so 1.5 reaches the native side as a JSON number, not as a
// string.
void StatsController::LogEvent(const std::string& eventName, double value) { SendEvent(eventName, Engine::ShortestText(value)); }
void StatsController::logEvent(const std::string& eventName, float value) { SendEvent(eventName, Engine::ShortestText(value)); }
// A null pointer becomes empty text, which SendEvent turns into a JSON null.
void StatsController::LogEvent(const std::string& eventName, const Json* jo) { SendEvent(eventName, jo ? Engine::ToJsonText(*jo) : ""); }
void StatsController::LogEvent(const std::string& eventName, const EventDict* fieldDict) { SendEvent(eventName, Dict2Json(fieldDict)); }

void StatsController::LogJustEventInAndroidStats(const std::string& methodName, const std::string& eventName) {
    Tell("LogJustEventInAndroidStats", methodName, {eventName});
}

void StatsController::LogMapEventInAndroidStats(const std::string& methodName, const std::string& eventName, const EventDict* dict) {
    // The map's text is parsed back so that the second argument is a nested object, not a string
    // holding JSON.
    Guarded("LogMapEventInAndroidStats", [&] { Send(methodName, {eventName, ParseText(Dict2Json(dict))}); });
}

void StatsController::LogAFEvent(const std::string& eventName) { LogJustEventInAndroidStats(N::logAFEvent, eventName); }
void StatsController::LogAFEvent(const std::string& eventName, const EventDict* dict) { LogMapEventInAndroidStats(N::logAFEvent, eventName, dict); }
void StatsController::LogUMEvent(const std::string& eventName) { LogJustEventInAndroidStats(N::logUMEvent, eventName); }
void StatsController::LogUMEvent(const std::string& eventName, const std::string& label) {
    // Here the second argument is plain text, whereas the map overload puts an object in the same
    // place under the same method name.
    Tell("LogUMEvent", N::logUMEvent, {eventName, label});
}
void StatsController::LogUMEvent(const std::string& eventName, const EventDict* dict) { LogMapEventInAndroidStats(N::logUMEvent, eventName, dict); }
void StatsController::LogGADesignEvent(const std::string& eventName) { LogJustEventInAndroidStats(N::logGADesignEvent, eventName); }
void StatsController::LogGADesignEvent(const std::string& eventName, float value) {
    // FloatNumber keeps the short form: 0.1f is sent as 0.1, where plain widening would send
    // 0.10000000149011612.
    Tell("LogGADesignEvent", N::logGADesignEvent, {eventName, FloatNumber(value)});
}

void StatsController::LogInAppEventInAndroidStats(const std::string& methodName, const std::string& eventName, const EventDict* dict,
                                                  const std::string& label) {
    Guarded("LogInAppEventInAndroidStats", [&] {
        std::string text = Dict2Json(dict);
        // Without map data an empty string holds the second place, so a label still lands in
        // "method_params2".
        std::vector<Json> params{eventName, text.empty() ? Json("") : ParseText(text)};
        // An empty label is left out altogether, giving two arguments instead of three.
        if (!label.empty()) params.emplace_back(label);
        Send(methodName, std::move(params));
    });
}

void StatsController::MarkAsCashOutUser() { Tell("MarkAsCashOutUser", N::logAsCashOutUser, {}); }
void StatsController::LogAttrEvent() { Tell("LogAttrEvent", N::logAttrEvent, {}); }

std::string StatsController::GetUserGroup() { return AskText("GetUserGroup", N::getUserGroup, {}, "default"); }

std::string StatsController::_getRemoteConfig(const std::string& key, const std::string& defValue) {
    std::vector<Json> params;
    // Arguments are positional, so a default without a key is not sent, as it would land in the
    // key's place. Key "k" with default "5" sends both; with an empty default it sends "k" alone.
    // An empty key sends none, yet `defValue` remains the local fallback.
    if (!key.empty()) {
        params.emplace_back(key);
        if (!defValue.empty()) params.emplace_back(defValue);
    }
    return AskText("GetRemoteConfig", N::getRemoteConfig, std::move(params), defValue);
}
std::string StatsController::GetRemoteConfig() { return _getRemoteConfig("", ""); }
std::string StatsController::GetRemoteConfig(const std::string& key, const std::string& defValue) { return _getRemoteConfig(key, defValue); }

std::string StatsController::_getVariable(const std::string& key, const std::string& defValue) {
    // Unlike _getRemoteConfig, this sends both arguments even when they are empty.
    return AskText("GetVariable", N::getVariable, {key, defValue}, defValue);
}
std::string StatsController::GetSharedParameter(const std::string& key, const std::string& defValue) {
    return AskText("GetSharedParameter", N::getSharedParameter, {key, defValue}, defValue);
}
std::string StatsController::GetUmengDeviceToken() { return _getVariable(RemoteVariable::VESKO_UMENG_DEVICE_ID, ""); }
std::string StatsController::GetIMEI() { return _getVariable(RemoteVariable::VESKO_KEY_IMEI, ""); }
std::string StatsController::GetAndroidId() { return _getVariable(RemoteVariable::VESKO_KEY_ANDROID, ""); }
std::string StatsController::GetOAID() { return _getVariable(RemoteVariable::VESKO_KEY_OAID, ""); }
std::string StatsController::GetGAID() { return _getVariable(RemoteVariable::VESKO_KEY_GAID, ""); }
std::string StatsController::GetVeskoId() { return _getVariable(RemoteVariable::VESKO_KEY_VESKO_ID, ""); }

// A null map gives an empty object, not a JSON null.
Json StatsController::Dict2JsonObject(const EventDict* dict) {
    Json object = Json::object();
    if (!dict) return object;
    for (auto& [key, value] : *dict) {
        // Float and double differ on purpose: 2.5f becomes the number 2.5, but the double 2.5
        // becomes the text "2.5". A nested JSON object stays an object, while another JSON value
        // such as an array is stored as its text. An entry without a value becomes an empty
        // string, so its key is kept.
        object[key] = std::visit(
            [](const auto& v) -> Json {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) return "";
                else if constexpr (std::is_same_v<V, float>) return FloatNumber(v);
                else if constexpr (std::is_same_v<V, double>) return Engine::ShortestText(v); // not one of the number kinds
                else if constexpr (std::is_same_v<V, Json>) return v.is_object() ? v : Json(Engine::ToJsonText(v));
                else return v;
            },
            value);
    }
    return object;
}

std::string StatsController::Dict2Json(const EventDict* dict) {
    if (!dict || dict->empty()) return {};
    return Engine::ToJsonText(Dict2JsonObject(dict));
}

void StatsController::Consume(const Json& obj) {
    try {
        if (MethodName(obj) != StatsReceiveMethodNames::onPushEvent) return;
        PushMessage message{ParamText(obj, 0), ParamText(obj, 1)};
        // A push with either a title or a content is delivered; one with neither is dropped
        // silently.
        if (message.title.empty() && message.content.empty()) return;
        OnPushEventCallback(message);
    } catch (const std::exception& e) {
        // This also catches a std::exception thrown by the callback itself, so a failing handler
        // is logged under Consume and doesn't disturb the caller.
        LogFailure("Consume", e.what());
    }
}

} // namespace Vesko
