// The ads command: a script steers the desktop simulator, and the game's own advertisement path
// (AdsManager through the SDK bridges and the native channel) sees each outcome.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/star/ScriptRunner.h"
#include "framework/core/Ossel.h"
#include "game/earning/AdsManager.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Files.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "sdk/bridge/SdkBridgeManager.h"
#include "sdk/vesko/VeskoAdsSDKBridge.h"
#include "sdk/vesko/VeskoEventSDKBridge.h"
#include "sdk/vesko/VeskoSDK.h"
#include "tests/app/ScriptScene.h"
#include "tests/framework/res/FrameworkFixture.h"

namespace Star::App {
namespace {

using Star::Ads::AdsManager;

// A "watch a video" button: shows the game's rewarded video and tells on its label whether the
// reward was earned.
class WatchVideo : public Engine::Component {
public:
    void Deserialize(const Engine::Json&) override { result = LayoutComponent<Engine::RichText>("result_txtpro"); }

protected:
    void Awake() override {
        GetComponent<Engine::Button>()->OnClickAsObservable().Subscribe([this](const Engine::Unit&) {
            Watch().Forget(GetCancellationTokenOnDestroy());
        }).AddTo(GetCancellationTokenOnDestroy());
    }

private:
    Engine::Task<void> Watch() {
        result->SetText("播放中");
        bool earned = co_await AdsManager::Instance()->ShowAd(AdsManager::AD_UNIFIEDRV, "script");
        result->SetText(earned ? "奖励到手" : "没有奖励");
    }

    Engine::RichText* result = nullptr;
};
const bool registered = Engine::ComponentRegistry::Register<WatchVideo>("Test.WatchVideo");

// The desktop game's advertisement start-up (the simulator as the native SDK, the bridge manager,
// the native SDK object and its bridges, AdsManager loading), and a scene with the button.
class ScriptAds : public ::testing::Test, public StarTest::FrameworkFixture {
protected:
    void SetUp() override {
        Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::Simulator);
        std::filesystem::create_directories(DataPath());
        ASSERT_TRUE(Engine::Files::WriteAtomic((DataPath() / "native-sdk.json").string(),
                                               R"({"videoSeconds":5,"rewardGapSeconds":0.5,"interstitialSeconds":3,"interruptSeconds":1})"));
        auto scene = Testing::CanvasScene({Testing::Element(
            "watch_tr", 360, 640, {{{"type", "Image"}}, {{"type", "Button"}}, {{"type", "Test.WatchVideo"}}},
            {Testing::Element("result_txtpro", 150, 50, {{{"type", "RichText"}, {"text", "看视频"}}})})});
        Write("keyed/Test/Ads.json", scene.dump());
        Start({"OFramework.SdkBridge.SdkBridgeManager", "Star.Data.LocalStorage"});
        sdk = std::make_unique<Vesko::VeskoSDK>();
        OFramework::Ossel::SdkMgr()->SetAdsBridge(std::make_shared<SDKBridge::VeskoAdsSDKBridge>());
        OFramework::Ossel::SdkMgr()->SetEventBridge(std::make_shared<SDKBridge::VeskoEventSDKBridge>());
        auto load = Engine::KeyedAssets::LoadSceneAsync("Test/Ads");
        ASSERT_TRUE(runtime.RunUntil([&] { return load.IsCompleted(); }, 5));
        runner = std::make_unique<ScriptRunner>(driver, nullptr);
        AdsManager::Instance()->LoadAds();
    }

    ScriptRunner::Outcome Run(const std::string& text) {
        auto parsed = ParseScript(text, "ads.txt");
        EXPECT_EQ(parsed.error, "");
        return runner->Run(parsed.lines, "ads.txt");
    }
    double Now() { return runtime.Fake().RealtimeSinceStartup(); }

    std::unique_ptr<Vesko::VeskoSDK> sdk;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptAds, EachOutcomeOfTheNextVideoReachesTheGame) {
    struct Case {
        const char* outcome;
        const char* result;
        double seconds; // from the tap to the answer
    };
    const Case cases[] = {
        {"reward", "奖励到手", 5.5},
        {"close-first", "奖励到手", 5.5}, // the bridge holds the close for the reward
        {"skip", "没有奖励", 4},          // closed after 1 s; the bridge waits 3 s for a reward
        {"silent", "没有奖励", 30},       // the game's own limit for a show that says nothing
        {"error", "没有奖励", 1},
    };
    ASSERT_FALSE(Run("wait 2.5").failed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        ASSERT_TRUE(OFramework::Ossel::IsAdReady(AdsManager::AD_UNIFIEDRV, OFramework::SdkBridge::BridgeAdType::RewardedVideo));
        ASSERT_FALSE(Run(std::string("ads next ") + c.outcome + "\ntap **/watch_tr\nexpect-text **/result_txtpro 播放中").failed);
        double tapped = Now();
        auto outcome = Run(std::string("wait-until **/result_txtpro ") + c.result + " within 40");
        EXPECT_FALSE(outcome.failed) << outcome.message;
        EXPECT_NEAR(Now() - tapped, c.seconds, 0.1);
        ASSERT_FALSE(Run("wait 2.5").failed) << "the video used up loads again";
    }
}

// A fill setting counts for the loads that start after it, so these scripts set it first.
TEST_F(ScriptAds, AVideoWithoutFillLeavesTheInterstitialInItsPlace) {
    auto outcome = Run("ads fill ad_unifiedrv off\n"
                       "wait 2.5\n"
                       "tap **/watch_tr\n"
                       "wait-until **/result_txtpro 奖励到手 within 4\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_FALSE(OFramework::Ossel::IsAdReady(AdsManager::AD_UNIFIEDRV, OFramework::SdkBridge::BridgeAdType::RewardedVideo));
    EXPECT_TRUE(log.Contains("------>>IsReady ad_Interstitial"));
}

TEST_F(ScriptAds, WithoutFillNothingShowsUntilThePlacementsFillAgain) {
    auto outcome = Run("ads fill * off\n"
                       "wait 2.5\n"
                       "tap **/watch_tr\n"
                       "expect-text **/result_txtpro 没有奖励\n"
                       "ads fill * on\n"
                       "wait 2.5\n"
                       "tap **/watch_tr\n"
                       "wait-until **/result_txtpro 奖励到手 within 6\n");
    EXPECT_FALSE(outcome.failed) << outcome.message;
}

TEST(ScriptAdsWithoutASimulator, FailNamingTheFlagThatGivesOne) {
    StarTest::FrameworkFixture rig;
    Engine::Application::SetNativeSdkMode(Engine::NativeSdkMode::None);
    ScriptRunner runner(rig.driver, nullptr);
    auto parsed = ParseScript("ads next reward\n", "ads.txt");
    auto outcome = runner.Run(parsed.lines, "ads.txt");
    EXPECT_EQ(outcome.message, "ads.txt:1: ads next reward: no native SDK simulator to steer (--native-sdk simulator)");
}

} // namespace
} // namespace Star::App
