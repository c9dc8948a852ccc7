// Time synchronisation, login, the user record and the WeChat binding, against the Python
// interop server on 127.0.0.1 (scripted where a test needs a refusal or a failure) and the
// desktop native-SDK simulator.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Time.h"
#include "sdk/vesko/Common.h"
#include "tests/server/InteropServer.h"
#include "tests/support/LocalHttpServer.h"

namespace StarTest {
namespace {

using Engine::Json;
using Star::Server::ServerManager;

// Script entry for a request that fails at the HTTP level. The callers under test retry after it,
// whereas an answer made by Code is final.
Json Failure(int status = 500) { return Json{{"status", status}, {"raw", "busy"}}; }
// Script entry for an answer that arrives but carries only a code and a message. Code(0,
// "success") therefore gives a success that lacks its data.
Json Code(int code, const std::string& message = "refused") { return Json{{"code", code}, {"message", message}}; }

// Expected toasts of a retry loop. Indexes start at 0, so a count of 5 ends with index 4.
std::vector<std::string> Numbered(const std::string& format, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(Engine::Format(format, i));
    return texts;
}

using AccountTest = InteropServerTest;

// ---- Time ---------------------------------------------------------------------------------------

TEST_F(AccountTest, TheClockIsSetFromTheServersTime) {
    // Moves the device clock off its start, so a result taken from it would not match the server's
    // 1767229200, which is 01:00:00 UTC.
    rt.Fake().Advance(4);
    EXPECT_TRUE(Run(ServerManager::Initialize()));
    EXPECT_EQ(ServerManager::ServerTime()->Record().timeStamp, 1767229200);
    // Today is the midnight that begins the server's day; the hour is dropped.
    EXPECT_EQ(ServerManager::ServerTime()->Today(), Engine::DateTime(2026, 1, 1, 0, 0, 0, Engine::DateTimeKind::Utc));
    EXPECT_TRUE(log.Contains("SeverTime 2026-01-01 01:00:00 1767229200"));
    EXPECT_EQ(Run(ServerManager::GetTimeFromServer()).value().current_time, 1767229200);
}

TEST_F(AccountTest, AFailedTimeRequestFallsBackToTheDevicesUtcTime) {
    // Nothing listens on this port, so the time request cannot connect. The settings have to be
    // written before Initialize makes that request.
    WriteSettings("http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/prod");
    rt.Fake().Advance(7.5);
    EXPECT_FALSE(Run(ServerManager::Initialize()));
    EXPECT_TRUE(log.Contains("服务器时间同步失败,采用本地时间"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "这服务器同步时间有点不行啊"));
    const auto* clock = ServerManager::ServerTime();
    // The start of 2026 in UTC is 1767225600; 7.5 seconds later the stamp is 1767225607, with the
    // half second dropped.
    EXPECT_EQ(clock->NowStamp(), 1767225607);
    rt.Fake().Advance(3600);
    // The fallback clock keeps running with the device's time instead of staying at the moment of
    // the failed request.
    EXPECT_EQ(clock->NowStamp(), Engine::DateTime::UtcNow().ToUnixMilliseconds() / 1000);
}

TEST_F(AccountTest, ATimeAnswerWithACodeAndNoTimeFailsTheSynchronisation) {
    // A scripted answer is used up by one request to its path; later requests get the server's own
    // answer.
    python.Script("/api/current_time", Json::array({Code(10500)}));
    // An answer without a time ends the task with an exception, unlike a failed request, which
    // returns false and falls back to device time.
    const std::string error = FailureOf(ServerManager::Initialize());
    EXPECT_NE(error.find("The time answer has no time (code 10500)"), std::string::npos) << error;
    EXPECT_FALSE(ServerManager::ServerTime()->IsSynced());
}

// ---- Login and the user record ------------------------------------------------------------------

TEST_F(AccountTest, ANewPlayerLogsInKeepsTheTokenAndFillsTheRecords) {
    StartNativeSdk();
    Run(ServerManager::Initialize());
    EXPECT_TRUE(Run(ServerManager::LoginAsync()));
    const std::string device = ServerManager::GetAndroidID();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/current_time", "/api/user/login", "/api/info"}));
    // The order matters here: PlayerInfoData is filled before PlayerData, and the next check shows
    // that both receive the same user.
    EXPECT_EQ(records->calls, (std::vector<std::string>{"PlayerInfoData.InitServerData", "PlayerData.InitServerData"}));
    EXPECT_EQ(records->playerInfoUser, records->playerUser);
    EXPECT_EQ(sdk->common->GetUserId(), "星探" + device.substr(0, 4));
    EXPECT_TRUE(log.Contains("=======deviceid" + device));
    // Not a repeat of the line above: this entry is a warning and has two spaces before the device
    // id.
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "=======deviceid  " + device));

