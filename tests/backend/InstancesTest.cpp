// Several instances of the service on one PostgreSQL database, as behind a load balancer, and
// the database restarted under them. These run when the tests have a PostgreSQL cluster.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <cstdlib>
#include <thread>
#include <vector>

#include "backend/Db.h"
#include "backend/Rank.h"
#include "backend/Schema.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

// A second instance of the service beside the fixture's, on the same database and clock.
struct SecondInstance {
    // Takes its configuration and clock from the fixture, so both instances use the same database,
    // verify with the same keys and judge time stamps by the same clock.
    explicit SecondInstance(BackendFixture& backend)
        : service(backend.config, backend.clock.AsClock()), server(service), keys{backend.config.aesKey, backend.config.signKey},
          clock(backend.clock) {}
    // The token may have been issued by the other instance. The tests log in at the fixture's
    // service and use the token here, so a token has to be valid on both.
    std::unique_ptr<BackendClient> Client(const std::string& token) const {
        auto client = std::make_unique<BackendClient>(server.Port(), keys, clock);
        client->SetToken(token);
        return client;
    }
    // Declared ahead of server, which is constructed from it. Members are built in this order and
    // destroyed in reverse, so the server goes before the service it uses.
    Service service;
    HttpServer server;
    ProtocolKeys keys;
    // A reference to the fixture's own clock, so the BackendFixture has to be declared before this
    // object and outlive it.
    const TestClock& clock;
};

class BackendInstances : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, which is why the bodies may dereference
    // TestPostgresUrl() without checking it.
    void SetUp() override {
        if (!TestPostgresUrl()) GTEST_SKIP() << "no PostgreSQL cluster (STAR_TEST_POSTGRES_FILE)";
    }
    // Raises the limits far above what these tests send, for instance 64 withdrawals or 240 grants
    // under a clock that does not move. A refusal then comes from the balance or the replay check
    // under test and not from a quota.
    static BackendConfig Config() {
        auto config = TestConfig("");
        config.withdrawDailyCount = 1000;
        config.addCashGrantsPerMinute = 100000;
        config.addCashDailyCap = 1'000'000;
        return config;
    }
    // Counts through a connection of its own, so it sees what the instances have committed and not
    // what they answered.
    std::int64_t LedgerRows(const BackendFixture& backend, std::int64_t uid) const {
        const auto db = backend.OpenDatabase();
        return Db::Statement(*db, "SELECT COUNT(*) FROM ledger WHERE uid = ?").BindAll(uid).OptionalInt().value_or(0);
    }
};

TEST_F(BackendInstances, WithdrawalsSpreadOverTwoInstancesSpendOneBalanceOnce) {
    BackendFixture backend(Config());
    SecondInstance second(backend);
    std::int64_t uid = 0;
    // At 500 a withdrawal, 1999 pays for three and leaves 499, one short of a fourth. A balance
    // checked by one instance and spent by the other would show up as a fourth success.
    auto owner = backend.WithdrawingPlayer("device-two", 3 * 500 + 499, &uid);
    constexpr int kRequests = 64;  // half to each instance
    std::vector<std::unique_ptr<BackendClient>> clients;
    for (int i = 0; i < kRequests; ++i) clients.push_back(i % 2 ? second.Client(owner->Token()) : backend.NewClient());
    // Clients from NewClient have no token yet. Those from second.Client already carry this one,
    // and setting it again changes nothing.
    for (auto& client : clients) client->SetToken(owner->Token());
    const auto codes = backend.PostAtOnce(clients, "/prod/api/withdraw", {{"android_id", "device-two"}, {"sku_id", 2}});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 3);
    // The 3 successes and 61 refusals make up all 64 requests, so a busy or internal error caused
    // by the contention fails the test too.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), static_cast<int>(Code::InsufficientBalance)), kRequests - 3);
    const auto db = backend.OpenDatabase();
    // The stored state has to agree with the answers: 1999 - 3 * 500 = 499, with one withdrawal
    // row for each success.
    EXPECT_EQ(Db::Statement(*db, "SELECT cash FROM accounts WHERE uid = ?").BindAll(uid).OptionalInt(), 499);
    EXPECT_EQ(Db::Statement(*db, "SELECT COUNT(*) FROM withdrawals WHERE uid = ?").BindAll(uid).OptionalInt(), 3);
}

