// Login by device, tokens, and the user record with the days played.
#include <gtest/gtest.h>

#include "backend/Sqlite.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

TEST(BackendAccounts, LoginCreatesOnceAndIssuesAFreshTokenEachTime) {
    BackendFixture backend;
    auto first = backend.NewClient();
    const std::int64_t uid = first->Login("device-a");
    auto second = backend.NewClient();  // the same login in the same second, encrypted anew
    EXPECT_EQ(second->Login("device-a"), uid);
    EXPECT_NE(first->Token(), second->Token());
    EXPECT_GE(first->Token().size(), 40u);
    EXPECT_NE(backend.NewClient()->Login("device-b"), uid);

    // Both installs keep working: the game never logs in again once it holds a token.
    for (auto* client : {first.get(), second.get()}) {
        EXPECT_EQ(client->Post("/prod/api/info", {{"android_id", "device-a"}}).data.at("user_info").at("uid"), uid);
    }
}

TEST(BackendAccounts, TokensAreStoredOnlyAsHashes) {
    BackendFixture backend;
    auto client = backend.Player("device-hash");
    Star::Backend::Sqlite::Connection db(Star::Backend::DatabasePath(backend.config), 1000);
    Star::Backend::Sqlite::Statement tokens(db, "SELECT token_hash FROM tokens");
    ASSERT_TRUE(tokens.Step());
    EXPECT_EQ(tokens.Text(0).size(), 43u);  // SHA-256 in URL-safe Base64
    EXPECT_EQ(tokens.Text(0).find(client->Token()), std::string::npos);
}

TEST(BackendAccounts, LoginRefusesAMissingDeviceId) {
    BackendFixture backend;
    auto client = backend.NewClient();
    for (const Json& fields : {Json::object(), Json{{"device_id", ""}}, Json{{"device_id", 42}},
                               Json{{"device_id", std::string(200, 'd')}}}) {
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

    backend.clock.Advance(3600);  // the same UTC day
    EXPECT_EQ(info().at("user_info").at("play_days"), 1);
    backend.clock.Advance(24 * 3600);
    EXPECT_EQ(info().at("user_info").at("play_days"), 2);
    EXPECT_EQ(info().at("user_info").at("play_days"), 2);
    backend.clock.Advance(5 * 24 * 3600);  // days away are not days played
    backend.NewClient()->Login("device-days");
    EXPECT_EQ(info().at("user_info").at("play_days"), 3);
    EXPECT_EQ(info().at("user_info").at("first_login"), kTestEpoch);
}

} // namespace
} // namespace StarTest