    // The token survives the engine: a later launch reads it from the key-value store.
    const std::string token = ServerManager::Token();
    // An empty token would be found in any string, so the log check below would fail and the file
    // check would pass for the wrong reason.
    ASSERT_FALSE(token.empty());
    // The token must not appear in a log entry of any level.
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
    std::ifstream prefs(data.Path() / "prefs.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(prefs), {}).find(token), std::string::npos);
}

TEST_F(AccountTest, WithAStoredTokenLoginSendsOnlyTheUserRecordRequest) {
    StartNativeSdk();
    StoreToken("py-token-stored");
    Run(ServerManager::Initialize());
    EXPECT_TRUE(Run(ServerManager::LoginAsync()));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/current_time", "/api/info"}));
    // Request 0 is the time request, so index 1 is the user record request.
    EXPECT_EQ(python.Requests()[1]["inner"]["token"], "py-token-stored");
    // With a stored token the reported name comes from the user record, not from the device id as
    // for a new player.
    EXPECT_EQ(sdk->common->GetUserId(), records->nickName);
    EXPECT_EQ(ServerManager::Token(), "py-token-stored");
}

TEST_F(AccountTest, FiveFailedLoginAttemptsToastTheirIndexesAndEndWithoutAUserId) {
    StartNativeSdk();
    // One failure for each of the five attempts. With fewer, a later attempt would reach the
    // server's own answer and log in.
    python.Script("/api/user/login", Json::array({Failure(), Failure(), Failure(), Failure(), Failure()}));
    EXPECT_FALSE(Run(ServerManager::LoginAsync()));
    EXPECT_EQ(toasts, Numbered("登陆失败，尝试第{0}次重试", 5));
    // Login gives up after the fifth request and does not go on to ask for the user record.
    EXPECT_EQ(Paths(), std::vector<std::string>(5, "/api/user/login"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "=======Request fail url =" + python.BaseUrl() + "/api/user/login"));
    EXPECT_TRUE(records->calls.empty());
    EXPECT_EQ(sdk->common->GetUserId(), "");
    EXPECT_EQ(ServerManager::Token(), "");
}

TEST_F(AccountTest, ALoginThatSucceedsOnItsThirdAttemptGoesOn) {
    python.Script("/api/user/login", Json::array({Failure(), Failure()}));
    EXPECT_TRUE(Run(ServerManager::LoginAsync()));
    // Only failed attempts toast: indexes 0 and 1, then the third request succeeds silently.
    EXPECT_EQ(toasts, Numbered("登陆失败，尝试第{0}次重试", 2));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/user/login", "/api/user/login", "/api/user/login", "/api/info"}));
}

// A login answered with a code is not retried and returns false either way. Code 1001 ends there
// with no user id reported, while 10500 still reports the saved name to the native SDK.
TEST_F(AccountTest, LoginCodesStopAtTheRefusalOrGoOnWithTheSavedName) {
    const struct {
        int code;
        bool reportsUserId;
    } cases[] = {{1001, false}, {10500, true}};
    StartNativeSdk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        python.Script("/api/user/login", Json::array({Code(c.code)}));
        EXPECT_FALSE(Run(ServerManager::LoginAsync()));
        EXPECT_EQ(sdk->common->GetUserId(), c.reportsUserId ? "saved-nick" : "");
        EXPECT_TRUE(records->calls.empty());
        EXPECT_EQ(ServerManager::Token(), "");
        EXPECT_TRUE(toasts.empty());
    }
    // One request per code: no retry, and no user record request after 10500 either.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/user/login", "/api/user/login"}));
}

TEST_F(AccountTest, ALoginSuccessWithoutATokenFails) {
    // Code 0 alone is not enough. Without a token the login ends with an exception, not with
    // false.
    python.Script("/api/user/login", Json::array({Code(0, "success")}));
    EXPECT_NE(FailureOf(ServerManager::LoginAsync()).find("The login answer has no token"), std::string::npos);
}

