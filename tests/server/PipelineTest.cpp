// The request pipeline over real HTTP on 127.0.0.1: what goes out, how answers are read, and
// every way a call fails.
#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/runtime/Time.h"
#include "sdk/vesko/VeskoSDK.h"
#include "server/AESUtils.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace StarTest {
namespace {

using Engine::Json;
using Star::Server::AESUtils;
using Star::Server::ServerManager;
using Star::Server::ServerResponse;
using Response = LocalHttpServer::Response;

// A small record for typed answers. The non-empty default of `name` tells a member missing from
// the answer apart from one that arrived empty.
struct Sample {
    int cash = 0;
    std::string name = "default";
    STAR_JSON_FIELDS(Sample, cash, name)
};

// An answer as the back end writes it, its data encrypted under the development key.
std::string Answer(int code, const std::string& message, const std::string& plainData) {
    // Empty data stays an empty string and is not encrypted, so a test can send an answer with no
    // record at all.
    const std::string data = plainData.empty() ? "" : *AESUtils::AesEncrypt(plainData, kDevAesKey);
    return Engine::ToJsonText(Json{{"code", code}, {"message", message}, {"data", data}});
}

// The status defaults to 200; a test passes another to make an HTTP failure with a body.
Response Body(std::string body, int status = 200) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// The inner object of an envelope, decrypted, with its text.
struct Inner {
    // Kept beside the parsed object because the signature covers these exact characters, which
    // writing the object out again need not reproduce.
    std::string text;
    Json object;
};

Inner Decrypt(const Json& envelope) {
    Inner inner;
    // The dereferences expect success: the envelope has to come from the client under the
    // development key, as it does throughout these tests.
    inner.text = *AESUtils::AesDecrypt(envelope["params"].get<std::string>(), kDevAesKey);
    inner.object = *Engine::ParseJson(inner.text);
    return inner;
}

// Keys come in the order the object holds them, which is the order of the text and not
// alphabetical; the tests rely on this to check where version and token stand.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

class PipelineTest : public ServerTest {
protected:
    // Members are initialised before the constructor's body runs, so `server` already has its port
    // here although it is declared further down.
    PipelineTest() { WriteSettings(server.Url("/prod")); }

    // Answers every path of the stage with `body`.
    void AnswerWith(std::string body, int status = 200) {
        // Body and status are captured by value, because the handler runs after this call has
        // returned. A later call takes the place of the earlier answer, which the table tests use
        // on each round.
        server.Route("POST", "/prod/*", [body, status](const LocalHttpServer::Request&) { return Body(body, status); });
    }
    // Needs at least one received request, as back() on an empty list is undefined.
    Json LastEnvelope() const { return *Engine::ParseJson(server.Received().back().body); }

