// The group writer: what arrives together shares one commit, each answer comes only after its
// commit is synced, and a request that fails is rolled back alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backend/GroupWriter.h"
#include "backend/Sqlite.h"
#include "tests/support/TempDir.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

class GroupWriterTest : public testing::Test {
protected:
    GroupWriterTest() {
        Sqlite::SqliteConnection db(path, 1000);
        db.Execute("CREATE TABLE rows (id INTEGER PRIMARY KEY)");
    }

    // Inserts row `id` and, when `fails`, fails after that write; the answer records whether a
    // separate connection already sees the row when it arrives.
    void Insert(int id, bool fails = false) {
        writer.Submit(
            [id, fails](Db::Connection& db) {
                Db::Statement(db, "INSERT INTO rows (id) VALUES (?)").BindAll(id).Run();
                if (fails) throw std::runtime_error("refused after writing");
                return Reply::Success(Json{{"id", id}});
            },
            [this, id](Reply reply) {
                Sqlite::SqliteConnection reader(path, 1000);
                Db::Statement seen(reader, "SELECT COUNT(*) FROM rows WHERE id = ?");
                const bool visible = seen.BindAll(id).OptionalInt().value_or(0) == 1;
                std::lock_guard lock(mutex);
                answers.push_back({id, reply.code, visible});
                answered.notify_all();
            });
    }

    struct Answered {
        int id;
        Code code;
        bool committedBefore;
    };

    std::vector<Answered> AwaitAnswers(size_t count) {
        std::unique_lock lock(mutex);
        answered.wait_for(lock, std::chrono::seconds(20), [&] { return answers.size() >= count; });
        return answers;
    }

    TempDir dir;
    std::string path = dir / "db.sqlite3";
    GroupWriter writer{Db::Location{Db::Dialect::Sqlite, path}, 10'000, 512, [](std::function<void()> answers) { answers(); }};
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Answered> answers;
};

TEST_F(GroupWriterTest, RequestsThatArriveTogetherShareOneCommitAndAFailureSpoilsNoOther) {
    // Another connection holds the write lock: the first request's batch waits for it, and
    // everything sent meanwhile queues for the next batch.
    Sqlite::SqliteConnection holder(path, 1000);
    Db::Transaction held(holder);
    Insert(1);
    ASSERT_TRUE(WaitFor([&] { return writer.Queued() == 0; }));  // the writer took it and waits
    for (int id : {2, 3, 4, 5}) Insert(id, id == 3);
    Insert(2);  // a second row 2: the statement itself fails
    ASSERT_TRUE(WaitFor([&] { return writer.Queued() == 5; }));
    held.Commit();

    const auto all = AwaitAnswers(6);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(writer.Commits(), 2u);
    EXPECT_EQ(writer.Written(), 6u);
    int failed = 0;
    for (const auto& answer : all) {
        SCOPED_TRACE(answer.id);
        if (answer.code != Code::Ok) {
            ++failed;
            EXPECT_EQ(answer.code, Code::Internal);
            continue;
        }
        EXPECT_TRUE(answer.committedBefore) << "answered before its commit";
    }
    EXPECT_EQ(failed, 2);
    Sqlite::SqliteConnection reader(path, 1000);
    EXPECT_EQ(Db::Statement(reader, "SELECT COUNT(*) FROM rows").OptionalInt(), 4);  // 1, 2, 4, 5: row 3 rolled back
}

TEST_F(GroupWriterTest, ABatchThatCannotBeginFailsEveryRequestOfItAndTheWriterGoesOn) {
    GroupWriter impatient(Db::Location{Db::Dialect::Sqlite, path}, 50, 512, [](std::function<void()> answers) { answers(); });
    Sqlite::SqliteConnection holder(path, 1000);
    std::vector<Code> codes;
    std::mutex codesMutex;
    {
        Db::Transaction held(holder);  // longer than the writer's busy time-out
        for (int id : {7, 8}) {
            impatient.Submit([id](Db::Connection& db) {
                Db::Statement(db, "INSERT INTO rows (id) VALUES (?)").BindAll(id).Run();
                return Reply::Success(nullptr);
            }, [&](Reply reply) {
                std::lock_guard lock(codesMutex);
                codes.push_back(reply.code);
            });
        }
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard lock(codesMutex);
            return codes.size() == 2;
        }));
    }
    EXPECT_EQ(codes, (std::vector<Code>{Code::Busy, Code::Busy}));
    Sqlite::SqliteConnection reader(path, 1000);
    EXPECT_EQ(Db::Statement(reader, "SELECT COUNT(*) FROM rows").OptionalInt(), 0);

    Insert(9);  // the lock is free again: the other writer goes on as ever
    ASSERT_EQ(AwaitAnswers(1).size(), 1u);
    EXPECT_EQ(AwaitAnswers(1)[0].code, Code::Ok);
}