TEST_F(AccountTest, AUserRecordThatNeverArrivesToastsFiveTimesAndStillReportsTheSavedName) {
    StartNativeSdk();
    StoreToken("py-token-stored");
    // The stored token skips the login request, so the five failures fall on the user record's own
    // retry loop.
    python.Script("/api/info", Json::array({Failure(), Failure(), Failure(), Failure(), Failure()}));
    EXPECT_FALSE(Run(ServerManager::LoginAsync()));
    EXPECT_EQ(toasts, Numbered("获取用户数据失败，尝试第{0}次重试", 5));
    EXPECT_TRUE(records->calls.empty());
    // The native SDK still gets a user id although login returned false and the records were never
    // filled.
    EXPECT_EQ(sdk->common->GetUserId(), "saved-nick");
}

TEST_F(AccountTest, AUserRecordRefusedWithACodeLeavesTheRecordsAlone) {
    StoreToken("bad-token"); // the interop server refuses tokens it did not make
    EXPECT_EQ(Run(ServerManager::GetUserInfo()), std::nullopt);
    EXPECT_TRUE(records->calls.empty());
    // No toast shows that a refusal is not counted as a failed attempt to be retried.
    EXPECT_TRUE(toasts.empty());
}

// ---- WeChat binding -----------------------------------------------------------------------------

class BindTest : public InteropServerTest {
protected:
    // Runs after the base fixture is built and before the test body, so Bind finds a token and no
    // login request appears in the expected paths.
    BindTest() { StoreToken("py-token-bind"); }
    // Reads the engine's clock, which the pumped frames move on, so long waits need not take real
    // time.
    double Now() const { return Engine::Time::realtimeSinceStartupAsDouble(); }
};

TEST_F(BindTest, ABindRunsTheSignTheNativeAuthorisationAndTheBindRequest) {
    StartNativeSdk();
    const auto response = Run(ServerManager::Bind());
    // Stops the test here if there is no response, since the next lines dereference it.
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, 0);
    EXPECT_EQ(response->data.value().nick_name, "微信ayer");
    EXPECT_EQ(toasts, (std::vector<std::string>{"绑定成功"}));
    // The account takes its avatar, then its nickname, then account type 2 from one successful
    // bind.
    EXPECT_EQ(records->calls,
              (std::vector<std::string>{"Avatar=https://py.example/wx.png", "NickName=微信ayer", "AccountType=2"}));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/user/wechat/sign", "/api/user/wechat/bind"}));
    // The code that the simulator's authorisation returned is what the bind request sends on.
    EXPECT_EQ(python.Requests()[1]["inner"]["auth_code"], "devwx-desktop-player");
    // The sign text's escapes are undone before it goes to the native SDK.
    EXPECT_TRUE(log.Contains("======微信绑定授权信息：appid=wxpy&scope=snsapi_userinfo\nstate=星"));
    std::ifstream analytics(data.Path() / "native-analytics.jsonl");
    // A successful bind also reports an event to native analytics, which the simulator writes to
    // this file.
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(analytics), {}).find("logAsCashOutUser"), std::string::npos);
}

// A refused bind still returns its response with the code, so callers can tell it from a step that
// failed, where Bind returns no value.
TEST_F(BindTest, BindRefusalsToastTheirMeaningAndLeaveTheAccountAlone) {
    const struct {
        int code;
        const char* toast;
    } cases[] = {{20101, "该账号已被绑定"}, {20102, "账号绑定失败"}};
    StartNativeSdk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Toasts pile up over the loop; without clearing, the second round would also see the
        // first one's text.
        toasts.clear();
        python.Script("/api/user/wechat/bind", Json::array({Code(c.code)}));
        const auto response = Run(ServerManager::Bind());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->code, c.code);
        EXPECT_EQ(toasts, (std::vector<std::string>{c.toast}));
        EXPECT_TRUE(records->calls.empty());
    }
}

