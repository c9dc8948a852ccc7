// The envelope's checks as a client meets them over HTTP: signature, time window, replay, token,
// malformed bodies, unknown paths.
#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/Log.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

constexpr std::int64_t kUnsyncedStamp = -2147483648LL;  // the game's first time request

int CodeOf(Code code) { return static_cast<int>(code); }

TEST(BackendProtocol, TimeRequestNeedsNoTokenAndIgnoresTheClientsClock) {
    BackendFixture backend;
    auto client = backend.NewClient();
    for (int attempt = 0; attempt < 2; ++attempt) {  // the game sends this same body at every sync
        // The stamp is far outside the window that other paths enforce, and the client has no
        // token. A client whose clock is wrong needs this answer before it can make a stamp that
        // is accepted.
        const Answer answer = client->Post("/prod/api/current_time", Json::object(), kUnsyncedStamp);
        ASSERT_EQ(answer.code, 0) << answer.raw;
        EXPECT_EQ(answer.data, (Json{{"current_time", kTestEpoch}}));
    }
    backend.clock.Advance(90);
    // The time comes from the service's clock, so it follows the 90 seconds and not the client's
    // stamp.
    EXPECT_EQ(client->Post("/prod/api/current_time").data.at("current_time"), kTestEpoch + 90);
}

TEST(BackendProtocol, EveryPathButTimeAndLoginNeedsAValidToken) {
    BackendFixture backend;
    auto anonymous = backend.NewClient();
    auto forged = backend.NewClient();
    // The anonymous client sends no token and this one an unknown one. Both have to get the same
    // answer.
    forged->SetToken("not-a-token-the-service-issued");
    const char* paths[] = {"/prod/api/info",          "/prod/api/user/wechat/sign", "/prod/api/user/wechat/bind",
                           "/prod/api/user/add_cash", "/prod/api/user/data/push",   "/prod/api/rank/today",
                           "/prod/api/rank/draw_reward", "/prod/api/withdraw/list",  "/prod/api/withdraw",
                           "/prod/api/withdraw/records"};
    for (const char* path : paths) {
        for (auto* client : {anonymous.get(), forged.get()}) {
            const Answer answer = client->Post(path);
            // A refusal is still HTTP 200. The client learns of it from the code, and data is
            // null.
            EXPECT_EQ(answer.status, 200) << path;
            EXPECT_EQ(answer.code, CodeOf(Code::TokenInvalid)) << path;
            EXPECT_TRUE(answer.data.is_null()) << path;
        }
    }
}

TEST(BackendProtocol, RefusesABadSignature) {
    BackendFixture backend;
    auto client = backend.Player("device-sig");
    Json envelope = Json::parse(Star::Backend::EncodeEnvelope(client->InnerText({{"add_cash", 10}}), backend.clock.Now(),
                                                              {backend.config.aesKey, backend.config.signKey}));
    // Only the sign is replaced, while t and params stay valid, so nothing but the signature can
    // cause the refusal.
    envelope["sign"] = std::string(32, '0');
    EXPECT_EQ(client->PostRaw("/prod/api/user/add_cash", envelope.dump()).code, CodeOf(Code::BadSignature));

    // Signed with another key: the service cannot tell it from a forgery.
    const std::string otherKey = Star::Backend::EncodeEnvelope(client->InnerText({{"add_cash", 10}}), backend.clock.Now(),
                                                               {backend.config.aesKey, "another-sign-key"});
    // The AES key is the right one here, so params can be decrypted. Knowing that key alone must
    // not be enough to have a request accepted.
    EXPECT_EQ(client->PostRaw("/prod/api/user/add_cash", otherKey).code, CodeOf(Code::BadSignature));
    // The player's token still works after the two refusals.
    EXPECT_EQ(client->Post("/prod/api/withdraw/list").code, 0);
}

TEST(BackendProtocol, RefusesAStampOutsideFiveMinutes) {
    BackendFixture backend;
    auto client = backend.Player("device-window");
    const std::int64_t now = backend.clock.Now();
    // Both ends of the window are inclusive: 300 seconds either way pass and 301 do not. The
    // extremes of int64 are there for the arithmetic, since now minus the smallest value, or the
    // largest plus 300, does not fit the type.
    const struct {
        std::int64_t t;
        bool accepted;
    } cases[] = {{now - 300, true},       {now + 300, true},
                 {now - 301, false},      {now + 301, false},
                 {kUnsyncedStamp, false}, {std::numeric_limits<std::int64_t>::min(), false},
                 {std::numeric_limits<std::int64_t>::max(), false}};
    for (const auto& c : cases) {
        const Answer answer = client->Post("/prod/api/rank/today", Json::object(), c.t);
        EXPECT_EQ(answer.code, c.accepted ? 0 : CodeOf(Code::StaleTimestamp)) << "t = " << c.t << ", now = " << now;
    }
}

