/*
 * Checks the JSON messages that analytics calls put on the native channel, both through the event
 * bridge and directly through the stats controller. The fixture's channel records what is sent,
 * and the table tests clear it, make one call and compare the complete message text. Separate
 * tests cover the conversion of events to maps and JSON, calls whose parameters cannot be parsed,
 * and answers coming back from the channel. The last two need no channel: a default bridge that
 * only logs, and a run in which events are dropped without a trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "sdk/bridge/EventBridge.h"
#include "sdk/vesko/StatsController.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "tests/sdk/VeskoFixture.h"

using namespace OFramework::SdkBridge;
using SDKBridge::VeskoEventSDKBridge;
using StarTest::Json;
using Vesko::StatsController;
using namespace std::string_literals;

namespace {

// The argument record every gameplay event carries, with a nested record that no map keeps.
EventObject Args() {
    // The mix of kinds makes conversions visible: "cash" is already text, while 7 and false change
    // their JSON form when a platform turns values into text.
    return EventObject::Fields(Json{{"uid", "10086"}, {"cash", "35"}, {"level", 7}, {"vip", false}, {"inner", {{"a", "b"}}}});
}

class Analytics : public StarTest::VeskoFixture {
protected:
    // Messages are compared as dumped text, so the order of the keys and the way numbers are
    // written are part of the expectation.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (auto& m : channel->SentMethods(1)) out.push_back(m.dump());
        return out;
    }
    VeskoEventSDKBridge bridge;
};

} // namespace

// The platform chooses the native method, and the kind of the event object decides the parameter.
// A kind that the platform cannot use still sends the event name, but without the parameter.
TEST_F(Analytics, EventsAreRoutedByPlatform) {
    struct Case {
        const char* name;
        EventObject obj;
        EventPlatform platform;
        std::vector<std::string> sent;
    };
    // All passes the record on whole, with types and nesting, and sends null when there is none.
    // AF flattens it: level 7 becomes "7", false becomes "false" and "inner" is lost. GA takes the
    // float 2.5 but leaves out a text. UM takes a label or a map, and the map keeps 3 and true as
    // they are. FB and the value 9 send nothing.
    const Case cases[] = {
        {"record to all", Args(), EventPlatform::All,
         {R"({"method_name":"logEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":{"uid":"10086","cash":"35","level":7,"vip":false,"inner":{"a":"b"}}})"}},
        {"nothing to all", EventObject(), EventPlatform::All,
         {R"({"method_name":"logEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":null})"}},
        {"record to FB", Args(), EventPlatform::FB, {}},
        {"float to GA", EventObject(2.5f), EventPlatform::GA,
         {R"({"method_name":"logGADesignEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":2.5})"}},
        {"text to GA", EventObject("x"), EventPlatform::GA, {R"({"method_name":"logGADesignEvent","method_params0":"cus_ad_click_rv_nocoin"})"}},
        {"record to AF", Args(), EventPlatform::AF,
         {R"({"method_name":"logAFEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":{"uid":"10086","cash":"35","level":"7","vip":"false"}})"}},
        {"nothing to AF", EventObject(), EventPlatform::AF, {R"({"method_name":"logAFEvent","method_params0":"cus_ad_click_rv_nocoin"})"}},
        {"label to UM", EventObject("tab"), EventPlatform::UM,
         {R"({"method_name":"logUMEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":"tab"})"}},
        {"map to UM", EventObject(EventDict{{"n", 3}, {"ok", true}}), EventPlatform::UM,
         {R"({"method_name":"logUMEvent","method_params0":"cus_ad_click_rv_nocoin","method_params1":{"n":3,"ok":true}})"}},
        {"nothing to UM", EventObject(), EventPlatform::UM, {R"({"method_name":"logUMEvent","method_params0":"cus_ad_click_rv_nocoin"})"}},
        {"outside the five", Args(), static_cast<EventPlatform>(9), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        channel->sent.clear();
        bridge.LogEvent("cus_ad_click_rv_nocoin", c.obj, c.platform);
        EXPECT_EQ(Sent(), c.sent);
    }
}

// Only a record is converted to text values, and its nested parts are left out, as "pet" shows. An
// object that already holds a map comes back unchanged, including its empty value and its float,
// and a bare number has no fields and gives an empty map.
TEST_F(Analytics, ObjToDicKeepsTopLevelTextsNumbersAndBooleansAsText) {
    auto two = EventObject::Fields(Json{{"uid", "1"}, {"name", "Ann"}, {"pet", {{"level", 3}}}});
    EXPECT_EQ(VeskoEventSDKBridge::ObjToDic(two), (EventDict{{"uid", "1"s}, {"name", "Ann"s}}));
    EXPECT_EQ(VeskoEventSDKBridge::ObjToDic(Args()),
              (EventDict{{"uid", "10086"s}, {"cash", "35"s}, {"level", "7"s}, {"vip", "false"s}}));
    EventDict map{{"a", std::monostate{}}, {"b", 1.5f}};
    EXPECT_EQ(VeskoEventSDKBridge::ObjToDic(EventObject(map)), map);
    EXPECT_TRUE(VeskoEventSDKBridge::ObjToDic(EventObject(2.5f)).empty());
}

// An empty value becomes "", not null, so its key stays in the message.
TEST(Dict2Json, EachValueKindBecomesItsJson) {
    EventDict mixed{{"a", std::monostate{}}, {"b", true}, {"c", 3}};
    EXPECT_EQ(StatsController::Dict2JsonObject(&mixed).dump(), R"({"a":"","b":true,"c":3})");
    // Number kinds differ: float and both integer widths stay JSON numbers, but a double turns
    // into text, 2.25 giving "2.25". The float 0.1f is written as 0.1, without the digits that
    // widening it to double would add. A nested object stays an object, whereas an array becomes
    // the text "[1,2]".
    EventDict all{{"f", 0.1f},          {"i", std::int32_t{-4}}, {"l", std::int64_t{9000000000}},
                  {"d", 2.25},          {"s", "text"s},           {"o", Json{{"x", 1}}},
                  {"arr", Json{1, 2}}};
    EXPECT_EQ(StatsController::Dict2JsonObject(&all).dump(),
              R"({"f":0.1,"i":-4,"l":9000000000,"d":"2.25","s":"text","o":{"x":1},"arr":"[1,2]"})");
    EventDict empty;
    // As text, an empty map and a null pointer both give "", which is not valid JSON; as an
    // object, null gives "{}". Callers that parse the text must allow for the empty case.
    EXPECT_EQ(StatsController::Dict2Json(&empty), "");
    EXPECT_EQ(StatsController::Dict2Json(nullptr), "");
    EXPECT_EQ(StatsController::Dict2JsonObject(nullptr).dump(), "{}");
    EXPECT_EQ(StatsController::Dict2Json(&mixed), R"({"a":"","b":true,"c":3})");
}

// Runs the controller's operations one by one and compares the whole message, so an added, missing
// or renamed parameter fails the case.
TEST_F(Analytics, StatsOperationsSendTheirArguments) {
    EventDict dict{{"amount", 30}};
    EventDict empty;
    Json jo{{"k", "v"}};
    struct Case {
        const char* expected;
        std::function<void(StatsController&)> call;
    };
    // Absent values are not treated alike. LogEvent sends null for a null pointer and for an empty
    // map. LogInAppEventInAndroidStats sends "" for a null map and leaves out an empty last
    // argument, while getVariable keeps its empty one. The cast to const Json* is needed to choose
    // between the pointer overloads.
    const Case cases[] = {
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":{"k":"v"}})", [&](StatsController& s) { s.LogEvent("e", &jo); }},
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":null})", [&](StatsController& s) { s.LogEvent("e", static_cast<const Json*>(nullptr)); }},
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":{"amount":30}})", [&](StatsController& s) { s.LogEvent("e", &dict); }},
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":null})", [&](StatsController& s) { s.LogEvent("e", &empty); }},
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":1.5})", [](StatsController& s) { s.LogEvent("e", 1.5); }},
        {R"({"method_name":"logEvent","method_params0":"e","method_params1":0.1})", [](StatsController& s) { s.logEvent("e", 0.1f); }},
        {R"({"method_name":"logAFEvent","method_params0":"e","method_params1":{"amount":30}})", [&](StatsController& s) { s.LogAFEvent("e", &dict); }},
        {R"({"method_name":"logInAppEvent","method_params0":"vesko_cash_out","method_params1":{"amount":30},"method_params2":"wx"})",
         [&](StatsController& s) { s.LogInAppEventInAndroidStats("logInAppEvent", StatsController::InAppEvent::VESKO_EVENT_CASH_OUT, &dict, "wx"); }},
        {R"({"method_name":"logInAppEvent","method_params0":"vesko_wxpay_bind","method_params1":""})",
         [&](StatsController& s) { s.LogInAppEventInAndroidStats("logInAppEvent", StatsController::InAppEvent::VESKO_EVENT_BIND_WX_PAY, nullptr, ""); }},
        {R"({"method_name":"logAsCashOutUser"})", [](StatsController& s) { s.MarkAsCashOutUser(); }},
        {R"({"method_name":"logAttrEvent"})", [](StatsController& s) { s.LogAttrEvent(); }},
        {R"({"method_name":"getSharedParameter","method_params0":"k","method_params1":"d"})", [](StatsController& s) { s.GetSharedParameter("k", "d"); }},
        {R"({"method_name":"getVariable","method_params0":"vesko_umeng_device_id","method_params1":""})", [](StatsController& s) { s.GetUmengDeviceToken(); }},
        {R"({"method_name":"getVariable","method_params0":"vesko_key_imei","method_params1":""})", [](StatsController& s) { s.GetIMEI(); }},
        {R"({"method_name":"getVariable","method_params0":"vesko_key_android_id","method_params1":""})", [](StatsController& s) { s.GetAndroidId(); }},
        {R"({"method_name":"getVariable","method_params0":"vesko_key_gaid","method_params1":""})", [](StatsController& s) { s.GetGAID(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The channel is shared by the cases, so messages from the previous one must go first.
        channel->sent.clear();
        c.call(*sdk->stats);
        EXPECT_EQ(Sent(), std::vector<std::string>{c.expected});
    }
}

// Parameters handed over as text are parsed before sending. When that fails the error is logged
// under the operation's name and the event is dropped; the caller sees no exception.
TEST_F(Analytics, AParameterTextThatIsNotJsonDropsTheEvent) {
    Engine::LogCapture log(true);
    sdk->stats->LogEvent("e", std::string("{broken"));
    EventDict none;
    // Unlike LogEvent, which sends null for an empty map, LogUMEvent goes through the text form
    // and fails on "". The log names LogMapEventInAndroidStats, not the method called here.
    sdk->stats->LogUMEvent("e", &none); // an empty map has no JSON text to parse
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "StatsController.LogEvent error: "));
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "StatsController.LogMapEventInAndroidStats error: "));
}

// Answers are set per native method, not per variable, so GetOAID gets its value through the
// general getVariable entry. The configuration comes back as the raw JSON text, not parsed.
TEST_F(Analytics, AnswersOfTheStatsModule) {
    channel->answers["getRemoteConfig"] = R"({"x":"1"})";
    channel->answers["getVariable"] = "oaid-1";
    EXPECT_EQ(sdk->stats->GetRemoteConfig(), R"({"x":"1"})");
    EXPECT_EQ(sdk->stats->GetOAID(), "oaid-1");
}

// This bridge counts as initialised without any setup. The platform does not appear in the log
// line, and an event without an object leaves nothing after "param: ".
TEST(DefaultEventBridge, OnlyLogsTheEventAndItsFields) {
    Engine::LogCapture log(true);
    DefaultEventBridge bridge;
    EXPECT_TRUE(bridge.IsInitialized());
    bridge.LogEvent("cus_taskreward_button_click", EventObject::Fields(Json{{"uid", "7"}}), EventPlatform::All);
    bridge.LogEvent("cus_buy_button_click", EventObject(), EventPlatform::UM);
    EXPECT_EQ(log.Lines(Engine::LogType::Log),
              (std::vector<std::string>{R"(log event: cus_taskreward_button_click param: {"uid":"7"})",
                                        "log event: cus_buy_button_click param: "}));
}

// Built without the Vesko fixture, so no recording channel is in place. Sending must neither throw
// nor log, and a query falls back to a fixed value, here "default".
TEST(NativeAnalyticsOffAndroid, EventsAreDroppedSilently) {
    Engine::FakeTimeRuntime rt;
    Vesko::VeskoSDK sdk;
    VeskoEventSDKBridge bridge;
    // Created after the SDK and the bridge, so only the calls below count towards the empty log.
    Engine::LogCapture log(true);
    bridge.LogEvent("e", Args(), EventPlatform::All);
    bridge.LogEvent("e", EventObject(1.0f), EventPlatform::GA);
    EXPECT_EQ(sdk.stats->GetUserGroup(), "default");
    EXPECT_TRUE(log.Entries().empty());
}
