// The first scene: the loading page brings up the SDK, records consent, syncs time and logs in
// while its bar fills, then switches to the game scene, with the reference back end, with none,
// and with one whose first time answer is unusable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/LocalStorage.h"
#include "game/data/PlayerData.h"
#include "framework/pages/PageManager.h"
#include "game/roster/startup/PolicyPages.h"
#include "game/roster/startup/UILoading.h"
#include "game/roster/startup/UIPrivacyPopup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "sdk/vesko/VeskoSDK.h"
#include "server/AESUtils.h"
#include "server/ServerManager.h"
#include "server/SyncTime.h"
#include "tests/game/roster/GameDevice.h"
#include "tests/server/ReferenceBackEnd.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using StarTest::GameDevice;

// What reached the analytics bridge, and which scene was active then.
class SceneAwareEvents : public OFramework::SdkBridge::IEventBridge {
public:
    bool IsInitialized() override { return true; }
    void LogEvent(const std::string& key, const OFramework::SdkBridge::EventObject&, OFramework::SdkBridge::EventPlatform platform) override {
        // The scene is read at the moment of the call, so the entry tells whether the event came
        // before or after the switch to the game scene.
        events.push_back(key + "@" + Engine::SceneManager::GetActiveScene().Name());
        platforms.push_back(platform);
    }
    std::vector<std::string> events;
    std::vector<OFramework::SdkBridge::EventPlatform> platforms;
};

// Lines of the log that are among `wanted`, in order.
std::vector<std::string> Among(const Engine::LogCapture& log, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    // Whole messages are compared and repeats are kept, so a step that runs twice appears twice;
    // the retry test relies on this.
    for (const auto& entry : log.Entries())
        if (std::find(wanted.begin(), wanted.end(), entry.message) != wanted.end()) out.push_back(entry.message);
    return out;
}

// In the order a start with consent logs them. Comparing the filtered log with this list checks
// both the order and that each step ran exactly once.
const std::vector<std::string> kStartLines{"开始Loading", "OnAgreeTrue", "登录1", "登录2", "登录OK", "登陆成功"};

// Starts the first scene and swaps the analytics bridge the loading page installs for a recorder.
std::shared_ptr<SceneAwareEvents> StartLoading(GameDevice& device, const std::string& baseUrl) {
    device.Start(baseUrl);
    auto events = std::make_shared<SceneAwareEvents>();
    // The swap has to wait for the SDK, because a recorder set before the page installs its own
    // bridge would be replaced. This is EXPECT and not ASSERT because ASSERT can only be used in
    // functions that return void.
    EXPECT_TRUE(device.Pump([] { return Vesko::VeskoSDK::INSTANCE != nullptr; }));
    OFramework::Ossel::SdkMgr()->SetEventBridge(events);
    return events;
}

TEST(StartupFlow, ANormalStartLogsInFillsTheBarAndEntersTheGameScene) {
    StarTest::ReferenceBackEnd backend;
    GameDevice device;
    auto events = StartLoading(device, backend.BaseUrl());
    EXPECT_EQ(device.ActiveScene(), "Loading");
    // The first recorded event serves as the end of the start: it is sent once the game scene is
    // active, so everything before it has been logged by then.
    ASSERT_TRUE(device.Pump([&] { return !events->events.empty(); }));

    EXPECT_EQ(Among(device.log, kStartLines), kStartLines);
    EXPECT_EQ(events->events, std::vector<std::string>{"cus_loading_success@Game"});
    EXPECT_EQ(events->platforms.front(), OFramework::SdkBridge::EventPlatform::All);
    EXPECT_TRUE(Star::Data::LocalStorage::PlayerData().IsPrivacyAgree().Value()) << "consent is recorded";
    // The log covers the whole start, so this also rules out a popup that opened briefly and
    // closed again.
    EXPECT_FALSE(device.log.Contains("Page template Loading/UIPrivacyPopup")) << "the consent popup is not shown";
    const auto* clock = Star::Server::ServerManager::ServerTime();
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->IsSynced());
    EXPECT_FALSE(Star::Server::ServerManager::Token().empty()) << "logged in";
    // The loading page went with its scene; the SDK object stays.
    device.Frames(2);
    EXPECT_TRUE(OFramework::Ossel::PageMgr()->OpenPages("UILoading").empty());
    EXPECT_NE(Vesko::VeskoSDK::INSTANCE, nullptr);
}