    LocalHttpServer server;
};

TEST_F(PipelineTest, TheInnerObjectIsTheRecordThenVersionWithoutAStoredToken) {
    const struct {
        const char* name;
        // An absent record and one without fields are different inputs that must give the same
        // inner object, with version alone.
        std::optional<Json> record;
        std::vector<std::string> keys;
    } cases[] = {
        {"no record", std::nullopt, {"version"}},
        {"a record without fields", Json::object(), {"version"}},
        {"a record", Engine::ToJson(Star::Server::WithdrawRequest{"device", 3}), {"android_id", "sku_id", "version"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the envelope builder directly, without HTTP, so the time is the number passed in
        // and no request is sent.
        const Json envelope = ServerManager::CreateEnvelope(c.record, 1767225600);
        EXPECT_EQ(Keys(envelope), (std::vector<std::string>{"t", "sign", "params"}));
        const Inner inner = Decrypt(envelope);
        EXPECT_EQ(Keys(inner.object), c.keys);
        EXPECT_EQ(inner.object["version"], "1");
    }
    // Compares the whole object, so a stray member beside version would show, also with a time of
    // 0.
    EXPECT_EQ(Decrypt(ServerManager::CreateEnvelope(std::nullopt, 0)).object, Json({{"version", "1"}}));
}

TEST_F(PipelineTest, AStoredTokenIsTheLastMember) {
    StoreToken("tk-123");
    const Inner inner = Decrypt(ServerManager::CreateEnvelope(Engine::ToJson(Star::Server::AddCashRequest{30}), 5));
    // The token goes in after version, which itself follows the record's own fields.
    EXPECT_EQ(Keys(inner.object), (std::vector<std::string>{"add_cash", "version", "token"}));
    EXPECT_EQ(inner.object["token"], "tk-123");
    EXPECT_EQ(inner.object["add_cash"], 30);
}

TEST_F(PipelineTest, TheSignatureIsTheMd5OfTheEncryptedTextTheSignKeyAndT) {
    const Json envelope = ServerManager::CreateEnvelope(Engine::ToJson(Star::Server::AddCashRequest{10}), 1767225600);
    const Inner inner = Decrypt(envelope);
    // The hash runs over the readable inner text, not over `params`, followed by the sign key and
    // `t` in decimal digits, with nothing in between.
    EXPECT_EQ(envelope["sign"], ServerManager::GetMd5Hash(inner.text + kDevSignKey + "1767225600"));
    EXPECT_EQ(envelope["t"], 1767225600);

    // Builds a fresh envelope on each call, so the comparisons below also show that the signature
    // does not depend on the cipher text.
    const auto sign = [](int cash, std::int64_t t) {
        return ServerManager::CreateEnvelope(Engine::ToJson(Star::Server::AddCashRequest{cash}), t)["sign"].get<std::string>();
    };
    EXPECT_EQ(sign(10, 1767225600), envelope["sign"]); // same text, same t: same signature
    EXPECT_NE(sign(11, 1767225600), envelope["sign"]); // one character of the text
    EXPECT_NE(sign(10, 1767225601), envelope["sign"]); // t
    // Encrypting the same text twice gives different `params`. Equal requests therefore cannot be
    // recognised by their cipher text, and no test should compare it.
    EXPECT_NE(ServerManager::CreateEnvelope(std::nullopt, 1)["params"], ServerManager::CreateEnvelope(std::nullopt, 1)["params"]);
    EXPECT_EQ(ServerManager::GetMd5Hash("星探"), "b87e8084bfe5f277eb0a4e7ad22efd78"); // over the UTF-8 bytes
}

TEST_F(PipelineTest, TheEnvelopeIsPostedAsJsonToTheBaseUrlAndTheEndpointPath) {
    AnswerWith(Answer(0, "success", R"({"cash":7})"));
    std::vector<std::string> hooks;
    ServerManager::onRequest() = [&](bool withBlock) {
        // Notes how many requests the server has had when the hook runs: "received 0" shows that
        // the hook comes before the sending. std::to_string writes the bool as 1.
        hooks.push_back("request " + std::to_string(withBlock) + " received " + std::to_string(server.Received().size()));
    };
    ServerManager::onResponse() = [&](bool withBlock) { hooks.push_back("response " + std::to_string(withBlock)); };

    const auto response = Run(ServerManager::PostDataAsync<Star::Server::AddCashResponse>(
        "/api/user/add_cash", Engine::ToJson(Star::Server::AddCashRequest{7}), true));
    const auto received = server.Received();
    // Exactly one request, and an ASSERT because received[0] is read next.
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/prod/api/user/add_cash");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // Parsing the body and writing it out again, indented, must give back the same text, which
    // pins down both the member order and the layout.
    EXPECT_EQ(request.body, Engine::ToJsonText(LastEnvelope(), true)); // indented, as signed
    EXPECT_EQ(Decrypt(LastEnvelope()).object["add_cash"], 7);
    EXPECT_EQ(response.data.value().cash, 7);
    EXPECT_EQ(hooks, (std::vector<std::string>{"request 1 received 0", "response 1"}));
}

TEST_F(PipelineTest, RequestsCarryTheServerClockOnceItIsSynchronisedAndTheDeviceTimeBefore) {
    AnswerWith(Answer(0, "success", R"({"current_time":1700000000})"));
    // The fraction tells dropping from rounding up: 1767225600 plus 2.25 seconds has to be sent as
    // 1767225602.
    rt.Fake().Advance(2.25);
    // The answer's time is well before the device's, so a request still using the device's clock
    // after this could not pass the checks below.
    EXPECT_TRUE(Run(ServerManager::SyncTime()));
    EXPECT_EQ(LastEnvelope()["t"], 1767225602); // the device's UTC time, not the empty clock's -2147483648
    rt.Fake().Advance(30);
    Run(ServerManager::PostDataAsync("/api/rank/today", std::nullopt, true));
    EXPECT_EQ(LastEnvelope()["t"], ServerManager::ServerTime()->NowStamp());
    // For whole numbers this bound and the next leave just 1700000030: the synchronised time plus
    // the 30 seconds advanced.
    EXPECT_GE(LastEnvelope()["t"].get<std::int64_t>(), 1700000030);
    EXPECT_LT(LastEnvelope()["t"].get<std::int64_t>(), 1700000031);
}

TEST_F(PipelineTest, AnswersBecomeTypedResponsesAndResultCodesAreNoErrors) {
    // Each row is a body and the response it must become. With code 0 and empty data the message
    // is dropped as well: "success" was sent and "" is expected, the same result as for an empty
    // body.
    const struct {
        const char* name;
        std::string body;
        int code;
        std::string message;
        // Absent when the row expects no data; `name_` is then not compared.
        std::optional<int> cash;
        std::string name_;
    } cases[] = {
        {"a record", Answer(0, "success", R"({"cash":12,"name":"星探","extra":[1]})"), 0, "success", 12, "星探"},
        {"missing members keep their defaults", Answer(0, "ok", R"({"cash":3})"), 0, "ok", 3, "default"},
        {"code 20101 with a message", Answer(20101, "该账号已被绑定", ""), 20101, "该账号已被绑定", std::nullopt, ""},
        {"a non-zero code drops its data", Answer(20202, "limit", R"({"cash":1})"), 20202, "limit", std::nullopt, ""},
        {"code 0 with empty data", Answer(0, "success", ""), 0, "", std::nullopt, ""},
        {"an empty body", "", 0, "", std::nullopt, ""},
        {"a message that looks like the placeholder", Answer(0, "_data_", R"({"cash":5})"), 0, "_data_", 5, "default"},
        {"data that is no record", Answer(0, "success", "[1,2]"), 0, "success", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous row's answer before the call is made.
        AnswerWith(c.body);
        const ServerResponse<Sample> response = Run(ServerManager::PostDataAsync<Sample>("/api/x", std::nullopt, false));
        EXPECT_EQ(response.code, c.code);
        EXPECT_EQ(response.message, c.message);
        // ASSERT, since the block below reads the value of `data`.
        ASSERT_EQ(response.data.has_value(), c.cash.has_value());
        if (c.cash) {
            EXPECT_EQ(response.data.value().cash, *c.cash);
            EXPECT_EQ(response.data.value().name, c.name_);
        }
        EXPECT_TRUE(log.Contains("response.code = " + std::to_string(c.code)));
    }
}

TEST_F(PipelineTest, TheAnswerIsLoggedWithoutItsCipherText) {
    const std::string body = Answer(0, "success", R"({"token":"secret-token"})");
    AnswerWith(body);
    Run(ServerManager::PostDataAsync<Star::Server::LoginResponse>("/api/user/login", std::nullopt, false));
    // The encrypted text as it stood in the body, needed for its length and for the search through
    // the log.
    const std::string data = Engine::ParseJson(body)->at("data");
    // The logged line keeps the answer's shape but puts a count where the data was: 64 characters
    // would read "<64 characters>".
    EXPECT_TRUE(log.Contains(R"(str = {"code":0,"message":"success","data":"<)" + std::to_string(data.size()) + R"( characters>"})"));
    // Goes through the entries of every log type, so the cipher text may not turn up in a warning
    // or an error either.
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(data), std::string::npos) << entry.message;
}

TEST_F(PipelineTest, ADamagedLoginAnswerKeepsItsTokenOutOfTheErrorsAndTheLog) {
    // Records that decrypt but stop parsing inside the token, where a parser quotes the text.
    for (const char* plain : {R"({"token":"secret-token-1)", R"({"token":"secret-token-2"x})"}) {
        // The first text ends inside the token's string, the second has a stray x after it, so the
        // parser stops at two different places near the token.
        SCOPED_TRACE(plain);
        AnswerWith(Answer(0, "success", plain));
        // The first call is made directly, so that the error's own text can be checked; LoginAsync
        // below handles the same failure itself and returns false.
        const std::string error =
            FailureOf(ServerManager::PostDataAsync<Star::Server::LoginResponse>("/api/user/login", std::nullopt, false));
        EXPECT_NE(error.find("The answer cannot be read"), std::string::npos) << error;
        EXPECT_EQ(error.find("secret-token"), std::string::npos) << error;
        EXPECT_FALSE(Run(ServerManager::LoginAsync())); // five attempts, each failure logged
    }
    EXPECT_TRUE(log.ContainsFragment(Engine::LogType::Error, "=======The answer cannot be read"));
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find("secret-token"), std::string::npos) << entry.message;
    // The toasts are checked like the log, because a failed login may also put its message on the
    // screen.
    for (const auto& toast : toasts) EXPECT_EQ(toast.find("secret-token"), std::string::npos) << toast;
}

TEST_F(PipelineTest, UnreadableAnswersFailTheCallWithTheReason) {
    // The rows fail at successive stages: reading the body, finding an object in it, decoding the
    // data, decrypting it, and reading the record inside. `error` is a fragment of the expected
    // message.
    const struct {
        const char* name;
        std::string body;
        const char* error;
    } cases[] = {
        {"a body that is not JSON", "<html>busy</html>", "The answer cannot be read"},
        {"a body that is no object", "[1]", "The answer cannot be read"},
        {"data that is not Base64", R"({"code":0,"message":"","data":"%%%"})", "not URL-safe Base64"},
        {"data that is no AES message", R"({"code":0,"message":"","data":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"})",
         "does not decrypt"},
        {"data that decrypts to no JSON", Answer(0, "", "cash=1"), "The answer cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerWith(c.body);
        const std::string error = FailureOf(ServerManager::PostDataAsync<Sample>("/api/x", std::nullopt, false));
        // Looks for a fragment, so the message may add details around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A body that is not JSON has no data member to shorten, and it is logged as it came.
    EXPECT_TRUE(log.Contains("str = <html>busy</html>"));
}

// A body that is not UTF-8 text cannot be read: it counts as an empty answer, with a warning.
TEST_F(PipelineTest, ABodyThatIsNoTextCountsAsEmptyWithAWarning) {
    // The bytes FF and FE occur nowhere in valid UTF-8. The code 7 is there to show that the whole
    // body is dropped: the typed call below reports code 0.
    AnswerWith("{\"code\":7,\"message\":\"\xFF\xFE\"}");
    EXPECT_EQ(Run(ServerManager::PostDataAsync("/api/x", std::nullopt, false)), "");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "result is empty"));
    const ServerResponse<Sample> response = Run(ServerManager::PostDataAsync<Sample>("/api/x", std::nullopt, false));
    EXPECT_EQ(response.code, 0);
    EXPECT_FALSE(response.data.has_value());
    // Text in any script reads as it is.
    log.Clear();
    AnswerWith(Answer(3, "红包已领取", ""));
    EXPECT_EQ(Run(ServerManager::PostDataAsync<Sample>("/api/x", std::nullopt, false)).message, "红包已领取");
    // Depends on the log having been cleared above; otherwise the warning from the first half
    // would still be found.
    EXPECT_FALSE(log.Contains(Engine::LogType::Warning, "result is empty"));
}

