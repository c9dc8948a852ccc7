// star-backend's command line: configuration file and flags, and the admin commands run against
// a live service's database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/Admin.h"
#include "backend/Cli.h"
#include "backend/Service.h"
#include "backend/Sqlite.h"
#include "backend/Withdraw.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using Star::Backend::BackendConfig;
using Star::Backend::Code;

// What one run of the command line left behind. served stays empty unless the run got as far as
// serving, which tells a refused configuration from an accepted one.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::optional<BackendConfig> served;
};

// Runs the command line inside the test process. The callback takes the place of serving: it
// records the final configuration and returns 0 at once, so no port is opened.
Outcome RunArgs(const std::vector<std::string>& args) {
    Outcome run;
    std::ostringstream out, err;
    run.status = Star::Backend::RunCommandLine(args, out, err, [&run](const BackendConfig& config) {
        run.served = config;
        return 0;
    });
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is returned. An existing file of that name is overwritten, which lets a loop reuse one name.
std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    std::ofstream(path) << text;
    return path;
}

TEST(BackendCommandLine, FlagsOverrideTheFileWhateverTheirOrder) {
    TempDir dir;
    const std::string file = WriteFile(dir, "config.json", R"({
        "bind": "127.0.0.2", "port": 1111, "dev": false, "data_dir": "from-file",
        "aes_key": "0123456789abcdefghijklmnopqrstuv", "sign_key": "file-sign-key",
        "add_cash": {"per_request_cap": 40, "daily_cap": 400},
        "withdraw": {"daily_count": 3, "options": [{"sku_id": 9, "type": 1, "amount": 50}]},
        "rank": {"rewards": [10, 5]}})");
    // --port stands before --config and the other flags after it, yet all of them win over the
    // file: 2222 replaces 1111 although the file is named later.
    const Outcome run = RunArgs({"--port", "2222", "--config", file, "--dev", "--add-cash-cap", "7", "--sign-key", "flag-sign-key"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.served);
    const BackendConfig& config = *run.served;
    EXPECT_EQ(config.bind, "127.0.0.2");
    EXPECT_EQ(config.port, 2222);
    EXPECT_TRUE(config.dev);
    EXPECT_EQ(config.dataDir, "from-file");
    EXPECT_EQ(config.signKey, "flag-sign-key");
    EXPECT_EQ(config.addCashPerRequestCap, 7);
    // Overriding one setting of the add_cash group leaves its neighbour alone: the flag changes 40
    // to 7, and the file's 400 remains.
    EXPECT_EQ(config.addCashDailyCap, 400);
    EXPECT_EQ(config.withdrawDailyCount, 3);
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(config.withdrawOptions.size(), 1u);
    EXPECT_EQ(config.withdrawOptions[0].amount, 50);
    EXPECT_EQ(config.rankRewards, (std::vector<int>{10, 5}));
    EXPECT_EQ(config.addCashGrantsPerMinute, BackendConfig{}.addCashGrantsPerMinute);  // neither file nor flag
}

