// Binding to WeChat with the development codes of the SDK simulator.
#include <gtest/gtest.h>

#include "backend/WeChat.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

int CodeOf(Code code) { return static_cast<int>(code); }

// Returns the whole answer, so callers can check a refusal code as well as the names sent back on
// success.
Answer Bind(BackendClient& client, const std::string& code) {
    return client.Post("/prod/api/user/wechat/bind", {{"auth_code", code}});
}

TEST(BackendWeChat, SignAnswersAnAuthorisationRequest) {
    BackendFixture backend;
    auto client = backend.Player("device-sign");
    const Answer first = client->Post("/prod/api/user/wechat/sign");
    ASSERT_EQ(first.code, 0) << first.raw;
    // The sign field is a string that itself holds JSON, so it needs a second parse before its
    // fields can be compared.
    const Json request = Json::parse(first.data.at("sign").get<std::string>());
    EXPECT_EQ(request.at("appid"), backend.config.wechatAppId);
    EXPECT_EQ(request.at("scope"), "snsapi_userinfo");
    EXPECT_NE(client->Post("/prod/api/user/wechat/sign").data.at("sign"), first.data.at("sign"));  // a fresh state
}

TEST(BackendWeChat, DevelopmentCodesNameTheOpenId) {
    // A null openId marks a code that must be refused: nothing after the prefix, a space,
    // non-ASCII letters, a missing prefix or one in the wrong case.
    const struct {
        const char* code;
        const char* openId;
    } cases[] = {{"devwx-alice", "alice"}, {"devwx-A_b-9", "A_b-9"}, {"devwx-", nullptr},   {"devwx-a b", nullptr},
                 {"wx-alice", nullptr},    {"DEVWX-alice", nullptr}, {"devwx-名字", nullptr}};
    for (const auto& c : cases) {
        const auto openId = Star::Backend::WeChat::DevelopmentOpenId(c.code);
        // The null check comes first because building a std::string from a null pointer is
        // undefined.
        EXPECT_EQ(openId, c.openId ? std::optional<std::string>(c.openId) : std::nullopt) << c.code;
    }
    // The part after the prefix may have up to 64 characters; these two lines test both sides of
    // that limit.
    EXPECT_TRUE(Star::Backend::WeChat::DevelopmentOpenId("devwx-" + std::string(64, 'x')).has_value());
    EXPECT_FALSE(Star::Backend::WeChat::DevelopmentOpenId("devwx-" + std::string(65, 'x')).has_value());
}

TEST(BackendWeChat, BindSetsTheAccountTypeAndNames) {
    BackendFixture backend;
    auto client = backend.Player("device-bind");
    const Answer bind = Bind(*client, "devwx-alice");
    ASSERT_EQ(bind.code, 0) << bind.raw;
    // Comparing the whole object also fails on an extra field. The nickname is a fixed text
    // followed by the open id.
    EXPECT_EQ(bind.data, (Json{{"nick_name", "微信用户alice"}, {"avatar", ""}}));
    const Json user = client->Post("/prod/api/info", {{"android_id", "device-bind"}}).data.at("user_info");
    EXPECT_EQ(user.at("account_type"), 2);
    EXPECT_EQ(user.at("nick_name"), "微信用户alice");
    // Moves the clock so that the repeated bind is sent at a later time than the first.
    backend.clock.Advance(1);
    EXPECT_EQ(Bind(*client, "devwx-alice").code, 0);  // binding again to the same identity is fine
}

TEST(BackendWeChat, RefusesIdentitiesBoundElsewhereAndBadCodes) {
    BackendFixture backend;
    auto alice = backend.Player("device-alice");
    auto other = backend.Player("device-other");
    // The refusals below rest on this bind: it takes the identity "alice" and also fills this
    // account's one place for an identity.
    ASSERT_EQ(Bind(*alice, "devwx-alice").code, 0);
    EXPECT_EQ(Bind(*other, "devwx-alice").code, CodeOf(Code::WeChatAlreadyBound));
    // A refused bind must leave the account as it was, so the type is still 0 and not the 2 of a
    // bound account.
    EXPECT_EQ(other->Post("/prod/api/info", {{"android_id", "x"}}).data.at("user_info").at("account_type"), 0);
    // "bob" is free, so this refusal is about the account already having an identity, not about
    // the identity being taken.
    EXPECT_EQ(Bind(*alice, "devwx-bob").code, CodeOf(Code::AccountBoundToOtherWeChat));
    EXPECT_EQ(Bind(*other, "real-looking-code").code, CodeOf(Code::WeChatCodeRejected));
    // An empty code is a malformed request and gets a different answer from a code that is present
    // but not accepted.
    EXPECT_EQ(Bind(*other, "").code, CodeOf(Code::BadRequest));
}

TEST(BackendWeChat, OutsideDevelopmentModeNoCodeIsAccepted) {
    auto config = TestConfig("");
    // The same code binds successfully in development mode, so this switch alone accounts for the
    // refusal.
    config.dev = false;
    BackendFixture backend(config);
    auto client = backend.Player("device-prod");
    EXPECT_EQ(Bind(*client, "devwx-alice").code, CodeOf(Code::WeChatCodeRejected));
}

} // namespace
} // namespace StarTest