TEST_F(PipelineTest, AnHttpErrorStatusFailsWithTheUrlAndIsReportedToTheNativeSdk) {
    // The report needs a living native SDK object, so it is created before the call and lasts
    // until the end of the test.
    Vesko::VeskoSDK sdk;
    AnswerWith(Answer(10500, "internal error", ""), 500);
    const std::string url = server.Url("/prod/api/rank/today");
    // The body is a well-formed answer with a result code, but the HTTP status decides: the call
    // fails with the URL and the code 10500 does not reach the caller.
    EXPECT_EQ(FailureOf(ServerManager::PostDataAsync("/api/rank/today", std::nullopt, true)), "Request fail url =" + url);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "500"));
    // The report joins the URL, the status line and the numeric status.
    EXPECT_TRUE(log.Contains("AddApiError : " + url + " : HTTP/1.1 500 Internal Server Error code : 500"));
}

TEST_F(PipelineTest, ARefusedConnectionFailsWithTheTransportError) {
    // Points the settings at a port where nothing listens, in place of the fixture's server.
    WriteSettings("http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/prod");
    const std::string error = FailureOf(ServerManager::PostDataAsync("/api/rank/today", std::nullopt, true));
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(error.find("onnect"), std::string::npos) << error;
    // That wording belongs to answers with an HTTP error status; here no answer came, so the
    // transport's own error is passed on.
    EXPECT_EQ(error.find("Request fail"), std::string::npos);
    // Without a native SDK object the report itself fails, which is logged.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "AddApiError failed: the native SDK object does not exist"));
}