TEST(BackendProtocol, AResentBodyGetsItsFirstAnswerAndPaysNothing) {
    BackendFixture backend;
    auto client = backend.Player("device-replay");
    // Encoded once and posted three times below. The service recognises a resend by the envelope,
    // so encoding again would not test this.
    const std::string body = Star::Backend::EncodeEnvelope(client->InnerText({{"add_cash", 20}}), backend.clock.Now(),
                                                           {backend.config.aesKey, backend.config.signKey});
    const Answer first = client->PostRaw("/prod/api/user/add_cash", body);
    ASSERT_EQ(first.code, 0) << first.raw;
    EXPECT_EQ(first.data.at("cash"), 20);

    backend.clock.Advance(200);  // still inside the window: a retry after a lost answer
    const Answer replay = client->PostRaw("/prod/api/user/add_cash", body);
    EXPECT_EQ(replay.code, 0) << replay.raw;
    // The whole answer is repeated, including the balance as it was then.
    EXPECT_EQ(replay.data, first.data);

    // Post builds a new envelope, so this is a second grant: 20 + 20 = 40. Had the resend paid,
    // the balance would be 60.
    const Answer fresh = client->Post("/prod/api/user/add_cash", {{"add_cash", 20}});
    ASSERT_EQ(fresh.code, 0) << fresh.raw;
    EXPECT_EQ(fresh.data.at("cash"), 40);  // the replay paid nothing

    backend.clock.Advance(400);  // past the window the same body is stale, never new again
    // The body is now 600 seconds old and the window is 300, so the time check refuses it. A
    // record of a used envelope is therefore needed only while its stamp can still be accepted.
    EXPECT_EQ(client->PostRaw("/prod/api/user/add_cash", body).code, CodeOf(Code::StaleTimestamp));
}

TEST(BackendProtocol, AResentEnvelopeOfALoginOrPostedToAnotherPathIsRefused) {
    BackendFixture backend;
    auto client = backend.Player("device-elsewhere");
    const Star::Backend::ProtocolKeys keys{backend.config.aesKey, backend.config.signKey};
    const std::string grant = Star::Backend::EncodeEnvelope(client->InnerText({{"add_cash", 20}}), backend.clock.Now(), keys);
    ASSERT_EQ(client->PostRaw("/prod/api/user/add_cash", grant).code, 0);
    // A used envelope stays used on every path tried here, but its stored answer belongs to the
    // path that gave it. The withdrawal is refused and does not receive the answer of add_cash.
    EXPECT_EQ(client->PostRaw("/prod/api/withdraw", grant).code, CodeOf(Code::Replayed));

    // A login's answer holds a token, which is never kept: its envelope counts once.
    auto fresh = backend.NewClient();
    const std::string login = Star::Backend::EncodeEnvelope(fresh->InnerText({{"device_id", "device-login"}}), backend.clock.Now(), keys);
    // The first use succeeds, so the refusal that follows is due to the resend and not to the
    // login itself.
    EXPECT_EQ(fresh->PostRaw("/prod/api/user/login", login).code, 0);
    EXPECT_EQ(fresh->PostRaw("/prod/api/user/login", login).code, CodeOf(Code::Replayed));
}

TEST(BackendProtocol, TheSameRequestEncryptedTwiceInOneSecondCountsTwice) {
    BackendFixture backend;
    auto client = backend.Player("device-twice");
    // Built once, so the two requests differ only in what EncodeEnvelope adds.
    const std::string inner = client->InnerText({{"add_cash", 20}});
    const Star::Backend::ProtocolKeys keys{backend.config.aesKey, backend.config.signKey};
    // Two equal rewards claimed within a second: same inner text, same t, fresh IVs.
    const Answer first = client->PostRaw("/prod/api/user/add_cash", Star::Backend::EncodeEnvelope(inner, backend.clock.Now(), keys));
    // The fresh IV makes the encrypted text different. A replay check keyed on the inner text and
    // t would take this for a resend and swallow the player's second reward.
    const Answer second = client->PostRaw("/prod/api/user/add_cash", Star::Backend::EncodeEnvelope(inner, backend.clock.Now(), keys));
    ASSERT_EQ(first.code, 0) << first.raw;
    ASSERT_EQ(second.code, 0) << second.raw;
    EXPECT_EQ(second.data.at("cash"), 40);
}

TEST(BackendProtocol, ARepeatedReadIsAnsweredAgain) {
    BackendFixture backend;
    auto client = backend.Player("device-reads");
    // Reading twice changes nothing, so a resent envelope of a read gets its answer again.
    for (const char* path : {"/prod/api/withdraw/list", "/prod/api/rank/today", "/prod/api/withdraw/records",
                             "/prod/api/user/wechat/sign", "/prod/api/info"}) {
        // Encoded anew for each path, so that the second post is a resend to the same path and not
        // an envelope used elsewhere.
        const std::string body = Star::Backend::EncodeEnvelope(client->InnerText({}), backend.clock.Now(),
                                                               {backend.config.aesKey, backend.config.signKey});
        EXPECT_EQ(client->PostRaw(path, body).code, 0) << path;
        // The same bytes again: a read gets code 0 where a login would get Replayed.
        EXPECT_EQ(client->PostRaw(path, body).code, 0) << path;
    }
}