// The codes of the answers a writer gave, in the order they came.
class HeardCodes {
public:
    void Insert(GroupWriter& writer, int id) {
        writer.Submit([id](Db::Connection& db) {
            Db::Statement(db, "INSERT INTO rows (id) VALUES (?)").BindAll(id).Run();
            return Reply::Success(nullptr);
        }, [this](Reply reply) {
            std::lock_guard lock(mutex_);
            codes_.push_back(reply.code);
        });
    }
    std::vector<Code> Codes() const {
        std::lock_guard lock(mutex_);
        return codes_;
    }
    std::size_t Count() const { return Codes().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<Code> codes_;
};

// Holds each sync of the log until the test opens the gate.
class SyncGate {
public:
    void Wait() {
        ++started;
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    std::atomic<int> started{0};

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The log's sync runs apart from the commit: while it waits, later batches are committed, and no
// request is answered before the sync that follows its commit.
TEST_F(GroupWriterTest, AnswersWaitForTheSyncAfterTheirCommitAndOneSyncCoversTheBatchesCommittedMeanwhile) {
    SyncGate gate;
    GroupWriter gated(Db::Location{Db::Dialect::Sqlite, path}, 10'000, 512, [](std::function<void()> answers) { answers(); }, true,
                      [&] { gate.Wait(); });
    HeardCodes heard;
    Sqlite::SqliteConnection reader(path, 1000);
    const auto rows = [&] { return Db::Statement(reader, "SELECT COUNT(*) FROM rows").OptionalInt().value_or(0); };

    heard.Insert(gated, 1);
    ASSERT_TRUE(WaitFor([&] { return gate.started == 1; }));  // committed, its sync held
    for (int id : {2, 3}) {
        heard.Insert(gated, id);
        ASSERT_TRUE(WaitFor([&] { return rows() == id; }));  // committed one after the other
    }
    EXPECT_EQ(gated.Commits(), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(heard.Count(), 0u) << "answered before its sync";
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return heard.Count() == 3; }));
    EXPECT_EQ(heard.Codes(), std::vector<Code>(3, Code::Ok));
    EXPECT_EQ(gated.Syncs(), 2u);  // the first batch's, then one for the two committed meanwhile
}

// After a failed sync the disk may have dropped what it was given, and a later sync that succeeds
// proves nothing about it: a batch committed while the failing sync ran is not acknowledged
// either, nor is any write after it.
TEST_F(GroupWriterTest, AFailedSyncAcknowledgesNothingCommittedBeforeItOrAfterIt) {
    SyncGate gate;
    GroupWriter failing(Db::Location{Db::Dialect::Sqlite, path}, 10'000, 512, [](std::function<void()> answers) { answers(); }, true, [&] {
        if (gate.started > 0) return;  // the disk seems well again
        gate.Wait();
        throw Db::Error(Db::Error::Kind::Other, "I/O error");
    });
    HeardCodes heard;
    Sqlite::SqliteConnection reader(path, 1000);
    const auto rows = [&] { return Db::Statement(reader, "SELECT COUNT(*) FROM rows").OptionalInt().value_or(0); };

    heard.Insert(failing, 1);
    ASSERT_TRUE(WaitFor([&] { return gate.started == 1; }));
    heard.Insert(failing, 2);
    ASSERT_TRUE(WaitFor([&] { return rows() == 2; }));  // committed while the first sync fails
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return heard.Count() == 2; }));
    heard.Insert(failing, 3);
    ASSERT_TRUE(WaitFor([&] { return heard.Count() == 3; }));
    EXPECT_EQ(heard.Codes(), std::vector<Code>(3, Code::Internal));
    EXPECT_EQ(Db::Statement(reader, "SELECT COUNT(*) FROM rows WHERE id = 3").OptionalInt(), 0);
}

// Writes `count` rows of about a page each, one commit apiece, waiting for each answer.
void WritePages(GroupWriter& writer, int count) {
    for (int i = 0; i < count; ++i) {
        std::promise<Code> answered;
        writer.Submit([](Db::Connection& db) {
            Db::Statement(db, "INSERT INTO pages (body) VALUES (zeroblob(3000))").Run();
            return Reply::Success(nullptr);
        }, [&](Reply reply) { answered.set_value(reply.code); });
        ASSERT_EQ(answered.get_future().get(), Code::Ok);
    }
}

constexpr std::uintmax_t kLogPage = 4096 + 24;  // a page of the log and its frame header

// The commit hook that hands checkpoints to another thread takes the place of the library's own
// automatic checkpoint: the writer must still let the log start over, or it grows for as long as
// writes come.
TEST_F(GroupWriterTest, WithNoCheckpointApartTheLogStillStartsOverOnceItHoldsThePagesForTheWriter) {
    Sqlite::SqliteConnection(path, 1000).Execute("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB)");
    GroupWriter alone(Db::Location{Db::Dialect::Sqlite, path}, 10'000, 512, [](std::function<void()> answers) { answers(); }, false,
                      nullptr, Db::CheckpointPages{1'000'000, 40});
    WritePages(alone, 400);
    EXPECT_EQ(alone.Checkpoints(), 0u);
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), 60 * kLogPage);  // 40 pages and the last commits'
}

TEST_F(GroupWriterTest, CheckpointsApartCopyTheLogIntoTheDatabaseWhileTheWriterGoesOn) {
    Sqlite::SqliteConnection(path, 1000).Execute("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB)");
    const auto before = std::filesystem::file_size(path);
    GroupWriter apart(Db::Location{Db::Dialect::Sqlite, path}, 10'000, 512, [](std::function<void()> answers) { answers(); }, false,
                      nullptr, Db::CheckpointPages{20, 1'000'000});
    WritePages(apart, 200);
    // Only a checkpoint moves pages into the database file, and the writer never runs one here.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::file_size(path) >= before + 100 * 4096; }));
    EXPECT_GT(apart.Checkpoints(), 0u);
    Sqlite::SqliteConnection reader(path, 1000);
    EXPECT_EQ(Db::Statement(reader, "SELECT COUNT(*) FROM pages").OptionalInt(), 200);
}

} // namespace
} // namespace StarTest
