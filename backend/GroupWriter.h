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

#include "backend/Writer.h"

namespace Star::Backend {

class GroupWriter final : public Writer {
public:
    // Runs a batch's answers elsewhere, so that the writer goes straight on to the next batch.
    using Dispatch = std::function<void(std::function<void()>)>;

    GroupWriter(const Db::Location& location, int busyTimeoutMs, std::size_t maxBatch, Dispatch dispatch);
    // Finishes what is queued, then stops.
    ~GroupWriter() override;
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    void Submit(Work work, Done done) override;

    // Requests waiting for the next batch; requests not yet answered (waiting or being written);
    // the commits and requests written so far.
    std::size_t Queued() const;
    std::size_t Pending() const override { return pending_.load(); }
    std::size_t Commits() const override { return commits_.load(); }
    std::size_t Written() const override { return written_.load(); }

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

    std::unique_ptr<Db::Connection> db_;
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

} // namespace Star::Backend