TEST(BackendProtocol, MalformedBodiesGetACodeAndTheServiceCarriesOn) {
    BackendFixture backend;
    auto client = backend.Player("device-malformed");
    // Not sent as it stands until the end of the test, so its first use is the last check.
    const std::string valid = Star::Backend::EncodeEnvelope(client->InnerText({}), backend.clock.Now(),
                                                            {backend.config.aesKey, backend.config.signKey});
    // The sign is left as it was, yet the expected code is MalformedParams: params that cannot be
    // decoded or decrypted are reported ahead of a signature mismatch.
    Json badBase64 = Json::parse(valid);
    badBase64["params"] = "%%%";
    Json badAes = Json::parse(valid);
    badAes["params"] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";  // IV + one block of zeros: bad padding
    // The binary case gives its length of 4 explicitly. Its first byte is zero, and without the
    // length the string would end there and repeat the empty case.
    const struct {
        const char* name;
        std::string body;
        Code code;
    } cases[] = {
        {"empty", "", Code::MalformedEnvelope},
        {"truncated JSON", valid.substr(0, valid.size() / 2), Code::MalformedEnvelope},
        {"binary", std::string("\x00\xff\xfe{", 4), Code::MalformedEnvelope},
        {"bad Base64", badBase64.dump(), Code::MalformedParams},
        {"bad AES", badAes.dump(), Code::MalformedParams},
    };
    for (const auto& c : cases) {
        const Answer answer = client->PostRaw("/prod/api/withdraw/list", c.body);
        // Even a body that is not JSON is answered with HTTP 200 and a code.
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_EQ(answer.code, CodeOf(c.code)) << c.name;
    }
    // The intact envelope is still accepted, so neither the damaged copies nor the truncated one
    // used it up.
    EXPECT_EQ(client->PostRaw("/prod/api/withdraw/list", valid).code, 0);
}

TEST(BackendProtocol, UnknownPathsMethodsAndOversizedBodies) {
    BackendFixture backend;
    auto client = backend.NewClient();
    const Answer unknown = client->Post("/prod/api/nothing");
    EXPECT_EQ(unknown.status, 404);
    // The client has no token, yet the answer is UnknownPath and not TokenInvalid, so the path is
    // looked up before the token is checked.
    EXPECT_EQ(unknown.code, CodeOf(Code::UnknownPath));
    EXPECT_EQ(client->Post("/api/user/login", {{"device_id", "x"}}).status, 404);  // outside the stage

    const Answer get = client->PostRaw("/prod/api/current_time", "", "GET");
    // The path exists but not for GET. The method is refused before the empty body could count as
    // a malformed envelope.
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.code, CodeOf(Code::MethodNotAllowed));

    // 102400 bytes are refused by size with a status of their own, where a short body of the same
    // kind would get 200 and a code.
    EXPECT_EQ(client->PostRaw("/prod/api/user/login", std::string(100 * 1024, 'x')).status, 413);
    // The health check lies outside the stage, takes no envelope and answers in plain text and not
    // in JSON.
    const Answer health = backend.NewClient()->PostRaw("/health", "", "GET");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.raw, "ok");
}

TEST(BackendProtocol, ServesThePolicyPagesUnderTheStage) {
    BackendFixture backend;
    struct Case {
        const char* path;
        const char* method;
        long status;
        const char* title;
    };
    // The query string plays no part in finding the page, and a POST to a page is a 404 and not a
    // 405. A null title means that only the status is checked.
    const Case cases[] = {
        {"/prod/static/user-agreement.html", "GET", 200, "<title>用户协议</title>"},
        {"/prod/static/privacy-policy.html?from=game", "GET", 200, "<title>隐私政策</title>"},
        {"/prod/static/other.html", "GET", 404, nullptr},
        {"/prod/static/user-agreement.html", "POST", 404, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new client without a token for each case: the pages have to open before any login.
        const Answer answer = backend.NewClient()->PostRaw(c.path, "", c.method);
        EXPECT_EQ(answer.status, c.status);
        if (c.title) {
            EXPECT_NE(answer.raw.find(c.title), std::string::npos) << answer.raw;
        }
    }
}

TEST(BackendProtocol, KeysAndTokensNeverReachTheLog) {
    // Capturing starts before the fixture is built, so messages written while the service starts
    // are searched as well.
    Engine::LogCapture log(true);
    BackendFixture backend;
    auto client = backend.Player("device-log");
    client->Post("/prod/api/user/add_cash", {{"add_cash", 10}});
    // A refused request is included because error paths are where a body or key is most easily
    // written to the log.
    client->PostRaw("/prod/api/user/add_cash", "{\"t\": 1, \"sign\": \"x\", \"params\": \"AAAA\"}");
    backend.NewClient()->Post("/prod/api/info");
    // Without this check an empty log would pass, as the loop below would have nothing to look at.
    ASSERT_GT(log.Entries().size(), 3u);
    for (const auto& entry : log.Entries()) {
        for (const std::string& secret : {client->Token(), backend.config.aesKey, backend.config.signKey}) {
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
        }
    }
}

} // namespace
} // namespace StarTest
