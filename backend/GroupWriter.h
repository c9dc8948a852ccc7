#pragma once
// The one writer of the database. Requests that change data queue here; a thread with its own
// connection takes everything queued at once and runs it as one transaction, each request inside
// its own savepoint, so that a whole batch shares one commit and one sync (synchronous=FULL).
// Every request hears its answer only once its commit is on disk; a request that fails is rolled
// back to its savepoint and never spoils the others of its batch.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "backend/Protocol.h"
#include "backend/Sqlite.h"

namespace Star::Backend {

class GroupWriter {
public:
    // Runs inside the batch's transaction; throws to be rolled back.
    using Work = std::function<Reply(Sqlite::Connection&)>;
    // Hears the answer after the commit (or the failure) of the batch.
    using Done = std::function<void(Reply)>;
    // Runs a batch's answers elsewhere, so that the writer goes straight on to the next batch.
    using Dispatch = std::function<void(std::function<void()>)>;

    GroupWriter(const std::string& path, int busyTimeoutMs, std::size_t maxBatch, Dispatch dispatch);
    // Finishes what is queued, then stops.
    ~GroupWriter();
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    void Submit(Work work, Done done);

    // Requests waiting for the next batch; requests not yet answered (waiting or being written);
    // the commits and requests written so far.
    std::size_t Queued() const;
    std::size_t Pending() const { return pending_.load(); }
    std::size_t Commits() const { return commits_.load(); }
    std::size_t Written() const { return written_.load(); }

private:
    struct Item {
        Work work;
        Done done;
        Reply reply;
    };

    void Loop();
    void RunBatch(std::deque<Item>& batch);
    // Runs one request in its savepoint; false when the transaction itself was lost.
    bool RunItem(Item& item);

    Sqlite::Connection db_;
    const std::size_t maxBatch_;
    Dispatch dispatch_;
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> commits_{0};
    std::atomic<std::size_t> written_{0};
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Item> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

// The answer of a request whose database work failed: busy (try again) or internal.
Reply FailedReply(const Sqlite::Error& error);

} // namespace Star::Backend
