#include "backend/GroupWriter.h"

#include "platform/runtime/Log.h"

namespace Star::Backend {

GroupWriter::GroupWriter(const Db::Location& location, int busyTimeoutMs, std::size_t maxBatch, Dispatch dispatch, bool syncApart,
                         std::function<void()> beforeSync, Db::CheckpointPages checkpoints)
    : db_(Db::Open(location, busyTimeoutMs)),
      maxBatch_(maxBatch),
      dispatch_(std::move(dispatch)),
      sync_(syncApart ? db_->DeferCommitSyncs() : nullptr),
      beforeSync_(std::move(beforeSync)),
      checkpoint_(db_->DeferCheckpoints(checkpoints)),
      writer_([this] { WriteLoop(); }) {
    if (sync_) syncer_ = std::thread([this] { SyncLoop(); });
    if (checkpoint_) checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

GroupWriter::~GroupWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    writer_.join();
    {
        std::lock_guard lock(syncMutex_);
        writerDone_ = true;
    }
    committed_.notify_one();
    if (syncer_.joinable()) syncer_.join();
    {
        std::lock_guard lock(checkpointMutex_);
        writerStopped_ = true;
    }
    wroteBatch_.notify_one();
    if (checkpointer_.joinable()) checkpointer_.join();
}

void GroupWriter::Submit(Work work, Done done) {
    ++pending_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Item{std::move(work), std::move(done), {}});
    }
    queued_.notify_one();
}

std::size_t GroupWriter::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupWriter::WriteLoop() {
    for (;;) {
        auto batch = std::make_shared<std::deque<Item>>();
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing is left
            // What arrived while the last batch was being written goes together.
            while (!queue_.empty() && batch->size() < maxBatch_) {
                batch->push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        const bool committed = RunBatch(*batch);
        if (committed && checkpoint_) {
            std::lock_guard lock(checkpointMutex_);  // the checkpointer is waiting or sees the new count
            wroteBatch_.notify_one();
        }
        if (!committed || !sync_) {
            Answer(std::move(batch));
            continue;
        }
        {
            std::lock_guard lock(syncMutex_);
            unsynced_.push_back(std::move(batch));
        }
        committed_.notify_one();
    }
}

// Takes every batch committed since the last sync, syncs once, and only then lets them be answered.
void GroupWriter::SyncLoop() {
    for (;;) {
        std::vector<Batch> batches;
        {
            std::unique_lock lock(syncMutex_);
            committed_.wait(lock, [this] { return writerDone_ || !unsynced_.empty(); });
            if (unsynced_.empty()) return;  // the writer has stopped, and everything is synced
            batches.swap(unsynced_);
        }
        try {
            // Once a sync has failed, a later one that succeeds says nothing of what the disk dropped.
            if (syncFailed_) throw Db::Error(Db::Error::Kind::Other, "an earlier sync failed");
            if (beforeSync_) beforeSync_();
            sync_();
            syncs_ += 1;
        } catch (const Db::Error& error) {
            const bool first = !syncFailed_.exchange(true);
            std::size_t requests = 0;
            for (const Batch& batch : batches) {
                requests += batch->size();
                for (Item& item : *batch) item.reply = FailedReply(error);
            }
            if (first) {
                Engine::Debug::LogErrorFormat("the sync of {0} committed writes failed, none is acknowledged, and every write is "
                                              "refused until the service restarts: {1}",
                                              requests, error.what());
            }
        }
        for (Batch& batch : batches) Answer(std::move(batch));
    }
}

// After each commit: a checkpoint, when the log has grown enough since the last. A failed one
// loses nothing (the log keeps every commit) and the next try copies it all again.
void GroupWriter::CheckpointLoop() {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(checkpointMutex_);
            wroteBatch_.wait(lock, [&] { return writerStopped_ || commits_.load() != seen; });
            if (writerStopped_) return;  // the writer's connection checkpoints as it closes
            seen = commits_.load();
        }
        try {
            if (checkpoint_()) checkpoints_ += 1;
        } catch (const Db::Error& error) {
            Engine::Debug::LogWarningFormat("a checkpoint failed; the log keeps every commit until the next: {0}", error.what());
        }
    }
}

void GroupWriter::Answer(Batch batch) {
    dispatch_([this, batch] {
        for (Item& item : *batch) {
            item.done(std::move(item.reply));
            --pending_;
        }
    });
}

bool GroupWriter::RunBatch(std::deque<Item>& batch) {
    try {
        if (syncFailed_) throw Db::Error(Db::Error::Kind::Other, "an earlier sync failed");
        Db::Transaction transaction(*db_);
        for (Item& item : batch) {
            if (!RunItem(item)) throw Db::Error(Db::Error::Kind::Other, "the batch's transaction ended early");
        }
        transaction.Commit();
        commits_ += 1;
        written_ += batch.size();
        return true;
    } catch (const Db::Error& error) {
        // Nothing of this batch reached the disk: every request of it fails, none is acknowledged.
        Engine::Debug::LogErrorFormat("a batch of {0} writes failed: {1}", batch.size(), error.what());
        for (Item& item : batch) item.reply = FailedReply(error);
        return false;
    }
}

bool GroupWriter::RunItem(Item& item) {
    Db::Statement(*db_, "SAVEPOINT request").Run();
    try {
        item.reply = item.work(*db_);
        Db::Statement(*db_, "RELEASE request").Run();
        return true;
    } catch (const Db::Error& error) {
        Engine::Debug::LogErrorFormat("a write failed: {0}", error.what());
        item.reply = FailedReply(error);
    } catch (const std::exception& error) {
        Engine::Debug::LogErrorFormat("a write failed: {0}", error.what());
        item.reply = Reply::Refuse(Code::Internal, "internal error");
    }
    // Some failures (a full disk, an I/O error) end the whole transaction; then the batch is lost.
    if (!db_->InTransaction()) return false;
    Db::Statement(*db_, "ROLLBACK TO request").Run();
    Db::Statement(*db_, "RELEASE request").Run();
    return true;
}

} // namespace Star::Backend
