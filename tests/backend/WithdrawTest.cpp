// Withdrawals: the options, each refusal code, the records, and concurrent spending.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "backend/Sqlite.h"
#include "backend/Withdraw.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

int CodeOf(Code code) { return static_cast<int>(code); }

// A tap on the withdraw button; taps are a second apart, so the records show distinct times.
Answer Withdraw(BackendFixture& backend, BackendClient& client, int skuId) {
    // The request goes out before the clock moves, so a record carries the time from before the
    // tap's own second is added. Refused taps move the clock too.
    Answer answer = client.Post("/prod/api/withdraw", {{"android_id", "device"}, {"sku_id", skuId}});
    backend.clock.Advance(1);
    return answer;
}

// Keeps the order of the items, so comparing the result checks the order of the options as well as
// which ones are offered.
std::vector<int> SkusOf(const Json& items) {
    std::vector<int> skus;
    for (const auto& item : items) skus.push_back(item.at("sku_id"));
    return skus;
}

TEST(BackendWithdraw, ListsTheConfiguredOptionsWithTheirTexts) {
    BackendFixture backend;
    auto client = backend.Player("device-list");
    const Json items = client->Post("/prod/api/withdraw/list").data.at("items");
    // The whole array is compared, so order and field names count too. Amounts are in fen and
    // texts in yuan: 500 becomes "5".
    EXPECT_EQ(items, (Json::parse(R"([
        {"sku_id": 1, "type": 1, "amount": 30, "amount_text": "0.30"},
        {"sku_id": 2, "type": 0, "amount": 500, "amount_text": "5"},
        {"sku_id": 3, "type": 0, "amount": 1000, "amount_text": "10"}])")));
}

TEST(BackendWithdraw, YuanTextsAndDisplayTimes) {
    // Whole yuan are shown without decimals, anything else with exactly two: 100 gives "1", 150
    // gives "1.50" and 5 gives "0.05".
    const struct {
        std::int64_t fen;
        const char* text;
    } cases[] = {{30, "0.30"}, {5, "0.05"}, {100, "1"}, {150, "1.50"}, {12345, "123.45"}, {5000, "50"}};
    for (const auto& c : cases) EXPECT_EQ(Star::Backend::Withdraw::YuanText(c.fen), c.text);
    // The second argument is the offset from UTC in minutes. 480 is eight hours, which takes
    // 22:13:20 over midnight to 06:13:20 on the next day.
    EXPECT_EQ(Star::Backend::Withdraw::DisplayTime(kTestEpoch, 480), "2023-11-15 06:13:20");
    EXPECT_EQ(Star::Backend::Withdraw::DisplayTime(kTestEpoch, 0), "2023-11-14 22:13:20");
}

TEST(BackendWithdraw, EachRuleAnswersItsCode) {
    BackendFixture backend;  // two withdrawals a day
    std::int64_t uid = 0;
    auto client = backend.Player("device-rules", &uid);
    // The steps below depend on this sum: 1200 - 30 = 1170, then 1170 - 1000 = 170, and a later
    // gift of 330 makes exactly 500.
    backend.GiveCash(uid, 1200);

    // The player is not bound yet, so this answer also shows that the option is checked before the
    // binding.
    EXPECT_EQ(Withdraw(backend, *client, 99).code, CodeOf(Code::UnknownWithdrawOption));
    // A sku_id sent as text counts as an unknown option, even though option 2 exists. This direct
    // post doesn't move the clock.
    EXPECT_EQ(client->Post("/prod/api/withdraw", {{"sku_id", "2"}}).code, CodeOf(Code::UnknownWithdrawOption));
    EXPECT_EQ(Withdraw(backend, *client, 2).code, CodeOf(Code::NotBoundToWeChat));
    backend.BindWeChat(*client, "rules");

    const Answer newPlayer = Withdraw(backend, *client, 1);
    ASSERT_EQ(newPlayer.code, 0) << newPlayer.raw;
    EXPECT_EQ(newPlayer.data.at("cash"), 1170);
    EXPECT_EQ(SkusOf(newPlayer.data.at("items")), (std::vector<int>{2, 3}));  // the new-player option is gone
    EXPECT_EQ(SkusOf(client->Post("/prod/api/withdraw/list").data.at("items")), (std::vector<int>{2, 3}));
    // Only one of the day's two withdrawals is used here, so the daily limit can't be the cause.
    // This refusal doesn't use up the second one, which the next step needs.
    EXPECT_EQ(Withdraw(backend, *client, 1).code, CodeOf(Code::NewPlayerOptionUsed));

    const Answer big = Withdraw(backend, *client, 3);
    ASSERT_EQ(big.code, 0) << big.raw;
    EXPECT_EQ(big.data.at("cash"), 170);
    // Both the limit and the balance would refuse this, as 170 is less than 500. The answer shows
    // that the limit is checked first.
    EXPECT_EQ(Withdraw(backend, *client, 2).code, CodeOf(Code::WithdrawDailyLimit));

    backend.clock.Advance(24 * 3600);
    // A day later the limit no longer applies, so the same request now fails on the balance.
    EXPECT_EQ(Withdraw(backend, *client, 2).code, CodeOf(Code::InsufficientBalance));
    EXPECT_EQ(client->Post("/prod/api/info", {{"android_id", "x"}}).code, 0);
    backend.GiveCash(uid, 330);
    const Answer exact = Withdraw(backend, *client, 2);  // the whole balance
    ASSERT_EQ(exact.code, 0) << exact.raw;
    EXPECT_EQ(exact.data.at("cash"), 0);

    const Json records = client->Post("/prod/api/withdraw/records").data.at("items");
    // Newest first, and only paid withdrawals are listed. The taps start at 06:13:20 and move one
    // second each, so the third tap, the first one paid, shows 06:13:22.
    EXPECT_EQ(records, (Json::parse(R"([
        {"title": "微信提现", "amount_text": "5", "time": "2023-11-16 06:13:27"},
        {"title": "微信提现", "amount_text": "10", "time": "2023-11-15 06:13:24"},
        {"title": "新人红包提现", "amount_text": "0.30", "time": "2023-11-15 06:13:22"}])")));
    EXPECT_EQ(backend.Player("device-other")->Post("/prod/api/withdraw/records").data, (Json{{"items", Json::array()}}));
}

// Sixty-four withdrawals of one balance at once, each its own connection and thread: the balance
// pays exactly as many as it holds, never one more.
TEST(BackendWithdraw, ConcurrentWithdrawalsNeverSpendTheSameCashTwice) {
    auto config = TestConfig("");
    // Set far above 64, so the daily limit can't refuse a request and only the balance decides.
    config.withdrawDailyCount = 1000;
    config.dbWorkers = 8;
    BackendFixture backend(config);
    std::int64_t uid = 0;
    // 1999 fen pays for three withdrawals of 500 and leaves 499, one fen short of a fourth.
    auto owner = backend.WithdrawingPlayer("device-race", 3 * 500 + 499, &uid);
    constexpr int kRequests = 64;
    std::vector<std::unique_ptr<BackendClient>> clients;
    for (int i = 0; i < kRequests; ++i) clients.push_back(backend.NewClient());
    // All clients carry the owner's token, so every request draws on the same account.
    for (auto& client : clients) client->SetToken(owner->Token());
    const auto codes = backend.PostAtOnce(clients, "/prod/api/withdraw", {{"android_id", "device-race"}, {"sku_id", 2}});

    const auto paid = std::count(codes.begin(), codes.end(), 0);
    const auto refused = std::count(codes.begin(), codes.end(), CodeOf(Code::InsufficientBalance));
    EXPECT_EQ(paid, 3);
    // Together with the three paid ones this accounts for all 64 requests, so none ended with some
    // other error.
    EXPECT_EQ(refused, kRequests - 3);

    const auto db = backend.OpenDatabase();
    // Reads four figures that must agree: the account's cash, the number of withdrawals, the
    // balance in the last ledger row and the sum of all ledger changes. The sum is 1999 - 1500 =
    // 499, so the opening credit has to be in the ledger too.
    Star::Backend::Db::Statement check(*db,
        "SELECT a.cash, (SELECT COUNT(*) FROM withdrawals w WHERE w.uid = a.uid), "
        "(SELECT balance FROM ledger l WHERE l.uid = a.uid ORDER BY id DESC LIMIT 1), "
        "(SELECT SUM(delta) FROM ledger l WHERE l.uid = a.uid) FROM accounts a WHERE a.uid = ?");
    ASSERT_TRUE(check.BindAll(uid).Step());
    EXPECT_EQ(check.Int(0), 499);
    EXPECT_EQ(check.Int(1), 3);
    EXPECT_EQ(check.Int(2), 499);
    EXPECT_EQ(check.Int(3), 499);
}

} // namespace
} // namespace StarTest
