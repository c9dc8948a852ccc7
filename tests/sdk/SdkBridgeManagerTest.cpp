/*
 * Exercises the bridge manager through the Ossel facade, with the default bridges doing the work
 * of a native SDK. The fixture creates the manager but leaves Initialize to the tests, so a bridge
 * can be set before it or replaced after it. Advertisement calls queue states, which reach the
 * listeners when a frame runs; the tests therefore call, run frames and then compare what was
 * heard. Remote configuration, device values and analytics answer at once and need no frame. The
 * last test leaves the manager out and expects exceptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "platform/json/Json.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SystemInfo.h"
#include "sdk/bridge/DefaultAdsBridge.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "tests/sdk/Printers.h"
#include "tests/support/TempDir.h"

using namespace OFramework;
using namespace OFramework::SdkBridge;
using Lines = std::vector<std::string>;

namespace {

// A support bridge whose remote configuration answers one text.
class RemoteText : public DefaultSurpportBridge {
public:
    explicit RemoteText(std::string text) : text_(std::move(text)) {}
    // The task is already complete when returned, so a caller can read its result without running
    // frames. The key is ignored.
    Engine::Task<std::string> GetRemoteConfigAsync(const std::string&) override { return Engine::FromResult(text_); }

private:
    std::string text_;
};

class Manager : public ::testing::Test {
protected:
    // The runtime member is built before this body, so the engine is running when the manager is
    // created.
    Manager() {
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        Ossel::CreateManager("OFramework.SdkBridge.SdkBridgeManager");
    }
    SdkBridgeManager& Sdk() { return *Ossel::SdkMgr(); }

    StarTest::TempDir dir;
    Engine::FakeTimeRuntime rt;
    Engine::LogCapture log{true};
};

// The field list also sets the order in the JSON text: uid first, then cash.
struct Args {
    std::string uid;
    std::int32_t cash = 0;
    STAR_JSON_FIELDS(Args, uid, cash)
};

} // namespace

// Before Initialize there is no ads bridge, and the facade throws instead of answering false.
// Afterwards the bridge set by hand is still the same object, while the two empty places hold
// defaults.
TEST_F(Manager, InitializeFillsOnlyTheBridgesStillUnset) {
    ASSERT_NE(Ossel::SdkMgr(), nullptr);
    EXPECT_FALSE(Sdk().IsAdsInitialized());
    EXPECT_FALSE(Sdk().IsEventInitialized());
    EXPECT_FALSE(Sdk().IsSupportInitialized());
    EXPECT_THROW(Ossel::IsAdReady("ad_unifiedrv", BridgeAdType::RewardedVideo), NullReferenceException);

    auto ads = std::make_shared<DefaultAdsBridge>();
    Sdk().SetAdsBridge(ads);
    Sdk().Initialize();
    EXPECT_EQ(Sdk().AdsBridge(), ads.get());
    EXPECT_NE(dynamic_cast<DefaultEventBridge*>(Sdk().EventBridge()), nullptr);
    EXPECT_NE(dynamic_cast<DefaultSurpportBridge*>(Sdk().SupportBridge()), nullptr);
    EXPECT_TRUE(Sdk().IsAdsInitialized());
    EXPECT_TRUE(Sdk().IsEventInitialized());
    EXPECT_TRUE(Sdk().IsSupportInitialized());
    // Setting null empties the place again, so IsEventInitialized follows the current bridge and
    // does not remember that Initialize ran.
    Sdk().SetEventBridge(nullptr);
    EXPECT_FALSE(Sdk().IsEventInitialized());
}

// The default bridge is ready without a load and queues the whole show inside the call. Nothing is
// heard before the frame, and the native Closed then brings a Ready of its own.
TEST_F(Manager, TheFacadeShowsARewardedVideoDeliveredByTheFrameTick) {
    Sdk().Initialize();
    Lines heard;
    auto all = Ossel::RegesterAdState([&](const AdsStateMessage& m) { heard.push_back(m.placement + " " + ToString(m.adState)); });
    EXPECT_TRUE(Ossel::IsAdReady("ad_unifiedrv", BridgeAdType::RewardedVideo));
    Ossel::ShowAd("ad_unifiedrv", BridgeAdType::RewardedVideo, std::nullopt);
    Ossel::CloseAd("ad_native", BridgeAdType::Native);
    EXPECT_TRUE(heard.empty());
    rt.RunFrames(1);
    EXPECT_EQ(heard, (Lines{"ad_unifiedrv WillShow", "ad_unifiedrv Opened", "ad_unifiedrv Shown", "ad_unifiedrv Playended",
                            "ad_unifiedrv Rewarded", "ad_unifiedrv Closed", "ad_native Closed", "ad_native Ready"}));
    Ossel::UnRegisterAdState(all);
    // The unregistered listener still gets the next delivery and is removed after it: eight states
    // from the first frame plus this one make 9.
    Ossel::LoadAd("ad_native", BridgeAdType::Native, AdSettings(1152, 1920, 0, 1080));
    rt.RunFrames(2);
    EXPECT_EQ(heard.size(), 9u); // heard the last delivery, then left
}

// The text counts only if it is a whole 32-bit number; otherwise the caller's default of 7 comes
// back. The default support bridge answers with an empty text, which gives the default too.
TEST_F(Manager, GetIntRemoteConfigAsyncParsesTheRemoteTextOrKeepsTheDefault) {
    Sdk().Initialize();
    auto task = Ossel::GetIntRemoteConfigAsync("x", 7);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
    EXPECT_TRUE(log.Contains("Get remote config key = x, value = "));

    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Spaces around the number and one leading sign are accepted. Trailing letters, a second sign
    // and a fraction are not. 2147483648 is one above the largest value and gives 7, while
    // -2147483648 is exactly the smallest and is kept.
    for (const auto& c : {Case{"42", 42}, Case{" -5 ", -5}, Case{"+8", 8}, Case{"12abc", 7}, Case{"2147483648", 7},
                          Case{"-2147483648", INT32_MIN}, Case{"+-3", 7}, Case{"", 7}, Case{"1.5", 7}}) {
        SCOPED_TRACE(c.text);
        Sdk().SetSupportBridge(std::make_shared<RemoteText>(c.text));
        auto t = Ossel::GetIntRemoteConfigAsync("level", 7);
        ASSERT_TRUE(t.IsCompleted());
        EXPECT_EQ(t.Result(), c.value);
        EXPECT_TRUE(log.Contains(std::string("Get remote config key = level, value = ") + c.text));
    }
}

// Without a native side the system version is the engine's version, and keychain values live in
// PlayerPrefs under the same key, where a missing key reads as an empty text.
TEST_F(Manager, TheDefaultSupportBridgeAnswersFromTheEngine) {
    Sdk().Initialize();
    Engine::Application::SetVersion("1.4.2");
    Engine::Application::SetEngineVersion("2021.3.1");
    EXPECT_EQ(Ossel::GetCountryCode(), "US");
    EXPECT_EQ(Ossel::GetChannel(), "organic");
    EXPECT_EQ(Ossel::GetSystemVersion(), "2021.3.1");
    EXPECT_EQ(Ossel::GetAppVersionName(), "1.4.2");
    EXPECT_EQ(Ossel::GetDeviceId(), Engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(Ossel::GetDeviceId().size(), 32u);
    EXPECT_EQ(Ossel::GetKeychainValueWithKey("wx_openid"), "");
    Ossel::SetKeychainValue("wx_openid", "o-123");
    EXPECT_EQ(Ossel::GetKeychainValueWithKey("wx_openid"), "o-123");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("wx_openid"), "o-123");
    Ossel::Rate();
    auto config = Ossel::GetRemoteConfigAsync("anything");
    ASSERT_TRUE(config.IsCompleted());
    EXPECT_EQ(config.Result(), "");
}

TEST_F(Manager, EventsGoToTheAnalyticsBridge) {
    Sdk().Initialize();
    Ossel::LogEvent("cus_taskreward_button_click", Args{"10086", 30}, EventPlatform::All);
    EXPECT_TRUE(log.Contains(R"(log event: cus_taskreward_button_click param: {"uid":"10086","cash":30})"));
}

// The listener replaces the bridge from inside that bridge's own delivery. The old bridge has to
// live until the delivery ends, which is why Playended and Closed still arrive after Shown.
TEST_F(Manager, AReplacedAdsBridgeIsDroppedWithItsListenersAndStates) {
    Sdk().Initialize();
    Lines heard;
    Ossel::RegesterAdState([&](const AdsStateMessage& m) {
        heard.push_back("old " + ToString(m.adState));
        if (m.adState == BridgeAdState::Shown) Sdk().SetAdsBridge(std::make_shared<DefaultAdsBridge>()); // mid-delivery
    });
    Ossel::ShowAd("ad_Interstitial", BridgeAdType::Interstitial, std::nullopt);
    rt.RunFrames(1);
    // The old bridge finished its delivery, then went.
    EXPECT_EQ(heard, (Lines{"old WillShow", "old Opened", "old Shown", "old Playended", "old Closed"}));
    Ossel::RegesterAdState([&](const AdsStateMessage& m) { heard.push_back("new " + ToString(m.adState)); });
    Ossel::ShowAd("ad_Interstitial", BridgeAdType::Interstitial, std::nullopt);
    rt.RunFrames(1);
    // Five old states and five new ones. Had the old listener moved to the new bridge, it would
    // have added its own entries and replaced the bridge again.
    EXPECT_EQ(heard.size(), 10u);
    EXPECT_EQ(heard.back(), "new Closed");
}

// Only the runtime exists here. SdkMgr() answers null, but the calls that need the manager throw.
TEST(ManagerMissing, TheFacadeFailsAtOnce) {
    Engine::FakeTimeRuntime rt;
    EXPECT_EQ(Ossel::SdkMgr(), nullptr);
    EXPECT_THROW(Ossel::GetCountryCode(), NullReferenceException);
    EXPECT_THROW(Ossel::RegesterAdState(nullptr), NullReferenceException);
}
