// Cash grants: the ledger, the caps, and the abnormal-rate mark.
#include <gtest/gtest.h>

#include "backend/Sqlite.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::Code;

int CodeOf(Code code) { return static_cast<int>(code); }

// One row as the ledger table stores it, with the balance after the change; the defaulted
// comparison lets a test compare whole ledgers.
struct LedgerRow {
    std::int64_t delta;
    std::string reason;
    std::int64_t balance;
    bool operator==(const LedgerRow&) const = default;
};

// Reads through a connection of its own, so it sees what the service has committed. Ordering by id
// gives the rows in the order they were inserted.
std::vector<LedgerRow> LedgerOf(const BackendFixture& backend, std::int64_t uid) {
    const auto db = backend.OpenDatabase();
    Star::Backend::Db::Statement rows(*db, "SELECT delta, reason, balance FROM ledger WHERE uid = ? ORDER BY id");
    rows.BindAll(uid);
    std::vector<LedgerRow> result;
    while (rows.Step()) result.push_back({rows.Int(0), rows.Text(1), rows.Int(2)});
    return result;
}

TEST(BackendCash, GrantsAreLedgeredAndAnswerTheNewBalance) {
    BackendFixture backend;
    std::int64_t uid = 0;
    auto client = backend.Player("device-cash", &uid);
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 30}}).data, (Json{{"cash", 30}}));
    backend.clock.Advance(1);
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 100}}).data, (Json{{"cash", 130}}));
    EXPECT_EQ(LedgerOf(backend, uid), (std::vector<LedgerRow>{{30, "add_cash", 30}, {100, "add_cash", 130}}));
}

TEST(BackendCash, RefusesAmountsTheGameCannotPay) {
    BackendFixture backend;  // caps: 100 fen a grant, 250 fen a day
    std::int64_t uid = 0;
    auto client = backend.Player("device-caps", &uid);
    const struct {
        // A null amount stands for leaving the field out. 4294967326 is 2^32 + 30 and would turn
        // into an acceptable 30 if cut to 32 bits; 101 is one fen over the cap per grant.
        Json amount;
        Code code;
    } cases[] = {{0, Code::BadRequest},      {-5, Code::BadRequest},  {"30", Code::BadRequest},
                 {1.5, Code::BadRequest},    {nullptr, Code::BadRequest}, {4294967326LL, Code::BadRequest},
                 {101, Code::AddCashOverRequestCap}};
    for (const auto& c : cases) {
        Json fields = Json::object();
        if (!c.amount.is_null()) fields["add_cash"] = c.amount;
        EXPECT_EQ(client->Post("/prod/api/user/add_cash", fields).code, CodeOf(c.code)) << c.amount.dump();
        backend.clock.Advance(1);
    }
    EXPECT_TRUE(LedgerOf(backend, uid).empty());

    // The three grants add up to exactly 250, which is still allowed; one more fen is not. The
    // seven refused requests came within the same minute, so refusals must not count towards the
    // limit of five grants.
    for (int amount : {100, 100, 50}) {
        ASSERT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", amount}}).code, 0);
        backend.clock.Advance(1);
    }
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 1}}).code, CodeOf(Code::AddCashOverDailyCap));
    backend.clock.Advance(24 * 3600);  // a new UTC day, a new cap
    // The new day resets the cap but not the balance: 250 + 1 = 251.
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 1}}).data, (Json{{"cash", 251}}));
}

TEST(BackendCash, GrantsFasterThanTheGamePaysMarkTheAccountAbnormal) {
    BackendFixture backend;  // at most 5 grants a minute
    auto client = backend.Player("device-fast");
    // Binding WeChat first keeps a missing binding from being the reason a withdrawal fails.
    backend.BindWeChat(*client, "fast");
    // The grants fall at 0, 10, 20, 30 and 40 seconds, which puts the next one at 50.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code, 0);
        backend.clock.Advance(10);
    }
    // The sixth within 60 seconds of the first.
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code, CodeOf(Code::AddCashTooFrequent));
    EXPECT_EQ(client->Post("/prod/api/withdraw", {{"android_id", "device-fast"}, {"sku_id", 1}}).code,
              CodeOf(Code::AbnormalBehaviour));
    backend.clock.Advance(60);  // the mark stays after the burst
    // At 110 seconds the last accepted grant is 70 seconds old, so grants work again while the
    // withdrawal below stays refused.
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code, 0);
    EXPECT_EQ(client->Post("/prod/api/withdraw", {{"android_id", "device-fast"}, {"sku_id", 1}}).code,
              CodeOf(Code::AbnormalBehaviour));
}

// Five grants a minute is exactly the limit. At 60 seconds the grants at 12, 24, 36 and 48 still
// count, but the one at 0 must have dropped out, or this would be the sixth. The total of 200 fen
// also stays below the daily cap of 250.
TEST(BackendCash, PaceOfOneGrantEveryTwelveSecondsIsNeverAbnormal) {
    BackendFixture backend;
    auto client = backend.Player("device-pace");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code, 0) << i;
        backend.clock.Advance(12);
    }
}

} // namespace
} // namespace StarTest
