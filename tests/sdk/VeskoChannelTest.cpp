/*
 * Checks the texts exchanged between the game and the native side, with a scripted channel as the
 * other end. A controller call is wrapped as a module number and a method object with numbered
 * arguments, and the text answer is turned into a bool, a number or a string. Native texts arrive
 * on another thread, wait for a frame and are routed by module number: 0 for ads, 1 for
 * statistics, 2 for authorisation, 3 for tools. The controllers then raise their callbacks on the
 * main thread. The last tests take the channel away and check the fallbacks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "sdk/vesko/AdsController.h"
#include "sdk/vesko/AuthController.h"
#include "sdk/vesko/Common.h"
#include "sdk/vesko/StatsController.h"
#include "tests/sdk/VeskoFixture.h"

using namespace Vesko;
using StarTest::Json;
using StarTest::NativeMessage;

namespace {

// Adds nothing to the base fixture, which supplies the channel, the SDK object and Receive; it
// gives these tests their own suite name.
class Channel : public StarTest::VeskoFixture {};

} // namespace

// The old object must be gone before the new one is made. Assigning directly would build the
// second while the first still lives, and the first one's clean-up would run after the second had
// connected.
TEST_F(Channel, TheSdkObjectConnectsOnceAndIsTheInstance) {
    Engine::LogCapture log(true);
    sdk.reset();
    EXPECT_EQ(VeskoSDK::INSTANCE, nullptr);
    EXPECT_FALSE(channel->HasListener());
    sdk = std::make_unique<VeskoSDK>("(singleton) VeskoSDK");
    EXPECT_TRUE(log.Contains("Vesko SDK init -> (singleton) VeskoSDK"));
    EXPECT_EQ(VeskoSDK::INSTANCE, sdk.get());
    EXPECT_TRUE(channel->HasListener());
}

// Whole texts are compared, so the order of the keys is part of the check. A call without
// arguments has no method_params keys at all, and WeChat authorisation puts the number 1 in front
// of its two texts.
TEST_F(Channel, CallsAreWrappedWithTheirModuleAndNumberedArguments) {
    channel->answers["getUserGroup"] = "vip";
    EXPECT_EQ(sdk->stats->GetUserGroup(), "vip");
    sdk->ads->loadNativeAd("ad_native", "", 0, 1080, 1152, 1920);
    sdk->auth->authWechat("snsapi_userinfo", "bind");
    sdk->common->GetUserId();
    EXPECT_EQ(channel->sent, (std::vector<std::string>{
                                 R"({"module_name":1,"module_call_method_data":{"method_name":"getUserGroup"}})",
                                 R"({"module_name":0,"module_call_method_data":{"method_name":"loadNative","method_params0":"ad_native","method_params1":"","method_params2":0,"method_params3":1080,"method_params4":1152,"method_params5":1920}})",
                                 R"({"module_name":2,"module_call_method_data":{"method_name":"auth","method_params0":1,"method_params1":"snsapi_userinfo","method_params2":"bind"}})",
                                 R"({"module_name":3,"module_call_method_data":{"method_name":"getUserId"}})"}));
}

// A table of wire names, which do not always match the C++ names or share one style of capitals. A
// renamed method here means a native side that no longer recognises the call.
TEST_F(Channel, EveryOperationSendsItsMethodNameAndArguments) {
    struct Case {
        const char* expected; // the method object
        std::function<void(VeskoSDK&)> call;
    };
    // Overloads share one wire name and differ in how many numbered arguments follow. The server
    // time travels as text, not as a number. The app numbers, 2 for WeChat and 1 for AliPay, are
    // not the authorisation numbers, 1 and 0. AddApiError takes a response body, here "<html>",
    // but does not send it, so "timeout" is argument 3 and the code is argument 4.
    const Case cases[] = {
        {R"({"method_name":"isRewardedVideoReady","method_params0":"rv"})", [](VeskoSDK& s) { s.ads->IsRewardedVideoReady("rv"); }},
        {R"({"method_name":"loadRewardedVideo","method_params0":"rv"})", [](VeskoSDK& s) { s.ads->LoadRewardedVideo("rv"); }},
        {R"({"method_name":"showRewardedVideo","method_params0":"rv"})", [](VeskoSDK& s) { s.ads->ShowRewardedVideo("rv"); }},
        {R"({"method_name":"isInterstitialReady","method_params0":"iv"})", [](VeskoSDK& s) { s.ads->IsInterstitialReady("iv"); }},
        {R"({"method_name":"loadInterstitial","method_params0":"iv"})", [](VeskoSDK& s) { s.ads->LoadInterstitial("iv"); }},
        {R"({"method_name":"showInterstitial","method_params0":"iv"})", [](VeskoSDK& s) { s.ads->ShowInterstitial("iv"); }},
        {R"({"method_name":"showBanner","method_params0":"b"})", [](VeskoSDK& s) { s.ads->ShowBanner("b"); }},
        {R"({"method_name":"showBanner","method_params0":"b","method_params1":90})", [](VeskoSDK& s) { s.ads->ShowBanner("b", 90); }},
        {R"({"method_name":"showBanner","method_params0":"b","method_params1":1,"method_params2":2,"method_params3":3,"method_params4":4})",
         [](VeskoSDK& s) { s.ads->ShowBanner("b", 1, 2, 3, 4); }},
        {R"({"method_name":"removeBanner","method_params0":"b"})", [](VeskoSDK& s) { s.ads->RemoveBanner("b"); }},
        {R"({"method_name":"isInitSuccessful"})", [](VeskoSDK& s) { s.ads->IsInitSuccessful(); }},
        {R"({"method_name":"isNativeReady","method_params0":"n","method_params1":"id"})", [](VeskoSDK& s) { s.ads->isNativeAdReady("n", "id"); }},
        {R"({"method_name":"showNative","method_params0":"n","method_params1":"id"})", [](VeskoSDK& s) { s.ads->showNativeAd("n", "id"); }},
        {R"({"method_name":"showNative","method_params0":"n","method_params1":"id","method_params2":1,"method_params3":2,"method_params4":3,"method_params5":4})",
         [](VeskoSDK& s) { s.ads->ShowNativeAd("n", "id", 1, 2, 3, 4); }},
        {R"({"method_name":"removeNative","method_params0":"n","method_params1":"id"})", [](VeskoSDK& s) { s.ads->removeNativeAd("n", "id"); }},
        {R"({"method_name":"showFloat","method_params0":"f","method_params1":"id","method_params2":1,"method_params3":2,"method_params4":3,"method_params5":4})",
         [](VeskoSDK& s) { s.ads->showFloatAd("f", "id", 1, 2, 3, 4); }},
        {R"({"method_name":"removeFloat","method_params0":"f","method_params1":"id"})", [](VeskoSDK& s) { s.ads->removeFloatAd("f", "id"); }},
        {R"({"method_name":"showButton","method_params0":"f","method_params1":"id","method_params2":1,"method_params3":2,"method_params4":3,"method_params5":4})",
         [](VeskoSDK& s) { s.ads->ShowButtonAd("f", "id", 1, 2, 3, 4); }},
        {R"({"method_name":"removeButton","method_params0":"f","method_params1":"id"})", [](VeskoSDK& s) { s.ads->RemoveButtonAd("f", "id"); }},
        {R"({"method_name":"showH5Ad","method_params0":"https://h5.example"})", [](VeskoSDK& s) { s.ads->showH5Ad("https://h5.example"); }},
        {R"({"method_name":"auth","method_params0":0,"method_params1":"s","method_params2":"t"})", [](VeskoSDK& s) { s.auth->authAli("s", "t"); }},
        {R"({"method_name":"auth","method_params0":7,"method_params1":"s","method_params2":"t"})", [](VeskoSDK& s) { s.auth->auth(7, "s", "t"); }},
        {R"({"method_name":"shareTextToWxSession","method_params0":"hi"})", [](VeskoSDK& s) { s.auth->ShareTextToWxSession("hi"); }},
        {R"({"method_name":"shareImageToWxSession","method_params0":"/p.png"})", [](VeskoSDK& s) { s.auth->ShareImageToWxSession("/p.png"); }},
        {R"({"method_name":"GetEnvironmentVariable","method_params0":"k"})", [](VeskoSDK& s) { s.common->GetEnvironmentVariable("k"); }},
        {R"({"method_name":"SyncServerTime","method_params0":"1767225600.5"})", [](VeskoSDK& s) { s.common->SyncServerTime(1767225600.5); }},
        {R"({"method_name":"getChannel"})", [](VeskoSDK& s) { s.common->getChannel(); }},
        {R"({"method_name":"getPayPlatform"})", [](VeskoSDK& s) { s.common->getPayPlatform(); }},
        {R"({"method_name":"isInstallApp","method_params0":2})", [](VeskoSDK& s) { s.common->isInstallWechat(); }},
        {R"({"method_name":"isInstallApp","method_params0":1})", [](VeskoSDK& s) { s.common->isInstallAliPay(); }},
        {R"({"method_name":"setUserId","method_params0":"u1"})", [](VeskoSDK& s) { s.common->SetUserId("u1"); }},
        {R"({"method_name":"addApiError","method_params0":"https://api/x","method_params1":"POST","method_params2":"{}","method_params3":"timeout","method_params4":504})",
         [](VeskoSDK& s) { s.common->AddApiError("https://api/x", "POST", "{}", "<html>", "timeout", 504); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Emptied for each case, so the count of one below belongs to this call alone and LastSent
        // has a message to read.
        channel->sent.clear();
        c.call(*sdk);
        ASSERT_EQ(channel->sent.size(), 1u);
        EXPECT_EQ(LastSent().dump(), c.expected);
    }
}

// The check happens before the channel, so an empty text or path does not even produce a message.
TEST_F(Channel, EmptySharesSendNothing) {
    sdk->auth->ShareTextToWxSession("");
    sdk->auth->ShareImageToWxSession("");
    EXPECT_TRUE(channel->sent.empty());
}

// Case and surrounding white space do not matter, so " FALSE\n" is a plain false. Any other text,
// including the empty answer of a method the channel does not know, also reads as false but logs
// one error.
TEST_F(Channel, BooleanAnswersAreTrueOrFalseAndAnythingElseIsAnError) {
    struct Case {
        std::string answer;
        bool value;
        bool error;
    };
    const Case cases[] = {{"true", true, false},   {"True", true, false}, {" FALSE\n", false, false},
                          {"false", false, false}, {"yes", false, true},  {"1", false, true},
                          {"", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A fresh capture for each case, so an error from an earlier answer cannot be counted
        // again. The value alone cannot tell a real "false" from an unreadable answer; the log
        // can.
        Engine::LogCapture log(true);
        channel->answers["isRewardedVideoReady"] = c.answer;
        EXPECT_EQ(sdk->ads->IsRewardedVideoReady("ad_unifiedrv"), c.value);
        EXPECT_EQ(log.Count(Engine::LogType::Error), c.error ? 1u : 0u);
        EXPECT_EQ(log.ContainsFragment(Engine::LogType::Error, "AdsController.IsRewardedVideoReady error: "), c.error);
    }
}

// Numbers are read more strictly than booleans: the whole text must be the number, so "3 " with
// its space gives -1, as do an empty text and "x3". isInstallApp returns the raw answer, while the
// WeChat and AliPay forms turn it into a bool, so "nope" reads as no.
TEST_F(Channel, ToolAnswers) {
    struct Case {
        const char* method;
        std::string answer;
        std::function<std::string(Common&)> read;
        std::string expected;
    };
    // Turned into text so that numbers, booleans and strings fit in one table.
    auto payPlatform = [](Common& c) { return std::to_string(c.getPayPlatform()); };
    const Case cases[] = {
        {"getPayPlatform", "3", payPlatform, "3"},
        {"getPayPlatform", "", payPlatform, "-1"},
        {"getPayPlatform", "x3", payPlatform, "-1"},
        {"getPayPlatform", "3 ", payPlatform, "-1"},
        {"isInstallApp", "TRUE", [](Common& c) { return std::string(c.isInstallWechat() ? "yes" : "no"); }, "yes"},
        {"isInstallApp", "nope", [](Common& c) { return std::string(c.isInstallAliPay() ? "yes" : "no"); }, "no"},
        {"isInstallApp", "nope", [](Common& c) { return c.isInstallApp(1); }, "nope"},
        {"getChannel", "huawei", [](Common& c) { return c.getChannel(); }, "huawei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.answer);
        Engine::LogCapture log(true);
        channel->answers[c.method] = c.answer;
        EXPECT_EQ(c.read(*sdk->common), c.expected);
    }
}

// Arguments are numbered by position, so a default without a key would land in the key's place. It
// is dropped instead, and the call goes out with no arguments, as if neither had been given.
TEST_F(Channel, RemoteConfigSendsKeyAndDefaultOnlyWhenGiven) {
    struct Case {
        std::string key, defValue;
        const char* expected;
    };
    const Case cases[] = {{"", "", R"({"method_name":"getRemoteConfig"})"},
                          {"k", "", R"({"method_name":"getRemoteConfig","method_params0":"k"})"},
                          {"", "d", R"({"method_name":"getRemoteConfig"})"},
                          {"k", "d", R"({"method_name":"getRemoteConfig","method_params0":"k","method_params1":"d"})"}};
    for (const auto& c : cases) {
        sdk->stats->GetRemoteConfig(c.key, c.defValue);
        EXPECT_EQ(LastSent().dump(), c.expected);
    }
    // The id is read as a variable under a fixed key, and its empty default is sent along, unlike
    // an empty default of GetRemoteConfig.
    sdk->stats->GetVeskoId();
    EXPECT_EQ(LastSent().dump(), R"({"method_name":"getVariable","method_params0":"vesko_key_vesko_id","method_params1":""})");
}

// The log line is written in addition to the channel message. It has the address, the error text
// and the code, but not the method or the request body.
TEST_F(Channel, AddApiErrorIsLoggedEverywhere) {
    Engine::LogCapture log(true);
    sdk->common->AddApiError("https://api.example/api/info", "POST", "{}", "", "HTTP/1.1 500", 500);
    EXPECT_TRUE(log.Contains("AddApiError : https://api.example/api/info : HTTP/1.1 500 code : 500"));
}

// Follows a message from the native thread to the subscriber, and checks that unknown ad types
// survive while unknown events do not.
TEST_F(Channel, AdEventsBecomeAdMessagesOnTheMainThread) {
    std::vector<AdMessage> got;
    std::vector<std::thread::id> threads;
    auto sub = sdk->ads->messageActionReceiver.Subscribe([&](const AdMessage& m) {
        got.push_back(m);
        threads.push_back(std::this_thread::get_id());
    });
    // Deliver is used here instead of Receive, because the test has to look between the hand-over
    // and the frame that handles it.
    channel->Deliver(NativeMessage(0, "rewared", {2, "ad_unifiedrv", "id-1"}));
    EXPECT_TRUE(got.empty()); // handed over, not yet handled
    rt.RunFrames(1);
    Receive(NativeMessage(0, "ready", {9, "ad_unifiedrv", ""}));
    Receive(NativeMessage(0, "error", {1, "ad_Interstitial", "", 204, "no fill"}));
    Receive(NativeMessage(0, "unheard", {1, "ad_Interstitial", ""}));
    // Four texts gave three messages. "ready" with type 9 arrives as UNKNOWN, and "unheard" has no
    // action and is dropped.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (AdMessage{"ad_unifiedrv", "id-1", AdAction::REWARDED, AdType::REWARDVIDEO, 0, ""}));
    EXPECT_EQ(got[1], (AdMessage{"ad_unifiedrv", "", AdAction::READY, AdType::UNKNOWN, 0, ""}));
    EXPECT_EQ(got[2], (AdMessage{"ad_Interstitial", "", AdAction::ERROR, AdType::INTERSTITIAL, 204, "no fill"}));
    // The texts came from the channel's own thread, so equal ids show that the frame loop made the
    // change of thread.
    for (auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// All eight events are handed over before one frame runs, so the comparison also shows that one
// frame empties the queue and keeps its order.
TEST_F(Channel, EveryAdEventHasItsAction) {
    const std::pair<const char*, AdAction> cases[] = {
        {"ready", AdAction::READY},   {"shown", AdAction::SHOWN}, {"opened", AdAction::OPENED},       {"clicked", AdAction::CLICKED},
        {"closed", AdAction::CLOSED}, {"error", AdAction::ERROR}, {"playended", AdAction::PLAYENDED}, {"rewared", AdAction::REWARDED},
    };
    std::vector<AdAction> got;
    auto sub = sdk->ads->messageActionReceiver.Subscribe([&](const AdMessage& m) { got.push_back(m.action); });
    std::vector<AdAction> expected;
    for (auto& [name, action] : cases) {
        channel->Deliver(NativeMessage(0, name, {4, "p", "", 1, "e"}));
        expected.push_back(action);
    }
    rt.RunFrames(1);
    EXPECT_EQ(got, expected);
}

// A module number without a controller costs one logged error and nothing more. The second message
// shows that routing goes on.
TEST_F(Channel, AMessageForAnUnknownModuleIsLoggedAndDropped) {
    Engine::LogCapture log(true);
    std::vector<AdMessage> got;
    auto sub = sdk->ads->messageActionReceiver.Subscribe([&](const AdMessage& m) { got.push_back(m); });
    Receive(NativeMessage(7, "ready", {2, "ad_unifiedrv", ""}));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "ChannelAdapter call error: no module 7"));
    Receive(NativeMessage(0, "ready", {2, "ad_unifiedrv", ""}));
    EXPECT_EQ(got.size(), 1u);
}

// A bad text must neither throw into the frame loop nor reach a subscriber; it leaves exactly one
// error in the log.
TEST_F(Channel, MalformedTextsAreLoggedAndDropped) {
    std::vector<AdMessage> got;
    auto sub = sdk->ads->messageActionReceiver.Subscribe([&](const AdMessage& m) { got.push_back(m); });
    // In turn: empty, not JSON, an array, a module number given as text, no method object, a
    // number too large for an integer, a method name that is not text, an ad type given as text,
    // and an error without its code and message.
    for (const char* text : {"", "not json", "[0]", R"({"module_name":"0","module_call_method_data":{}})",
                             R"({"module_name":0})", R"({"module_name":1e300,"module_call_method_data":{}})",
                             R"({"module_name":0,"module_call_method_data":{"method_name":5}})",
                             R"({"module_name":0,"module_call_method_data":{"method_name":"ready","method_params0":"2"}})",
                             R"({"module_name":0,"module_call_method_data":{"method_name":"error","method_params0":2}})"}) {
        SCOPED_TRACE(text);
        Engine::LogCapture log(true);
        Receive(text);
        EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
        EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "ChannelAdapter call error: "));
    }
    EXPECT_TRUE(got.empty());
    // Other modules and a float module number still work.
    Receive(R"({"module_name":0.0,"module_call_method_data":{"method_name":"shown","method_params0":2}})");
    // The message had only the ad type, with no placement or id, and still passed. "error" above
    // failed with the same single argument because it needs more.
    EXPECT_EQ(got.size(), 1u);
}

// Brings the different native answers into one AuthMessage of code, authorisation code, message,
// tag and error text.
TEST_F(Channel, AuthResultsReachTheCallback) {
    struct Case {
        std::string message;
        AuthMessage expected;
    };
    // "authResult" gets the code 200, while "authError" brings its own code and has its text moved
    // to the error field. For WeChat the second argument decides, not the first, which is 1 in
    // both cases: an empty authorisation code gives 102 with the text as the error, and a filled
    // one gives 200 with "OK".
    const Case cases[] = {
        {NativeMessage(2, "authResult", {"code-1", "ok", "tag"}), {200, "code-1", "ok", "tag", ""}},
        {NativeMessage(2, "authError", {101, "refused", "tag"}), {101, "", "", "tag", "refused"}},
        {NativeMessage(2, "authWeChatResult", {1, "", "cancelled", "tag"}), {102, "", "", "tag", "cancelled"}},
        {NativeMessage(2, "authWeChatResult", {1, "devwx-p1", "", "tag"}), {200, "devwx-p1", "OK", "tag", ""}},
    };
    std::vector<AuthMessage> got;
    auto sub = sdk->auth->authResultCallback.Subscribe([&](const AuthMessage& m) { got.push_back(m); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        got.clear();
        Receive(c.message);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.expected);
    }
    got.clear();
    Receive(NativeMessage(2, "authSomethingElse", {"x"}));
    Receive(NativeMessage(3, "anything", {"x"})); // the tool module ignores every message
    EXPECT_TRUE(got.empty());
}

// A title or a content is enough. A push with neither is dropped silently, as is an event with
// another name, so four texts give two messages.
TEST_F(Channel, PushMessagesWithATitleOrContentReachTheCallback) {
    std::vector<StatsController::PushMessage> got;
    std::vector<std::thread::id> threads;
    // A plain assigned callback, not a subscription like those for ads and authorisation, so there
    // is nothing to hold on to.
    sdk->stats->OnPushEventCallback = [&](const StatsController::PushMessage& m) {
        got.push_back(m);
        threads.push_back(std::this_thread::get_id());
    };
    Receive(NativeMessage(1, "onPushEvent", {"Cash", "Your red packet is waiting"}));
    Receive(NativeMessage(1, "onPushEvent", {"", ""}));
    Receive(NativeMessage(1, "onPushEvent", {"", "content only"}));
    Receive(NativeMessage(1, "otherEvent", {"t", "c"}));
    EXPECT_EQ(got, (std::vector<StatsController::PushMessage>{{"Cash", "Your red packet is waiting"}, {"", "content only"}}));
    for (auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());

    Engine::LogCapture log(true);
    // The module is known but the method name is missing. The text therefore gets as far as the
    // statistics controller, and the error carries that controller's prefix instead of the
    // adapter's.
    Receive(R"({"module_name":1,"module_call_method_data":{"method_params0":"t"}})");
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "StatsController.Consume error: "));
}

// A controller can outlive its SDK object. It must then deliver nothing, even a message already
// waiting for the next frame, and must not call the channel.
TEST_F(Channel, AGoneSdkObjectStopsListeningAndItsControllersFallBack) {
    // This copy keeps the ads controller, and with it the subscription below, alive after the SDK
    // object is reset.
    auto ads = sdk->ads;
    std::vector<AdMessage> got;
    auto sub = ads->messageActionReceiver.Subscribe([&](const AdMessage& m) { got.push_back(m); });
    channel->Deliver(NativeMessage(0, "ready", {2, "rv", ""})); // posted, then the object goes
    sdk.reset();
    rt.RunFrames(1);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(channel->HasListener());
    // The channel would now answer "true", so the false below shows that it was not asked, as the
    // empty list of sent texts confirms.
    channel->answers["isRewardedVideoReady"] = "true";
    EXPECT_FALSE(ads->IsRewardedVideoReady("rv"));
    EXPECT_TRUE(channel->sent.empty());
}

// Without a channel each reading operation has a quiet fallback: false for booleans, -1 for the
// pay platform, the text "false" for the raw install check, "default" for the user group and the
// caller's own default for configuration.
TEST(ChannelOffAndroid, NoCallIsMadeAndEveryOperationFallsBack) {
    Engine::FakeTimeRuntime rt; // the platform has no native channel
    Engine::LogCapture log(true);
    VeskoSDK sdk;
    EXPECT_FALSE(sdk.ads->isAndroid);
    EXPECT_FALSE(sdk.ads->IsRewardedVideoReady("rv"));
    EXPECT_FALSE(sdk.ads->IsInitSuccessful());
    EXPECT_EQ(sdk.common->getPayPlatform(), -1);
    EXPECT_EQ(sdk.common->isInstallApp(2), "false");
    EXPECT_FALSE(sdk.common->isInstallWechat());
    EXPECT_EQ(sdk.common->GetEnvironmentVariable("k"), "");
    EXPECT_EQ(sdk.stats->GetUserGroup(), "default");
    EXPECT_EQ(sdk.stats->GetRemoteConfig("k", "d"), "d");
    EXPECT_EQ(sdk.stats->GetSharedParameter("k", "d"), "d");
    EXPECT_EQ(sdk.stats->GetOAID(), "");
    // These operations have no result to fall back to; they must return without a call.
    // AddApiError still writes its log line.
    sdk.ads->ShowRewardedVideo("rv");
    sdk.stats->LogEvent("e", std::string("{}"));
    sdk.common->AddApiError("u", "GET", "", "", "down", 0);
    // A missing channel is a normal state and not a failure, so no fallback may log an error.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0u);
    EXPECT_TRUE(log.Contains("AddApiError : u : down code : 0"));
}

// Here the channel existed when the SDK object connected and went away later. Calls must notice
// that and fall back, and the SDK object's own destruction at the end must not touch the channel.
TEST(ChannelLifetime, AnSdkObjectMayOutliveTheEngineAndItsChannel) {
    auto rt = std::make_unique<Engine::FakeTimeRuntime>();
    // The platform takes ownership in the next line, so this pointer dangles once the runtime is
    // reset and is not used after that.
    auto* channel = new StarTest::ScriptedChannel;
    Engine::NativePlatform::Current().Install(std::unique_ptr<Engine::NativeChannel>(channel));
    auto sdk = std::make_unique<VeskoSDK>();
    rt.reset(); // the channel ends with the engine
    Engine::LogCapture log(true);
    EXPECT_FALSE(sdk->ads->IsInitSuccessful());
    EXPECT_EQ(sdk->stats->GetUserGroup(), "default");
    sdk.reset();
}