TEST(StartupFlow, WithoutABackEndTheGameSceneStillOpens) {
    GameDevice device;
    // Nothing listens on port 1: every request fails at once.
    auto events = StartLoading(device, "http://127.0.0.1:1/prod");
    ASSERT_TRUE(device.Pump([&] { return !events->events.empty(); }, 120));
    // The same lines as in a normal start, down to 登陆成功. They show that the flow went through its
    // steps, not that a login worked; only the empty token below tells the two cases apart.
    EXPECT_EQ(Among(device.log, kStartLines), kStartLines);
    EXPECT_EQ(device.ActiveScene(), "Game");
    EXPECT_TRUE(Star::Server::ServerManager::Token().empty());
}

TEST(StartupFlow, AFailedTimeSyncIsRetriedAfterAPauseAndTheStartCompletes) {
    StarTest::LocalHttpServer server;
    int timeRequests = 0;
    std::vector<double> askedAt;
    const std::int32_t serverTime = 1780000000;
    GameDevice device;
    // Set before the loading starts, because the first time request comes during it. This is the
    // only route, so the start completes without a login answer too.
    server.Route("POST", "/prod/api/current_time", [&](const StarTest::LocalHttpServer::Request&) {
        // Taken from the device's fake clock, so the pause is measured in game time and does not
        // depend on how fast the test runs.
        askedAt.push_back(device.rt.Fake().RealtimeSinceStartup());
        StarTest::LocalHttpServer::Response response;
        if (timeRequests++ == 0) {
            response.body = R"({"code": 1, "message": "busy"})"; // no time: the attempt fails
        } else {
            // In a successful answer the time travels encrypted in the data field, while the code
            // and message around it are plain JSON.
            const std::string data = *Star::Server::AESUtils::AesEncrypt(
                "{\"current_time\": " + std::to_string(serverTime) + "}", StarTest::kDevAesKey);
            response.body = R"({"code": 0, "message": "success", "data": ")" + data + "\"}";
        }
        return response;
    });
    auto events = StartLoading(device, server.Url("/prod"));
    ASSERT_TRUE(device.Pump([&] { return !events->events.empty(); }, 120));

    EXPECT_EQ(timeRequests, 2);
    ASSERT_EQ(askedAt.size(), 2u);
    // Only a lower bound, since the second request goes out on some frame after the pause has
    // ended.
    EXPECT_GE(askedAt[1] - askedAt[0], Star::Server::ServerManager::kFirstAddCashPause) << "no busy loop";
    // 登录1 is logged for each attempt and 登录2 only after the one that worked. With no back end at
    // all 登录1 appears once, so an answer without a time is retried while a failed connection lets
    // the start go on.
    EXPECT_EQ(Among(device.log, {"登录1", "登录2", "登陆成功"}), (std::vector<std::string>{"登录1", "登录1", "登录2", "登陆成功"}));
    EXPECT_EQ(device.ActiveScene(), "Game");
    const auto* clock = Star::Server::ServerManager::ServerTime();
    ASSERT_TRUE(clock && clock->IsSynced());
    // The clock runs on between the sync and this check, so the time may have moved a little; 30
    // seconds leaves room for that.
    EXPECT_NEAR(static_cast<double>(clock->NowStamp()), serverTime, 30);
}