TEST(BackendCommandLine, TheShippedDevelopmentConfigurationServesOnLoopback) {
    const Outcome run = RunArgs({"--config", (SourceDir() / "backend/dev-config.json").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.served->bind, "127.0.0.1");
    EXPECT_TRUE(run.served->dev);
    EXPECT_EQ(run.served->aesKey.size(), 32u);
}

TEST(BackendCommandLine, TheLoadProfileLiftsOnlyTheAddCashCapsOverTheDevelopmentConfiguration) {
    const std::string dev = (SourceDir() / "backend/dev-config.json").string();
    const Outcome plain = RunArgs({"--config", dev});
    // Two --config files are layered, the later one over the earlier, so the load profile needs to
    // name nothing but what it changes.
    const Outcome load = RunArgs({"--config", dev, "--config", (SourceDir() / "backend/load-profile.json").string()});
    ASSERT_EQ(load.status, 0) << load.err;
    BackendConfig expected = *plain.served;
    EXPECT_GE(load.served->addCashGrantsPerMinute, 1'000'000);
    EXPECT_GE(load.served->addCashDailyCap, 1'000'000'000);
    // These four settings may differ under the load profile, the connection limit among them. The
    // checks that follow cover settings that must come through from the development file
    // unchanged.
    expected.addCashPerRequestCap = load.served->addCashPerRequestCap;
    expected.addCashDailyCap = load.served->addCashDailyCap;
    expected.addCashGrantsPerMinute = load.served->addCashGrantsPerMinute;
    expected.maxConnections = load.served->maxConnections;
    EXPECT_EQ(load.served->aesKey, expected.aesKey);
    EXPECT_EQ(load.served->dev, expected.dev);
    EXPECT_EQ(load.served->dailyFansCap, expected.dailyFansCap);
    EXPECT_EQ(load.served->withdrawDailyCount, expected.withdrawDailyCount);
}

TEST(BackendCommandLine, RefusesBadConfigurationsWithAClearMessage) {
    TempDir dir;
    // Each message is a fragment to be found in the error output. The rows with a wrong type give
    // no keys, so the type error has to be reported ahead of the missing keys. 5000000000 is above
    // 2147483647, the largest 32-bit int.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"not JSON", "{ port: 1 ", "is not a JSON object"},
        {"port as text", R"({"port": "eighty"})", "\"port\" has the wrong type"},
        {"port with a fraction", R"({"port": 8686.5})", "\"port\" has the wrong type"},
        {"port far past an int", R"({"port": 1e30})", "\"port\" has the wrong type"},
        {"cap past an int", R"({"add_cash": {"daily_cap": 5000000000}})", "\"add_cash.daily_cap\" has the wrong type"},
        {"prize with a fraction", R"({"rank": {"rewards": [100, 2.5]}})", "\"rank.rewards\" has the wrong type"},
        {"switch as a number", R"({"dev": 1})", "\"dev\" has the wrong type"},
        {"options not a list", R"({"withdraw": {"options": 5}})", "\"withdraw.options\" must be a list"},
        {"short AES key", R"({"aes_key": "short", "sign_key": "s"})", "AES key must be 32 characters"},
        {"no sign key", R"({"aes_key": "0123456789abcdefghijklmnopqrstuv"})", "sign key must be set"},
        {"certificate without key", R"({"aes_key": "0123456789abcdefghijklmnopqrstuv", "sign_key": "s", "tls_cert": "c.pem"})",
         "both a certificate and a key"},
        {"duplicate option", R"({"aes_key": "0123456789abcdefghijklmnopqrstuv", "sign_key": "s",
            "withdraw": {"options": [{"sku_id": 1, "amount": 5}, {"sku_id": 1, "amount": 6}]}})", "listed twice"},
        {"clock file outside development", R"({"aes_key": "0123456789abcdefghijklmnopqrstuv", "sign_key": "s",
            "dev": false, "clock_file": "clock.txt"})", "development mode only"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunArgs({"--config", WriteFile(dir, "bad.json", c.text)});
        EXPECT_EQ(run.status, 2) << c.name;
        // A bad configuration must be turned down before serving begins, not merely reported.
        EXPECT_FALSE(run.served) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
    // Here the exact status is left open; it just has to signal failure.
    EXPECT_NE(RunArgs({"--port", "many"}).status, 0);
    EXPECT_NE(RunArgs({"--config", dir / "missing.json"}).status, 0);
}

// A development service on a fake clock reads the time from its file at every use; a file that
// holds no time leaves the clock where it last stood.
TEST(BackendClockFile, TheClockFollowsItsFileAndStandsWhenItHoldsNoTime) {
    TempDir dir;
    BackendConfig config;
    config.dev = true;
    config.clockFile = dir / "clock.txt";
    const auto clock = Star::Backend::ClockFor(config);
    // The readable times lie one day, 86400 seconds, apart. The empty text and "soon" hold no
    // time, so both expect the value read before them, and the last step shows that the clock
    // picks up again afterwards.
    const struct {
        const char* text;
        std::int64_t expected;
    } steps[] = {{"1767225600\n", 1767225600}, {"1767312000", 1767312000}, {"", 1767312000}, {"soon", 1767312000}, {"1767398400", 1767398400}};
    for (const auto& step : steps) {
        // Opening the stream truncates the file, so the empty text really leaves an empty file.
        // The stream is closed again before the clock reads it.
        std::ofstream(config.clockFile) << step.text;
        EXPECT_EQ(clock(), step.expected) << "after \"" << step.text << "\"";
    }
    std::filesystem::remove(config.clockFile);
    // A file that has vanished is treated like one without a time: the last reading stays.
    EXPECT_EQ(clock(), 1767398400);
    // The flag is accepted because the development configuration turns dev on, and the file need
    // not exist at that point.
    EXPECT_EQ(RunArgs({"--config", (SourceDir() / "backend/dev-config.json").string(), "--clock-file", config.clockFile}).served->clockFile, config.clockFile);
}

