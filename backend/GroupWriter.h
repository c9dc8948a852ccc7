#pragma once
// The one writer of the database. Requests that change data queue here; a thread with its own
// connection takes everything queued at once and runs it as one transaction, each request inside
// its own savepoint, so that a whole batch shares one commit. A request that fails is rolled back
// to its savepoint and never spoils the others of its batch.
//
// Every request hears its answer only once its commit is on disk: by default each commit syncs
// itself (synchronous=FULL), so no connection ever reads a commit that is not yet on disk. Asked
// to (`syncApart`), where the database lets the sync be taken apart from the commit (SQLite's
// log), a second thread syncs: while it waits for the disk, the writer already writes the next
// batch, and one sync covers every batch committed meanwhile; other connections may then read a
// commit just before its sync. A sync that fails acknowledges nothing, and from then on every
// write is refused until the service restarts, since the disk may have dropped what it was given.
//
// Copying the log into the database (the checkpoints) runs on a third thread with a connection
// of its own, so that the writer stops for it only now and then (Db::CheckpointPages).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/Writer.h"

namespace Star::Backend {

class GroupWriter final : public Writer {
public:
    // Runs a batch's answers elsewhere, so that neither thread waits for them to be sent.
    using Dispatch = std::function<void(std::function<void()>)>;

    // `beforeSync` (tests) runs on the syncing thread before each sync apart; a Db::Error it
    // throws counts as a failed sync.
    GroupWriter(const Db::Location& location, int busyTimeoutMs, std::size_t maxBatch, Dispatch dispatch, bool syncApart = false,
                std::function<void()> beforeSync = nullptr, Db::CheckpointPages checkpoints = {});
    // Finishes what is queued, then stops.
    ~GroupWriter() override;
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    void Submit(Work work, Done done) override;

    // Requests waiting for the next batch; requests not yet answered (waiting, being written or
    // waiting for their sync); the commits, syncs and requests written so far.
    std::size_t Queued() const;
    std::size_t Pending() const override { return pending_.load(); }
    std::size_t Commits() const override { return commits_.load(); }
    std::size_t Syncs() const { return syncs_.load(); }
    std::size_t Written() const override { return written_.load(); }
    // Checkpoints run apart from the writer.
    std::size_t Checkpoints() const { return checkpoints_.load(); }

private:
    struct Item {
        Work work;
        Done done;
        Reply reply;
    };
    using Batch = std::shared_ptr<std::deque<Item>>;

    void WriteLoop();
    void SyncLoop();
    void CheckpointLoop();
    // Runs the batch in one transaction; true when it was committed.
    bool RunBatch(std::deque<Item>& batch);
    // Runs one request in its savepoint; false when the transaction itself was lost.
    bool RunItem(Item& item);
    void Answer(Batch batch);

    std::unique_ptr<Db::Connection> db_;
    const std::size_t maxBatch_;
    Dispatch dispatch_;
    std::function<void()> sync_;  // null: every commit syncs itself
    std::function<void()> beforeSync_;
    std::function<bool()> checkpoint_;
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> commits_{0};
    std::atomic<std::size_t> syncs_{0};
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> checkpoints_{0};
    std::atomic<bool> syncFailed_{false};

    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Item> queue_;
    bool stopping_ = false;

    std::mutex syncMutex_;
    std::condition_variable committed_;
    std::vector<Batch> unsynced_;  // committed, waiting for the sync
    bool writerDone_ = false;

    std::mutex checkpointMutex_;
    std::condition_variable wroteBatch_;
    bool writerStopped_ = false;

    std::thread writer_;
    std::thread syncer_;
    std::thread checkpointer_;
};

} // namespace Star::Backend
