#pragma once
// The writer for a database that takes many writers at once (PostgreSQL): a few threads, each
// with its own connection, run one request per transaction; the database merges the syncs of
// commits that meet. The requests of one account take turns through its row lock, whichever
// instance of the service runs them. A conflict with another transaction (a serialisation
// failure, a deadlock, a lock time-out) is tried again, a few times, from the start.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/Writer.h"

namespace Star::Backend {

class PooledWriter final : public Writer {
public:
    PooledWriter(const Db::Location& location, int busyTimeoutMs, int connections);
    // Finishes what is queued, then stops.
    ~PooledWriter() override;

    void Submit(Work work, Done done) override;
    std::size_t Pending() const override { return pending_.load(); }
    std::size_t Commits() const override { return commits_.load(); }
    std::size_t Written() const override { return commits_.load(); }

private:
    struct Item {
        Work work;
        Done done;
    };
    void Loop(Db::Connection& db);
    Reply Run(Db::Connection& db, const Work& work);

    std::vector<std::unique_ptr<Db::Connection>> connections_;
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> commits_{0};
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Item> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace Star::Backend