// Gives each test a running back end and a way to run admin commands on the same data, so a
// command's effect can be checked through a client while the service is live.
class BackendAdmin : public testing::Test {
protected:
    // Puts "admin" in front and the location of the data at the end, so tests pass just the
    // command and its own arguments.
    Outcome Admin(std::vector<std::string> args) {
        args.insert(args.begin(), "admin");
        args.insert(args.end(), {"--data-dir", backend.config.dataDir});
        // The data directory alone does not lead to the test's database on PostgreSQL, so its URL
        // is passed as well.
        if (!backend.config.database.empty()) args.insert(args.end(), {"--database", backend.config.database});
        return RunArgs(args);
    }
    // Shifts the test clock by whole days and keeps the first 10 characters of the displayed time.
    // At the starting time Day(0) is "2023-11-14" and Day(-1) is "2023-11-13".
    std::string Day(std::int64_t offsetDays) const {
        return Star::Backend::Withdraw::DisplayTime(backend.clock.Now() + offsetDays * 86400, 0).substr(0, 10);
    }

    BackendFixture backend;
};

TEST_F(BackendAdmin, ListsAccountsAndTheirLedgers) {
    std::int64_t uid = 0;
    auto client = backend.Player("device-admin", &uid);
    client->Post("/prod/api/user/add_cash", {{"add_cash", 50}});
    const Outcome list = Admin({"list-accounts"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The account list shows the 50 fen as 0.50, whereas the ledger below prints amounts in plain
    // fen.
    EXPECT_NE(list.out.find(std::to_string(uid) + "\tdevice-admin\t0\t游客" + std::to_string(uid) + "\t0.50\t1\t"), std::string::npos)
        << list.out;

    const Outcome ledger = Admin({"ledger", std::to_string(uid)});
    ASSERT_EQ(ledger.status, 0);
    EXPECT_NE(ledger.out.find("2023-11-14 22:13:20\t50\tadd_cash\t50"), std::string::npos) << ledger.out;
    const Outcome missing = Admin({"ledger", "999"});
    EXPECT_EQ(missing.status, 1);
    // The message for an unknown account goes to the normal output, not to the error stream.
    EXPECT_EQ(missing.out, "no account 999\n");
}

TEST_F(BackendAdmin, ListingsEscapeWhatClientsChose) {
    {
        // Stored before logins refused such device ids, or written by another tool.
        const auto db = backend.OpenDatabase();
        // Written straight into the table, because a login refuses a device id with control
        // characters. The surrounding block closes this connection before the listing runs.
        Star::Backend::Db::Statement insert(*db, "INSERT INTO accounts (device_id, nick_name, first_login, last_play_day) VALUES (?, ?, 0, 0)");
        insert.BindAll("evil\x1b[2J\n9\tforged", "\xe2\x80\xae名字").Run();
    }
    const Outcome list = Admin({"list-accounts"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The tabs around the values are real separators, while those inside a value appear as \t, so
    // a client cannot add columns. The nickname starts with the bytes e2 80 ae, the right-to-left
    // override U+202E, which is spelled out too.
    EXPECT_NE(list.out.find("\tevil\\x1b[2J\\n9\\tforged\t0\t\\u202e名字\t"), std::string::npos) << list.out;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);  // the header and one row
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
}

TEST(BackendAdminText, PrintableEscapesOnlyWhatCouldMisleadATerminal) {
    using Star::Backend::Admin::Printable;
    const struct {
        std::string text, printed;
    } cases[] = {
        {"device-42", "device-42"},
        {"游客12 ✓", "游客12 ✓"},
        {"a\\b", "a\\\\b"},
        {"tab\there\r\n", "tab\\there\\r\\n"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"c1\xc2\x9b", "c1\\u009b"},
        {"bidi\xe2\x80\xae\xe2\x81\xa6", "bidi\\u202e\\u2066"},
        {"bad\xff\xc3", "bad\\xff\\xc3"},
        {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.printed) << c.printed;
}

TEST_F(BackendAdmin, SetRankOffersThePrizeAndResetDayLiftsTheCaps) {
    std::int64_t uid = 0;
    auto client = backend.Player("device-admin", &uid);
    // The prize is entered for yesterday and is then on offer today.
    ASSERT_EQ(Admin({"set-rank", std::to_string(uid), "2", "300", "--day", Day(-1)}).status, 0);
    // "x" is not this player's device id; the answer still belongs to the account of the token.
    EXPECT_EQ(client->Post("/prod/api/info", {{"android_id", "x"}}).data.at("rank_reward"),
              (Json{{"ranking", 2}, {"reward_cash", 300}}));
    EXPECT_EQ(client->Post("/prod/api/rank/draw_reward").data, (Json{{"cash", 300}, {"reward_cash", 300}}));

    // The prize of 300 does not use up the daily cap, so the full 250 can still be granted, which
    // brings the balance to 550.
    for (int amount : {100, 100, 50}) {
        ASSERT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", amount}}).code, 0);
        backend.clock.Advance(1);
    }
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code, static_cast<int>(Code::AddCashOverDailyCap));
    const Outcome reset = Admin({"reset-day", std::to_string(uid), "--day", Day(0)});
    ASSERT_EQ(reset.status, 0) << reset.err;
    EXPECT_NE(reset.out.find("for 1 account(s)"), std::string::npos) << reset.out;
    backend.clock.Advance(1);
    // The reset frees the cap and keeps the cash: 550 + 10 = 560. It is the fourth accepted grant
    // within the minute, so the rate limit does not interfere.
    EXPECT_EQ(client->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).data, (Json{{"cash", 560}}));

    EXPECT_EQ(Admin({"reset-day"}).status, 1);  // neither an account nor --all
    EXPECT_EQ(Admin({"reset-day", "--all", "--day", "someday"}).out, "not a day: someday\n");
}

TEST_F(BackendAdmin, UnflagLetsAnAbnormalAccountWithdrawAgain) {
    std::int64_t uid = 0;
    auto client = backend.Player("device-flag", &uid);
    backend.BindWeChat(*client, "flag");
    // Six grants at one clock reading exceed the five allowed a minute. The first five add up to
    // 10 + 11 + 12 + 13 + 14 = 60 fen, and the sixth marks the account.
    for (int i = 0; i < 6; ++i) client->Post("/prod/api/user/add_cash", {{"add_cash", 10 + i}});
    EXPECT_EQ(client->Post("/prod/api/withdraw", {{"sku_id", 1}}).code, static_cast<int>(Code::AbnormalBehaviour));
    ASSERT_EQ(Admin({"unflag", std::to_string(uid)}).status, 0);
    // One second later the burst is still inside its minute, so the withdrawal succeeds because
    // the mark was lifted, not because time has passed.
    backend.clock.Advance(1);
    EXPECT_EQ(client->Post("/prod/api/withdraw", {{"sku_id", 1}}).code, 0);
}

TEST(BackendAdminDays, ParsesDaysOfTheCalendar) {
    using Star::Backend::Admin::ParseDay;
    EXPECT_EQ(ParseDay("1970-01-01", 0), 0);
    // Days are counted from 1970-01-01 as day 0, so this one is 1699920000 / 86400 = 19675.
    EXPECT_EQ(ParseDay("2023-11-14", 0), kTestDayStart / 86400);
    EXPECT_EQ(ParseDay("2024-03-01", 0), ParseDay("2024-02-28", 0).value() + 2);  // a leap year
    // The second argument is the current time, which the words need: late in the evening of day
    // 19675, "today" is still 19675 and "yesterday" 19674.
    EXPECT_EQ(ParseDay("today", kTestEpoch), kTestDayStart / 86400);
    EXPECT_EQ(ParseDay("yesterday", kTestEpoch), kTestDayStart / 86400 - 1);
    // Besides impossible months and days, text after a complete date and a different order of the
    // parts are refused instead of being read in part.
    for (const char* bad : {"", "2023-13-01", "2023-11-00", "2023-11-14x", "14.11.2023", "tomorrow"}) {
        EXPECT_FALSE(ParseDay(bad, 0).has_value()) << bad;
    }
}

} // namespace
} // namespace StarTest
