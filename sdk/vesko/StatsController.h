/*
 * Event calls return nothing, and questions return text at once, with a default when no answer
 * comes. Calls build on the base class's guarded sending, so off Android events do nothing and
 * questions give their defaults. Push messages take the opposite way, from Consume to
 * OnPushEventCallback.
 */
#pragma once
// The stats module (1): analytics events for the services behind the native SDK, questions
// about the user (group, remote configuration, device identifiers) and push messages.
#include <functional>
#include <string>

#include "sdk/bridge/EventObject.h"
#include "sdk/vesko/ModuleController.h"

namespace Vesko {

using OFramework::SdkBridge::EventDict;
using OFramework::SdkBridge::EventValue;

class StatsController : public ModuleController {
public:
    // These texts go out as "method_name", so they are part of the message format and must match
    // what the native side expects.
    struct StatsCallMethodNames {
        static constexpr const char* logEvent = "logEvent";
        static constexpr const char* logAFEvent = "logAFEvent";
        static constexpr const char* logUMEvent = "logUMEvent";
        static constexpr const char* logGADesignEvent = "logGADesignEvent";
        static constexpr const char* logInAppEvent = "logInAppEvent";
        static constexpr const char* getUserGroup = "getUserGroup";
        static constexpr const char* getRemoteConfig = "getRemoteConfig";
        static constexpr const char* getVariable = "getVariable";
        static constexpr const char* getSharedParameter = "getSharedParameter";
        static constexpr const char* logAsCashOutUser = "logAsCashOutUser";
        static constexpr const char* logAttrEvent = "logAttrEvent";
    };
    struct StatsReceiveMethodNames {
        static constexpr const char* onPushEvent = "onPushEvent";
    };
    struct InAppEvent {
        static constexpr const char* VESKO_EVENT_CASH_OUT = "vesko_cash_out";
        static constexpr const char* VESKO_EVENT_BIND_WX_PAY = "vesko_wxpay_bind";
        static constexpr const char* VESKO_EVENT_BIND_ALI_PAY = "vesko_alipay_bind";
    };
    // Keys for the getVariable call; the device and id getters below each pass one of them with an
    // empty default.
    struct RemoteVariable {
        static constexpr const char* VESKO_UMENG_DEVICE_ID = "vesko_umeng_device_id";
        static constexpr const char* VESKO_KEY_IMEI = "vesko_key_imei";
        static constexpr const char* VESKO_KEY_ANDROID = "vesko_key_android_id";
        static constexpr const char* VESKO_KEY_OAID = "vesko_key_oaid";
        static constexpr const char* VESKO_KEY_GAID = "vesko_key_gaid";
        static constexpr const char* VESKO_KEY_VESKO_ID = "vesko_key_vesko_id";
    };
    // When it reaches the callback, at least one of the two texts is non-empty.
    struct PushMessage {
        std::string title;
        std::string content;
        bool operator==(const PushMessage&) const = default;
    };

    explicit StatsController(VeskoSDK* owner);

    // Receives push messages on the main thread; does nothing until replaced.
    std::function<void(const PushMessage&)> OnPushEventCallback = [](const PushMessage&) {};

    // `data` is a JSON text; empty sends a JSON null.
    void LogEvent(const std::string& eventName, const std::string& data);
    // A float argument also lands here, by promotion, and is then written with the digits of the
    // widened double. Use logEvent below to keep 0.1f as 0.1.
    void LogEvent(const std::string& eventName, double value);
    void logEvent(const std::string& eventName, float value);
    // Null sends a JSON null. A bare nullptr fits both this overload and the next, so the call
    // needs a typed pointer to compile.
    void LogEvent(const std::string& eventName, const Json* jo);
    // A null or empty map sends a JSON null as the data.
    void LogEvent(const std::string& eventName, const EventDict* fieldDict);
    void LogAFEvent(const std::string& eventName);
    void LogAFEvent(const std::string& eventName, const EventDict* dict);
    void LogUMEvent(const std::string& eventName);
    void LogUMEvent(const std::string& eventName, const std::string& label);
    void LogUMEvent(const std::string& eventName, const EventDict* dict);
    void LogGADesignEvent(const std::string& eventName);
    void LogGADesignEvent(const std::string& eventName, float value);
    // The caller picks the method name. The label is sent only when it is not empty, after the
    // map's object or an empty string in its place.
    void LogInAppEventInAndroidStats(const std::string& methodName, const std::string& eventName, const EventDict* dict,
                                     const std::string& label);
    void MarkAsCashOutUser();
    void LogAttrEvent();

    // Answers "default" when the native side gives none.
    std::string GetUserGroup();
    // Sends no arguments and falls back to empty text.
    std::string GetRemoteConfig();
    // `defValue` goes to the native side when it and the key are non-empty, and is also returned
    // here if no answer comes.
    std::string GetRemoteConfig(const std::string& key, const std::string& defValue);
    std::string GetSharedParameter(const std::string& key, const std::string& defValue);
    // This and the getters down to GetVeskoId return empty text off Android or without an answer,
    // so callers must allow for a missing identifier.
    std::string GetUmengDeviceToken();
    std::string GetIMEI();
    std::string GetAndroidId();
    std::string GetOAID();
    std::string GetGAID();
    std::string GetVeskoId();

    // Sends the event name as the sole argument under the given method name.
    void LogJustEventInAndroidStats(const std::string& methodName, const std::string& eventName);
    void LogMapEventInAndroidStats(const std::string& methodName, const std::string& eventName, const EventDict* dict);

    // One member per entry, in the map's order, valued by the entry's type.
    static Json Dict2JsonObject(const EventDict* dict);
    // The compact text of Dict2JsonObject; empty for an absent or empty map.
    static std::string Dict2Json(const EventDict* dict);

    // Ignores messages other than onPushEvent and logs a malformed one instead of throwing.
    void Consume(const Json& obj) override;

private:
    std::string _getRemoteConfig(const std::string& key, const std::string& defValue);
    std::string _getVariable(const std::string& key, const std::string& defValue);
    // Common end of the LogEvent overloads and logEvent; `data` must be empty or valid JSON,
    // otherwise the event is logged as an error and not sent.
    void SendEvent(const std::string& eventName, const std::string& data);
};

} // namespace Vesko