TEST(StartupFlow, TheBarShowsTheWholePercentOfAClampedProgress) {
    GameDevice device;
    device.Start("http://127.0.0.1:1/prod");
    auto* page = device.Find<Star::UILoading>("**/UILoading");
    ASSERT_TRUE(page);
    auto* bar = device.Find<Engine::Image>("**/UILoading/progressImage");
    auto* percent = device.Find<Engine::RichText>("**/UILoading/numTex");
    ASSERT_TRUE(bar && percent);
    struct Case {
        float set, progress;
        const char* text;
    };
    // Each case holds the value set, the clamped value expected back and the text. The percent is
    // cut and not rounded: 0.456 is 45.6 and shows 45%, and 0.999 shows 99%, so 100% appears only
    // when the bar is full.
    for (const Case& c : {Case{1.5f, 1, "100%"}, Case{-1, 0, "0%"}, Case{0.456f, 0.456f, "45%"}, Case{0.999f, 0.999f, "99%"}}) {
        SCOPED_TRACE(c.set);
        // No frame runs between this call and the checks, so the page's own loading cannot move
        // the bar in between.
        page->SetProgress(c.set);
        EXPECT_FLOAT_EQ(page->Progress(), c.progress);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.progress);
        EXPECT_EQ(percent->Text(), c.text);
    }
}

TEST(StartupFlow, WithoutConsentThePopupAsksAndOnlyAgreeingGoesOn) {
    GameDevice device;
    std::vector<std::string> opened;
    // Collects the addresses instead of opening a browser, and answers true as a launch that
    // worked.
    Engine::Application::SetUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    device.Start("http://127.0.0.1:1/prod");
    // The flag is recorded when the page is made; taking it back before the page listens is
    // what a player who never agreed looks like.
    auto& agreed = Star::Data::LocalStorage::PlayerData().IsPrivacyAgree();
    ASSERT_TRUE(device.Pump([&] { return agreed.Value(); }));
    // agreed refers to the stored flag itself, so this write is what the page sees when it starts
    // to listen.
    agreed = false;
    // The lambda streamed into the assertion runs only when it fails; it then prints the log and
    // the elements on screen.
    ASSERT_TRUE(device.Pump([&] { return device.driver.TryFind("**/Loading/UIPrivacyPopup/content_tr/agreeButton") != nullptr; }, 5)) << [&] {
        std::string all;
        for (const auto& e : device.log.Entries()) all += e.message + "\n";
        all += device.driver.ListElements();
        return all;
    }();
    EXPECT_TRUE(device.log.Contains("OnAgreeFalse"));
    // Gives the flow time to go wrong: a login that did not wait for consent would log its first
    // step within these frames.
    device.Frames(30);
    EXPECT_FALSE(device.log.Contains("登录1")) << "no login before consent";

    device.driver.Tap(*device.driver.Find("**/Loading/UIPrivacyPopup/content_tr/termButton"));
    device.Frames(20);
    device.driver.Tap(*device.driver.Find("**/Loading/UIPrivacyPopup/content_tr/privacyButton"));
    device.Frames(20);
    // Both pages are found under the base address the device was started with. The order shows
    // that the terms button opens the user agreement and the privacy button the policy.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:1/prod/static/user-agreement.html",
                                                "http://127.0.0.1:1/prod/static/privacy-policy.html"}));
    device.driver.Tap(*device.driver.Find("**/Loading/UIPrivacyPopup/content_tr/disagreeButton"));
    device.Frames(5);
    // Refusing answers with a toast and changes nothing else: the flag stays false and the popup
    // stays open, so the player can still agree.
    EXPECT_TRUE(device.driver.TryFind("**/Common/UIToastPopup/MessageLbl"));
    EXPECT_FALSE(agreed.Value());
    EXPECT_TRUE(device.driver.TryFind("**/Loading/UIPrivacyPopup")) << "the popup stays";

    device.driver.Tap(*device.driver.Find("**/Loading/UIPrivacyPopup/content_tr/agreeButton"));
    // Agreeing takes up the start where it had stopped, with the same OnAgreeTrue and 登录1 lines as
    // a start that had consent from the beginning.
    ASSERT_TRUE(device.Pump([&] { return device.log.Contains("登录1"); }));
    EXPECT_TRUE(agreed.Value());
    EXPECT_TRUE(device.log.Contains("OnAgreeTrue"));
    // The launcher is set for the whole application and its lambda refers to the local list
    // opened, so it is cleared before that list goes out of scope.
    Engine::Application::SetUrlLauncher({});
}

} // namespace