TEST_F(BindTest, TwoBindsInOneProcessListenForTheAuthorisationOnce) {
    StartNativeSdk();
    Run(ServerManager::Bind());
    Run(ServerManager::Bind());
    // Waits until no request is under way. If the second Bind added another listener, its extra
    // bind request would then be on record and the list below would have a fifth path.
    ASSERT_TRUE(Pump([] { return Engine::Http::HttpClient::Instance().InFlight() == 0; }));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/user/wechat/sign", "/api/user/wechat/bind", "/api/user/wechat/sign",
                                                 "/api/user/wechat/bind"}));
}

TEST_F(BindTest, ABindEndsWithNoResponseWhenAStepFails) {
    const struct {
        const char* name;
        bool authFails;
        // An empty array means that nothing is scripted and the server gives its own answer.
        Json signAnswers;
        Json bindAnswers;
        const char* toast;
        std::vector<std::string> paths;
    } cases[] = {
        {"the sign request fails", false, Json::array({Failure()}), Json::array(), "请求签名失败,请检查网络",
         {"/api/user/wechat/sign"}},
        {"the sign request is refused", false, Json::array({Code(10006)}), Json::array(), "请求签名失败,请检查网络",
         {"/api/user/wechat/sign"}},
        {"the player declines the authorisation", true, Json::array(), Json::array(), "请求授权失败",
         {"/api/user/wechat/sign"}},
        {"the bind request fails", false, Json::array(), Json::array({Failure()}), "绑定失败请检查网络",
         {"/api/user/wechat/sign", "/api/user/wechat/bind"}},
    };
    StartNativeSdk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, because the simulator keeps its settings: the row after the declined
        // authorisation needs it back at false.
        Engine::NativePlatform::Current().Simulator()->Settings().authFails = c.authFails;
        if (!c.signAnswers.empty()) python.Script("/api/user/wechat/sign", c.signAnswers);
        if (!c.bindAnswers.empty()) python.Script("/api/user/wechat/bind", c.bindAnswers);
        toasts.clear();
        // The server's request list grows over the rounds, so only the paths after this count
        // belong to the current one.
        const size_t before = python.Requests().size();
        const double start = Now();
        EXPECT_EQ(Run(ServerManager::Bind()), std::nullopt);
        // A failed step has to end the bind by itself; a bind that waited for its timeout would
        // take far longer than 5 seconds.
        EXPECT_LT(Now() - start, 5);
        EXPECT_EQ(toasts, (std::vector<std::string>{c.toast}));
        std::vector<std::string> paths = Paths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()), c.paths);
        EXPECT_TRUE(records->calls.empty());
    }
}

TEST_F(BindTest, ABindWithoutAnAuthorisationAnswerEndsAfterTwoMinutes) {
    // The delay is far longer than the bind timeout, so the native answer cannot arrive first.
    StartNativeSdk(R"({"authDelaySeconds": 100000})");
    // The task is kept without being awaited, so frames can be pumped up to the authorisation; it
    // is moved into Run for the rest.
    auto bind = ServerManager::Bind();
    // Small frames while the sign request is under way (it times out after 3 s), then large ones.
    ASSERT_TRUE(Pump([this] { return log.ContainsFragment(Engine::LogType::Log, "======微信绑定授权信息："); }));
    // The wait is measured from the moment the authorisation was asked for, leaving out the time
    // spent on the sign request.
    const double asked = Now();
    PumpOptions options;
    // Two minutes take about 240 frames at this size, and a step of half a second stays within the
    // one-second tolerance below.
    options.frameSeconds = 0.5;
    EXPECT_EQ(Run(std::move(bind), options), std::nullopt);
    EXPECT_GE(Now() - asked, ServerManager::kBindTimeoutSeconds - 1);
    EXPECT_LT(Now() - asked, ServerManager::kBindTimeoutSeconds + 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "The WeChat binding got no answer in time"));
    // A timeout is only logged; the player sees no toast, unlike after a declined authorisation.
    EXPECT_TRUE(toasts.empty());
}

// StartNativeSdk is not called on purpose. The player gets the same toast as for a failed sign
// request, and only the warning in the log tells the two apart.
TEST_F(BindTest, WithoutANativeSdkTheSignStepFails) {
    EXPECT_EQ(Run(ServerManager::Bind()), std::nullopt);
    EXPECT_EQ(toasts, (std::vector<std::string>{"请求签名失败,请检查网络"}));
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Warning, "the native SDK object does not exist"));
}

} // namespace
} // namespace StarTest
