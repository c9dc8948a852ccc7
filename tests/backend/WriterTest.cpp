// The service's writes through the group writer, seen over HTTP: reads never wait for them, and
// copies of one envelope that meet in a batch pay once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "backend/Db.h"
#include "tests/backend/BackendFixture.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// Another program (an admin command, say) holds off every write while it lives: SQLite's write
// lock, or on PostgreSQL a lock on the accounts that lets readers through.
class WriteLock {
public:
    explicit WriteLock(const BackendFixture& backend) : db_(backend.OpenDatabase()), held_(*db_) {
        if (db_->Kind() == Db::Dialect::Postgres) db_->Execute("LOCK TABLE accounts IN EXCLUSIVE MODE");
    }
    void Release() { held_.Commit(); }

private:
    std::unique_ptr<Db::Connection> db_;
    Db::Transaction held_;
};

TEST(BackendWriter, ReadsAnswerWhileWritesWaitForTheDatabase) {
    BackendFixture backend;
    auto reader = backend.Player("device-reader");
    std::vector<std::unique_ptr<BackendClient>> players;
    for (int i = 0; i < 8; ++i) players.push_back(backend.Player("device-writer-" + std::to_string(i)));

    WriteLock lock(backend);
    std::vector<int> codes(players.size(), -1);
    std::vector<std::thread> writes;
    for (size_t i = 0; i < players.size(); ++i) {
        writes.emplace_back([&, i] { codes[i] = players[i]->Post("/prod/api/user/add_cash", {{"add_cash", 10}}).code; });
    }
    ASSERT_TRUE(WaitFor([&] { return backend.service->Writer().Pending() == players.size(); }));

    // More reads than there are database workers, every one answered with the writes stuck.
    for (int round = 0; round < 3; ++round) {
        for (const char* path : {"/prod/api/rank/today", "/prod/api/withdraw/list", "/prod/api/withdraw/records"}) {
            EXPECT_EQ(reader->Post(path).code, 0) << path;
        }
        EXPECT_EQ(reader->Post("/prod/api/info", {{"android_id", "device-reader"}}).code, 0);  // played today already
    }
    EXPECT_EQ(backend.service->Writer().Pending(), players.size());

    lock.Release();
    for (auto& write : writes) write.join();
    EXPECT_EQ(codes, std::vector<int>(players.size(), 0));
}

TEST(BackendWriter, CopiesOfOneEnvelopeThatMeetInABatchPayOnce) {
    BackendFixture backend;
    std::int64_t uid = 0;
    auto player = backend.Player("device-copies", &uid);
    const std::string body = EncodeEnvelope(player->InnerText({{"add_cash", 20}}), backend.clock.Now(), {backend.config.aesKey, backend.config.signKey});

    WriteLock lock(backend);
    std::vector<Answer> answers(3);
    std::vector<std::thread> sends;
    for (auto& answer : answers) {
        sends.emplace_back([&backend, &body, &answer] { answer = backend.NewClient()->PostRaw("/prod/api/user/add_cash", body); });
    }
    ASSERT_TRUE(WaitFor([&] { return backend.service->Writer().Pending() == answers.size(); }));
    lock.Release();
    for (auto& send : sends) send.join();
    for (const auto& answer : answers) EXPECT_EQ(answer.data, (Json{{"cash", 20}})) << answer.raw;

    const auto db = backend.OpenDatabase();
    Db::Statement ledger(*db, "SELECT COUNT(*), SUM(delta) FROM ledger WHERE uid = ?");
    ASSERT_TRUE(ledger.BindAll(uid).Step());
    EXPECT_EQ(ledger.Int(0), 1);
    EXPECT_EQ(ledger.Int(1), 20);
}

} // namespace
} // namespace StarTest
