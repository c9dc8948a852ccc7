// Login by device, tokens, and the user record with the days played.
#include <gtest/gtest.h>

#include "backend/Sqlite.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

// Both logins run at the same clock reading, so the tokens must differ even with identical input.
// The second login for device-a revokes the token held by the first client, while the uid stays
// the same.
TEST(BackendAccounts, ALoginFindsTheDeviceAccountAndRevokesItsEarlierTokens) {
    BackendFixture backend;
    auto first = backend.NewClient();
    const std::int64_t uid = first->Login("device-a");
    auto other = backend.Player("device-b");
    auto second = backend.NewClient();  // the same login in the same second, encrypted anew
    EXPECT_EQ(second->Login("device-a"), uid);
    EXPECT_NE(first->Token(), second->Token());
    EXPECT_GE(first->Token().size(), 40u);

    // The device id alone does not decide the outcome: Post also attaches the client's own token,
    // so two clients naming the same device can get different answers.
    const auto info = [](BackendClient& client, const char* device) { return client.Post("/prod/api/info", {{"android_id", device}}); };
    EXPECT_EQ(info(*first, "device-a").code, static_cast<int>(Code::TokenInvalid));
    EXPECT_EQ(info(*second, "device-a").data.at("user_info").at("uid"), uid);
    EXPECT_EQ(info(*other, "device-b").code, 0);  // another account's token is untouched
}

TEST(BackendAccounts, TokensExpireAfterTheirLifetime) {
    // The empty data directory is a placeholder; the fixture replaces it with a path inside its
    // own temporary directory.
    auto config = TestConfig("");
    config.tokenLifetimeSeconds = 3600;
    BackendFixture backend(config);
    auto client = backend.Player("device-old");
    // The lifetime ends exactly at its length: 3599 seconds after the login the token still works,
    // and at 3600 it is refused.
    backend.clock.Advance(3599);
    EXPECT_EQ(client->Post("/prod/api/info", {{"android_id", "device-old"}}).code, 0);
    backend.clock.Advance(1);
    EXPECT_EQ(client->Post("/prod/api/info", {{"android_id", "device-old"}}).code, static_cast<int>(Code::TokenInvalid));
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 5}}).code, static_cast<int>(Code::TokenInvalid));
    // Post still attaches the expired token to this request, so a login has to succeed in spite of
    // it. Login then overwrites the stored token, which the next grant uses.
    client->Login("device-old");  // the game logs in again
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 5}}).code, 0);
}

TEST(BackendAccounts, TokensAreStoredOnlyAsHashes) {
    BackendFixture backend;
    auto client = backend.Player("device-hash");
    const auto db = backend.OpenDatabase();
    Star::Backend::Db::Statement tokens(*db, "SELECT token_hash FROM tokens");
    ASSERT_TRUE(tokens.Step());
    // 32 hash bytes are 256 bits; at 6 bits a character that takes 43 characters without padding.
    EXPECT_EQ(tokens.Text(0).size(), 43u);  // SHA-256 in URL-safe Base64
    EXPECT_EQ(tokens.Text(0).find(client->Token()), std::string::npos);
}

TEST(BackendAccounts, LoginRefusesAMissingOrUnprintableDeviceId) {
    BackendFixture backend;
    auto client = backend.NewClient();
    // Control characters would reach the admin's terminal: escape codes, forged rows.
    for (const Json& fields : {Json::object(), Json{{"device_id", ""}}, Json{{"device_id", 42}},
                               Json{{"device_id", std::string(200, 'd')}}, Json{{"device_id", "dev\x1b[2J"}},
                               Json{{"device_id", "dev\nforged\t0"}}, Json{{"device_id", "dev\x7f"}},
                               Json{{"device_id", "dev\u0085"}}}) {
        // The envelope itself is well formed for every row, so the refusal comes from the device
        // id: missing, empty, a number, 200 characters long, or holding a control character.
        const Answer answer = client->Post("/prod/api/user/login", fields);
        EXPECT_EQ(answer.code, static_cast<int>(Code::LoginRefused)) << fields.dump();
    }
}

TEST(BackendAccounts, UserRecordKeepsFirstLoginAndCountsDaysPlayed) {
    BackendFixture backend;
    auto client = backend.Player("device-days");
    const auto info = [&] { return client->Post("/prod/api/info", {{"android_id", "device-days"}}).data; };
    const Json first = info();
    EXPECT_EQ(first.at("user_info").at("first_login"), kTestEpoch);
    EXPECT_EQ(first.at("user_info").at("play_days"), 1);
    EXPECT_EQ(first.at("user_info").at("account_type"), 0);
    EXPECT_EQ(first.at("user_info").at("nick_name"), "游客" + std::to_string(first.at("user_info").at("uid").get<int>()));
    EXPECT_EQ(first.at("rank_reward"), (Json{{"ranking", 0}, {"reward_cash", 0}}));
    ASSERT_EQ(first.at("user_info").size(), 7u);

    // The test starts at 22:13:20 UTC, so one hour later it is 23:13:20 and the day has not
    // changed.
    backend.clock.Advance(3600);  // the same UTC day
    EXPECT_EQ(info().at("user_info").at("play_days"), 1);
    backend.clock.Advance(24 * 3600);
    EXPECT_EQ(info().at("user_info").at("play_days"), 2);
    // Asking twice at the same clock reading must not count the day twice.
    EXPECT_EQ(info().at("user_info").at("play_days"), 2);
    backend.clock.Advance(5 * 24 * 3600);  // days away are not days played
    client->Login("device-days");
    EXPECT_EQ(info().at("user_info").at("play_days"), 3);
    EXPECT_EQ(info().at("user_info").at("first_login"), kTestEpoch);
}

} // namespace
} // namespace StarTest