TEST_F(PipelineTest, APostThatGetsNoAnswerTimesOutAfterThreeSeconds) {
    server.Route("POST", "/prod/*", [](const LocalHttpServer::Request&) {
        Response response;
        // The connection is accepted and the request read, so it is the wait for an answer that
        // runs out, not the connecting.
        response.neverAnswer = true;
        return response;
    });
    bool responded = false;
    ServerManager::onResponse() = [&](bool) { responded = true; };
    // Network time-outs run on the monotonic clock, not on the fake one.
    auto seconds = [start = std::chrono::steady_clock::now()] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto task = ServerManager::PostDataAsync("/api/rank/today", std::nullopt, true);
    PumpOptions options;
    options.frameSeconds = 0.1;
    // Stops just short of three seconds to show that the call has not given up early; the
    // FailureOf below then pumps the same task to its end.
    PumpUntil(rt, [&] { return seconds() >= 2.85; }, options);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(FailureOf(std::move(task), options), "Request timeout");
    // The response hook runs for a time-out too, so whatever the request hook started can be ended
    // there.
    EXPECT_TRUE(responded);
    EXPECT_GE(seconds(), 3.0);
    EXPECT_LT(seconds(), 7.0) << "the client's own deadline ends it, not curl's later limit";
}

TEST_F(PipelineTest, TheGetPathReadsBodiesAndFailsWithTheUrl) {
    server.Route("GET", "/config", [](const LocalHttpServer::Request&) { return Body(R"({"cash":4,"name":"get"})"); });
    // The body is read straight into the record: a GET answer has no code, message or encrypted
    // data around it.
    const Sample sample = Run(ServerManager::GetDataAsync<Sample>(server.Url("/config"), false));
    EXPECT_EQ(sample.cash, 4);
    EXPECT_EQ(sample.name, "get");
    // No route is set for this path, so the server answers 404, and the call fails with the URL as
    // a POST does.
    EXPECT_EQ(FailureOf(ServerManager::GetDataAsync(server.Url("/missing"), false)), "Request fail url =" + server.Url("/missing"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "HTTP/1.1 404 Not Found"));
}

} // namespace
} // namespace StarTest