TEST_F(BackendInstances, AnEnvelopeSentToTheOtherInstanceHasNoSecondEffect) {
    BackendFixture backend(Config());
    SecondInstance second(backend);
    std::int64_t uid = 0;
    auto player = backend.Player("device-replay", &uid);
    // Encoded once and posted twice, so both instances receive the same bytes. second.keys equal
    // the fixture's keys, so either one can open it.
    const std::string grant = EncodeEnvelope(player->InnerText({{"add_cash", 20}}), backend.clock.Now(), second.keys);
    ASSERT_EQ(player->PostRaw("/prod/api/user/add_cash", grant).data, (Json{{"cash", 20}}));
    // The second instance repeats the first answer, 20 and not 40, so the record of used envelopes
    // has to be in the shared database and not in one process's memory.
    EXPECT_EQ(second.Client(player->Token())->PostRaw("/prod/api/user/add_cash", grant).data, (Json{{"cash", 20}}));
    EXPECT_EQ(LedgerRows(backend, uid), 1);

    auto fresh = backend.NewClient();
    const std::string login = EncodeEnvelope(fresh->InnerText({{"device_id", "device-login"}}), backend.clock.Now(), second.keys);
    EXPECT_EQ(fresh->PostRaw("/prod/api/user/login", login).code, 0);
    // A login is the exception: its resend is refused instead of getting the first answer again,
    // on the other instance as well.
    EXPECT_EQ(second.Client("")->PostRaw("/prod/api/user/login", login).code, static_cast<int>(Code::Replayed));
}

TEST_F(BackendInstances, InstancesStartingTogetherMigrateOnce) {
    TestDatabase database(*TestPostgresUrl());
    TempDir dir;
    auto config = Config();
    config.dataDir = dir / "data";
    config.database = database.Url();
    // Sized before the threads start, so each thread writes to a slot of its own and the vector
    // never reallocates under them.
    std::vector<std::unique_ptr<Service>> services(4);
    std::vector<std::thread> starts;
    for (auto& service : services) {
        // The loop variable is a reference to a vector element, so capturing it by reference still
        // reaches that element after the iteration ends.
        starts.emplace_back([&] {
            // An exception that leaves a thread's function ends the whole process, so a failed
            // start is turned into a test failure here.
            try {
                service = std::make_unique<Service>(config, SystemClock());
            } catch (const std::exception& error) {
                ADD_FAILURE() << "an instance did not start: " << error.what();
            }
        });
    }
    for (auto& start : starts) start.join();
    for (const auto& service : services) EXPECT_TRUE(service);
    const auto db = Db::Open(DatabaseLocation(config), 5000);
    // The table holds one row for each schema version, so a migration recorded by two instances
    // would raise the count above SchemaVersion.
    EXPECT_EQ(Db::Statement(*db, "SELECT COUNT(*) FROM schema_version").OptionalInt(), SchemaVersion(Db::Dialect::Postgres));
}

TEST_F(BackendInstances, YesterdaysPrizeIsDrawnOnceWhicheverInstanceAnswers) {
    BackendFixture backend(Config());
    SecondInstance second(backend);
    std::int64_t uid = 0;
    auto owner = backend.Player("device-draw", &uid);
    {
        const auto db = backend.OpenDatabase();
        Db::Transaction transaction(*db);
        // Writes the prize straight into the database, first place and 500 cash for the day before
        // the clock's, so the test needs no pushes and no day change. It is committed before the
        // first request is sent.
        Rank::SetPrize(*db, uid, DayOf(backend.clock.Now()) - 1, 1, 500);
        transaction.Commit();
    }
    std::vector<std::unique_ptr<BackendClient>> clients;
    for (int i = 0; i < 16; ++i) clients.push_back(i % 2 ? second.Client(owner->Token()) : backend.NewClient());
    for (auto& client : clients) client->SetToken(owner->Token());
    const auto codes = backend.PostAtOnce(clients, "/prod/api/rank/draw_reward", Json::object());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1);
    // One success and 15 refusals cover the 16 requests. The cash of 500 below shows that the
    // losers of the race were not paid either.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), static_cast<int>(Code::RankRewardAlreadyDrawn)), 15);
    const auto db = backend.OpenDatabase();
    EXPECT_EQ(Db::Statement(*db, "SELECT cash FROM accounts WHERE uid = ?").BindAll(uid).OptionalInt(), 500);
}

