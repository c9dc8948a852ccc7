// The group writer: what arrives together shares one commit, each answer comes only after its
// commit, and a request that fails is rolled back alone.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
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

} // namespace
} // namespace StarTest
