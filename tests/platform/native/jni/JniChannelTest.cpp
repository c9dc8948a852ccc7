/*
 * Runs the JNI channel against a real Java VM and a Java double of the SDK's helper. Outgoing
 * calls travel as JSON text and come back as strings, which the controllers turn into values or
 * fallbacks. Incoming messages start on Java threads and reach the SDK's subscribers only when the
 * main thread runs a frame. Most tests go through the whole SDK object after StartSdk, while those
 * on attaching and closing open a JniNativeChannel themselves to control its lifetime. The rest
 * cover failed openings, leaked references, text encoding and the start-up hook.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/jni/JniNativeChannel.h"
#include "platform/runtime/Log.h"
#include "sdk/vesko/AdsController.h"
#include "sdk/vesko/AuthController.h"
#include "sdk/vesko/Common.h"
#include "tests/platform/native/jni/JniFixture.h"
#include "tests/support/TempDir.h"

using Engine::LogCapture;
using Engine::LogType;
using StarTest::JavaDouble;

namespace {

class JniChannel : public StarTest::JniFixture {};

// The method name is spelled this way in the message itself. The receiving test expects it to
// become AdAction::REWARDED and the 2 to become AdType::REWARDVIDEO.
constexpr const char* kRewared =
    R"({"module_name":0,"module_call_method_data":{"method_name":"rewared","method_params0":2,"method_params1":"ad_unifiedrv","method_params2":""}})";

} // namespace

TEST_F(JniChannel, OpensThroughTheActivityAndHandsTheHelperOurProxy) {
    StartSdk();
    EXPECT_TRUE(Engine::NativeChannel::IsPresent());
    EXPECT_TRUE(JavaDouble::HelperGotTheCurrentActivity());
    EXPECT_EQ(JavaDouble::ListenerClass(), "com.star.agency.engine.NativeChannelListener");

    // The SDK's classes are not on the VM's class path: only the activity's loader finds them.
    JNIEnv* env = Engine::Jni::Env();
    // The failed lookup leaves a Java exception pending. TakeException reads and clears it, so the
    // JNI calls that follow are not made with one pending.
    jclass direct = env->FindClass("com/vesko/helper/channel/ChannelHelper");
    EXPECT_EQ(direct, nullptr);
    EXPECT_TRUE(Engine::Jni::TakeException(env).value_or("").starts_with("java.lang.NoClassDefFoundError"));
}

TEST_F(JniChannel, AnOutgoingCallCarriesItsThreeArgumentsInOrder) {
    StartSdk();
    // The caller gives two texts, but the message has three parameters: the controller puts 1 in
    // front of them.
    sdk->auth->authWechat("snsapi_userinfo", "bind");
    EXPECT_EQ(JavaDouble::Received(),
              std::vector<std::string>{
                  R"({"module_name":2,"module_call_method_data":{"method_name":"auth","method_params0":1,"method_params1":"snsapi_userinfo","method_params2":"bind"}})"});
}

TEST_F(JniChannel, BooleanAnswersComeBackFromJava) {
    StartSdk();
    struct Case {
        std::optional<std::string> answer; // none: Java answers null
        bool value;
        bool error;
    };
    // "false" and the refused answers all yield false, so the error column is what tells a real
    // answer from a fallback. "True" with a capital counts as true, while "yes" and null are
    // logged as errors.
    const Case cases[] = {{"true", true, false}, {"True", true, false}, {"false", false, false},
                          {"yes", false, true},  {std::nullopt, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(null)"));
        LogCapture log(true);
        if (c.answer) {
            JavaDouble::Answer("isRewardedVideoReady", *c.answer);
        } else {
            // The cast picks the jstring overload, so Java really answers null, which a
            // std::string cannot express.
            JavaDouble::Answer("isRewardedVideoReady", static_cast<jstring>(nullptr));
        }
        EXPECT_EQ(sdk->ads->IsRewardedVideoReady("ad_unifiedrv"), c.value);
        EXPECT_EQ(log.ContainsFragment(LogType::Error, "AdsController.IsRewardedVideoReady error: "), c.error);
    }
    // Each case sent exactly one message, the refused ones included.
    EXPECT_EQ(JavaDouble::Received().size(), std::size(cases));
}

TEST_F(JniChannel, ARewaredMessageFromAJavaThreadReachesTheMainThread) {
    StartSdk();
    std::vector<Vesko::AdMessage> messages;
    std::vector<std::thread::id> threads;
    auto subscription = sdk->ads->messageActionReceiver.Subscribe([&](const Vesko::AdMessage& m) {
        messages.push_back(m);
        // The thread is recorded inside the callback, to show below that it ran on the test's own
        // thread.
        threads.push_back(std::this_thread::get_id());
    });

    JavaDouble::DeliverOnThread(kRewared); // returns once the Java thread has ended
    EXPECT_TRUE(messages.empty()) << "handed over, not handled on the Java thread";
    // One frame is enough to hand the waiting message to its subscribers.
    rt.RunFrames(1);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].action, Vesko::AdAction::REWARDED);
    EXPECT_EQ(messages[0].type, Vesko::AdType::REWARDVIDEO);
    EXPECT_EQ(messages[0].adPlacement, "ad_unifiedrv");
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(JniChannel, ANullOrBrokenMessageFromJavaIsLoggedAndDropped) {
    StartSdk();
    LogCapture log(true);
    // First a null text, then JSON cut off after a colon. Each leaves one error line, and neither
    // gets out of the frame as an exception.
    JavaDouble::DeliverOnThread(static_cast<jstring>(nullptr));
    JavaDouble::DeliverOnThread("{\"module_name\":");
    rt.RunFrames(1);
    EXPECT_EQ(log.Lines(LogType::Error).size(), 2u);
    EXPECT_TRUE(log.ContainsFragment(LogType::Error, "ChannelAdapter call error: "));

    // A good message afterwards shows that the bad ones did not stop the receiver.
    int delivered = 0;
    auto subscription = sdk->ads->messageActionReceiver.Subscribe([&](const Vesko::AdMessage&) { ++delivered; });
    JavaDouble::DeliverOnThread(kRewared);
    rt.RunFrames(1);
    EXPECT_EQ(delivered, 1);
}

TEST_F(JniChannel, AJavaExceptionIsLoggedAndAnsweredWithTheFallback) {
    StartSdk();
    // Both answers are set before the failure starts, so false and "" below can only be fallbacks.
    // The same answers come back once the failure ends.
    JavaDouble::Answer("isRewardedVideoReady", "true");
    JavaDouble::Answer("getChannel", "huawei");
    JavaDouble::FailWith("boom");
    {
        LogCapture log(true);
        EXPECT_FALSE(sdk->ads->IsRewardedVideoReady("ad_unifiedrv"));
        EXPECT_EQ(sdk->common->getChannel(), "");
        EXPECT_TRUE(log.Contains(LogType::Error, "AdsController.IsRewardedVideoReady error: ChannelHelper.receive threw "
                                                 "java.lang.IllegalStateException: boom"));
        // One error for each of the two failed calls.
        EXPECT_EQ(log.Count(LogType::Error), 2u);
    }
    // The exception was cleared: the next calls go through (and the VM saw no call made with
    // one pending, which the fixture checks).
    JavaDouble::FailWith(nullptr);
    EXPECT_TRUE(sdk->ads->IsRewardedVideoReady("ad_unifiedrv"));
    EXPECT_EQ(sdk->common->getChannel(), "huawei");
}

TEST_F(JniChannel, TenThousandCallsLeaveNoLocalReferenceBehind) {
    StartSdk();
    JavaDouble::Answer("isRewardedVideoReady", "true");
    const std::string isReady = R"({"module_name":0,"module_call_method_data":{"method_name":"isRewardedVideoReady","method_params0":"rv"}})";
    JNIEnv* env = Engine::Jni::Env();
    // -Xcheck:jni warns at the next JNI call once a frame holds more local references than
    // planned for it (the capacity asked for plus a margin of 32). Answers the first warning.
    auto firstWarningOf = [&](auto&& body) {
        // Capacity 16 plus the margin of 32 allows 48 references, so a leak of one per call would
        // soon pass it.
        Engine::Jni::LocalFrame frame(env, 16);
        body();
        // This lookup is the next JNI call that brings out a warning still due from the body. Its
        // own reference is released at once.
        env->DeleteLocalRef(env->FindClass("java/lang/String"));
        // Taking the output also empties it, so the second measurement starts fresh and its
        // deliberate warning is not left behind for a later reader.
        std::string output = vm.checked.TakeOutput();
        // If nothing was printed, this is the empty string the first check expects.
        return output.substr(0, output.find('\n'));
    };

    int ready = 0;
    EXPECT_EQ(firstWarningOf([&] {
                  // Each comparison adds 0 or 1, so ready counts the calls that were answered
                  // correctly.
                  for (int i = 0; i < 10000; ++i) ready += sdk->CallAndroid(isReady) == "true";
              }),
              "");
    EXPECT_EQ(ready, 10000);

    // The same frame does see a leak: a reference per call, kept 64 times.
    EXPECT_EQ(firstWarningOf([&] {
                  // 64 kept references pass the limit of 48. Only the first 24 characters are
                  // compared, which is the fixed start of the warning before its numbers.
                  for (int i = 0; i < 64; ++i) Engine::Jni::NewString(env, isReady);
              }).substr(0, 24),
              "WARNING: JNI local refs:");
}

TEST_F(JniChannel, TextsKeepEveryCharacterBothWays) {
    StartSdk();
    // "艺人" and U+1F600 (a surrogate pair in Java), built unit by unit on the Java side.
    const std::string utf8 = "\xE8\x89\xBA\xE4\xBA\xBA\xF0\x9F\x98\x80";
    // Ten UTF-8 bytes stand against four UTF-16 units: two characters of three bytes and one unit
    // each, then one of four bytes and two units. JNI's modified UTF-8 writes that last one as six
    // bytes, so passing standard UTF-8 straight to JNI would not keep it.
    const std::u16string utf16 = u"\u827A\u4EBA\U0001F600";

    sdk->common->SetUserId(utf8);
    EXPECT_TRUE(JavaDouble::ReceivedEquals(
        0, u"{\"module_name\":3,\"module_call_method_data\":{\"method_name\":\"setUserId\",\"method_params0\":\"" + utf16 + u"\"}}"));

    JNIEnv* env = Engine::Jni::Env();
    {
        // Units leaves its reference to the caller, and this frame releases it after the call.
        Engine::Jni::LocalFrame frame(env);
        JavaDouble::Answer("getChannel", JavaDouble::Units(env, utf16));
    }
    EXPECT_EQ(sdk->common->getChannel(), utf8);

    std::vector<std::string> placements;
    auto subscription = sdk->ads->messageActionReceiver.Subscribe([&](const Vesko::AdMessage& m) { placements.push_back(m.adPlacement); });
    {
        Engine::Jni::LocalFrame frame(env);
        // The text again goes in as exact units, so this direction is tested without the engine's
        // own conversion to Java strings.
        JavaDouble::DeliverOnThread(JavaDouble::Units(
            env, u"{\"module_name\":0,\"module_call_method_data\":{\"method_name\":\"ready\",\"method_params0\":2,\"method_params1\":\"" + utf16 + u"\"}}"));
    }
    rt.RunFrames(1);
    EXPECT_EQ(placements, std::vector<std::string>{utf8});
}

TEST_F(JniChannel, WithoutAHelperTheGameRunsOnFallbacks) {
    struct Case {
        const char* name;
        void (*prepare)();
        const char* logged; // after "The native SDK channel could not be opened: "
    };
    const Case cases[] = {
        {"no activity", [] { JavaDouble::StopActivity(); }, "there is no current activity"},
        {"no SDK classes", [] { JavaDouble::StartActivityWithoutSdk(); },
         "loading com.vesko.helper.channel.ChannelHelper threw java.lang.ClassNotFoundException: com.vesko.helper.channel.ChannelHelper"},
        {"getInstance throws", [] { JavaDouble::FailGetInstance("throw"); },
         "ChannelHelper.getInstance threw java.lang.IllegalStateException: the SDK is not initialised"},
        {"getInstance answers null", [] { JavaDouble::FailGetInstance("null"); }, "ChannelHelper.getInstance answered null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::FakeTimeRuntime runtime; // a fresh engine, whose channel is made anew
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Jni);
        // Every case starts from an activity with the SDK, which also gives FailGetInstance a
        // loader to find the helper's class. The first two cases then stop or replace that
        // activity.
        JavaDouble::StartActivity();
        c.prepare();
        LogCapture log(true);
        Engine::Jni::InstallNativeChannel();
        // The whole list is compared, so a second error line would fail the case as well.
        EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{std::string("The native SDK channel could not be opened: ") + c.logged});
        EXPECT_FALSE(Engine::NativeChannel::IsPresent());
        // An SDK object made without a channel still answers: false for a ready video and -1 for
        // the pay platform.
        Vesko::VeskoSDK offline;
        EXPECT_FALSE(offline.ads->IsRewardedVideoReady("ad_unifiedrv"));
        EXPECT_EQ(offline.common->getPayPlatform(), -1);
    }
}

TEST_F(JniChannel, ANativeThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    auto channel = Engine::Jni::JniNativeChannel::Open(Engine::Jni::PlayerClass());
    ASSERT_TRUE(channel);
    JavaDouble::Answer("getUserId", "u-7");
    std::string answer;
    // -1 is no possible count, so it would show that the thread never got as far as counting.
    int attachedDuring = -1;
    std::thread native([&] {
        answer = channel->Call(R"({"module_name":3,"module_call_method_data":{"method_name":"getUserId"}})");
        // Counted from the attached thread itself while it is still running, so it must find
        // exactly one.
        attachedDuring = JavaDouble::ThreadsNamed("StarNative");
    });
    // The join comes before both results are read and before the second count, which needs the
    // thread to have ended.
    native.join();
    EXPECT_EQ(answer, "u-7");
    EXPECT_EQ(attachedDuring, 1);
    EXPECT_EQ(JavaDouble::ThreadsNamed("StarNative"), 0);
}

TEST_F(JniChannel, AClosedChannelDropsLateMessagesAndReleasesItsJavaObjects) {
    auto channel = Engine::Jni::JniNativeChannel::Open(Engine::Jni::PlayerClass());
    ASSERT_TRUE(channel);
    std::vector<std::string> received;
    // This listener runs on the delivering Java thread, without a frame. The plain vector needs no
    // lock because DeliverOnThread returns only after that thread has ended.
    channel->SetListener([&](const std::string& text) { received.push_back(text); });
    JavaDouble::DeliverOnThread("first");
    // An open channel without a listener drops the message, so only "first" is kept.
    channel->SetListener({});
    JavaDouble::DeliverOnThread("second, with no listener");
    EXPECT_EQ(received, std::vector<std::string>{"first"});
    EXPECT_FALSE(JavaDouble::CollectableWithoutSdk()) << "the open channel holds the helper and the proxy";

    // Closing must release the Java references, since the last check expects the helper and the
    // proxy to be collectable. A message that still arrives is logged as a warning with its text.
    channel.reset();
    LogCapture log(true);
    JavaDouble::DeliverOnThread("late");
    EXPECT_TRUE(log.Contains(LogType::Warning, "A native SDK message arrived after its channel was closed; dropped: late"));
    EXPECT_TRUE(JavaDouble::CollectableWithoutSdk());
}

TEST_F(JniChannel, ClosingWhileJavaDeliversNeverRunsTheListenerAfterwards) {
    auto channel = Engine::Jni::JniNativeChannel::Open(Engine::Jni::PlayerClass());
    ASSERT_TRUE(channel);
    // The counter lives on the heap so that the test can free it while Java is still sending. The
    // listener holds only a raw pointer, so nothing else keeps it alive.
    auto counter = std::make_unique<std::atomic<int>>(0);
    channel->SetListener([count = counter.get()](const std::string&) { ++*count; });
    LogCapture log(true);
    constexpr int kSent = 2000;
    JavaDouble::DeliverInBackground("tick", kSent);
    while (*counter < 100) std::this_thread::yield(); // close in the middle of the deliveries
    channel.reset();
    // The count is read after the close and before the counter is freed. No listener may run after
    // the close, so it is final.
    const int delivered = *counter;

    counter.reset(); // a delivery from here on would touch freed memory
    // Warnings can be counted only once the background deliveries have ended.
    JavaDouble::AwaitBackground();
    // Each message was delivered or dropped with a warning, except at most the one that was
    // between finding the receiver and reaching its listener when the channel closed.
    const int accounted = delivered + static_cast<int>(log.Count(LogType::Warning));
    // With 700 delivered, for example, the log must hold 1300 warnings, or 1299 if one message was
    // caught in between.
    EXPECT_LE(accounted, kSent);
    EXPECT_GE(accounted, kSent - 1);
}

TEST_F(JniChannel, TheStartUpHookInstallsTheChannelOnlyInJniMode) {
    for (auto mode : {Engine::NativeSdkMode::Jni, Engine::NativeSdkMode::None}) {
        // A new runtime for each mode keeps the channel of the Jni pass out of the None pass.
        Engine::FakeTimeRuntime runtime;
        StarTest::TempDir data; // the hooks open the game's log file there
        Engine::Application::SetPersistentDataPath(data.Path().string());
        Engine::Application::SetNativeSdkMode(mode);
        LogCapture log(true);
        runtime.RunStartupHooks();
        // The cast gives null both for no channel and for a channel of another type, so the None
        // pass accepts either.
        EXPECT_EQ(dynamic_cast<Engine::Jni::JniNativeChannel*>(Engine::NativeChannel::Get()) != nullptr,
                  mode == Engine::NativeSdkMode::Jni);
    }
}