TEST_F(BackendInstances, CreditsFromBothInstancesSumExactly) {
    BackendFixture backend(Config());
    SecondInstance second(backend);
    std::int64_t uid = 0;
    auto player = backend.Player("device-sum", &uid);
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop changes it while the threads run. The rest is
        // shared by reference and outlives them, since they are joined below.
        threads.emplace_back([&, i] {
            auto client = i % 2 ? second.Client(player->Token()) : backend.NewClient();
            client->SetToken(player->Token());
            // The comparison adds 0 or 1, so refused counts the failed posts of all threads.
            for (int n = 0; n < kEach; ++n) refused += client->Post("/prod/api/user/add_cash", {{"add_cash", 3}}).code != 0;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(refused, 0);
    const auto db = backend.OpenDatabase();
    // 8 threads with 25 credits of 3 make 600. An update lost between the instances would leave
    // less cash while the ledger still had its 200 rows, so both are checked.
    EXPECT_EQ(Db::Statement(*db, "SELECT cash FROM accounts WHERE uid = ?").BindAll(uid).OptionalInt(), 3 * kThreads * kEach);
    EXPECT_EQ(LedgerRows(backend, uid), kThreads * kEach);
}

// A cluster of this test's own, which it restarts without disturbing the other tests.
class OwnCluster {
public:
    OwnCluster() : script_((SourceDir() / "scripts/postgres-cluster.sh").string()), file_(dir_ / "postgres.url") {
        if (std::system((script_ + " start " + file_ + " >/dev/null").c_str()) != 0) throw std::runtime_error("no cluster of its own");
    }
    // Runs before the members are destroyed, so the file passed to the script still exists. The
    // exit status is dropped because a destructor has no way to return it.
    ~OwnCluster() { (void)std::system((script_ + " stop " + file_).c_str()); }
    std::string Url() const {
        std::ifstream in(file_);
        std::string url;
        std::getline(in, url);
        return url;
    }
    // A failed ASSERT returns from this method only. The calling test goes on but is marked as
    // failed.
    void Restart() const { ASSERT_EQ(std::system((script_ + " restart " + file_).c_str()), 0); }

private:
    // Has to come before file_, whose initial value is a path inside this directory.
    TempDir dir_;
    std::string script_;
    std::string file_;
};

TEST_F(BackendInstances, ADatabaseRestartDuringABurstLosesNoAcknowledgedCreditAndDoublesNone) {
    // Declared first and so destroyed last, after the fixture and the database that use the
    // cluster.
    OwnCluster cluster;
    TestDatabase database(cluster.Url());
    auto config = Config();
    config.database = database.Url();
    BackendFixture backend(config);
    std::int64_t uid = 0;
    auto player = backend.Player("device-restart", &uid);
    const ProtocolKeys keys{backend.config.aesKey, backend.config.signKey};
    constexpr int kThreads = 4, kEach = 60;
    struct Sent {
        std::string body;
        Answer answer;
    };
    // One list for each thread, created up front, so the threads append without a lock.
    std::vector<std::vector<Sent>> sent(kThreads);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            auto client = backend.NewClient();
            client->SetToken(player->Token());
            for (int n = 0; n < kEach; ++n) {
                // The exact bytes are kept with their answer, because only the same envelope
                // counts as a resend. Encoding the request again would make it a new credit.
                const std::string body = EncodeEnvelope(client->InnerText({{"add_cash", 1}}), backend.clock.Now(), keys);
                sent[i].push_back({body, client->PostRaw("/prod/api/user/add_cash", body)});
                ++done;
            }
        });
    }
    while (done < kThreads * kEach / 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reached once 60 of the 240 requests have been answered, so the restart falls in the middle
    // of the burst.
    cluster.Restart();
    for (auto& thread : threads) thread.join();

    // Every answer was a credit or a "try again"; each unanswered one, sent again until the
    // database is back, counts once, and each credited one sent again changes nothing.
    auto client = backend.NewClient();
    // Makes up to 200 attempts with 10 ms between them and returns the last answer even if it is a
    // failure, so callers have to check it. The test clock stands still, so the kept bodies do not
    // go stale meanwhile.
    const auto settled = [&client](const std::string& body) {
        Answer answer;
        for (int attempt = 0; attempt < 200 && answer.code != 0; ++attempt) {
            answer = client->PostRaw("/prod/api/user/add_cash", body);
            if (answer.code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return answer;
    };
    std::int64_t acknowledged = 0, retried = 0;
    for (const auto& mine : sent) {
        for (const auto& request : mine) {
            if (request.answer.code == 0) {
                ++acknowledged;
                // The data holds the balance as it was after that credit, so an equal answer means
                // the stored one was repeated and nothing was added.
                EXPECT_EQ(settled(request.body).data, request.answer.data);
                continue;
            }
            // Such a request may or may not have been committed before the connection broke. The
            // client cannot tell, so the resend has to give one credit in both cases.
            EXPECT_TRUE(request.answer.code == static_cast<int>(Code::Busy) || request.answer.code == static_cast<int>(Code::Internal))
                << request.answer.raw;
            ++retried;
            EXPECT_EQ(settled(request.body).code, 0);
        }
    }
    EXPECT_EQ(acknowledged + retried, kThreads * kEach);
    EXPECT_EQ(LedgerRows(backend, uid), kThreads * kEach);
    const auto db = backend.OpenDatabase();
    // Each request adds 1, so cash, ledger rows and requests all have to be 240.
    EXPECT_EQ(Db::Statement(*db, "SELECT cash FROM accounts WHERE uid = ?").BindAll(uid).OptionalInt(), kThreads * kEach);
    // The split between the two depends on timing and differs from run to run, so it is printed
    // and not asserted.
    std::printf("credits acknowledged before and across the restart: %lld, answered \"try again\": %lld\n",
                static_cast<long long>(acknowledged), static_cast<long long>(retried));
}

} // namespace
} // namespace StarTest
