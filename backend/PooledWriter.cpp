/*
 * Submit puts work on one queue guarded by a mutex, and the worker threads take items oldest
 * first. A worker runs the item on its own connection and then calls done with the reply on that
 * same thread. Run wraps the work in a transaction and turns a caught exception into a failed
 * reply.
 */
#include "backend/PooledWriter.h"

#include <chrono>

#include "platform/runtime/Log.h"

namespace Star::Backend {
namespace {

constexpr int kAttempts = 4;

} // namespace

PooledWriter::PooledWriter(const Db::Location& location, int busyTimeoutMs, int connections) {
    for (int i = 0; i < connections; ++i) connections_.push_back(Db::Open(location, busyTimeoutMs));
    // Threads start only after the last connection is stored, since growing the vector would
    // invalidate the references they hold.
    for (auto& db : connections_) threads_.emplace_back([this, &db] { Loop(*db); });
}

PooledWriter::~PooledWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void PooledWriter::Submit(Work work, Done done) {
    // Counted before queueing: a worker could otherwise finish the item first and take the
    // unsigned count below zero.
    ++pending_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Item{std::move(work), std::move(done)});
    }
    queued_.notify_one();
}

void PooledWriter::Loop(Db::Connection& db) {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        item.done(Run(db, item.work));
        --pending_;
    }
}

Reply PooledWriter::Run(Db::Connection& db, const Work& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            if (!db.Healthy()) throw Db::Error(Db::Error::Kind::Unavailable, "the database cannot be reached");
            Db::Transaction transaction(db);
            // The work may run up to four times for one request, so effects outside the
            // transaction would be repeated.
            Reply reply = work(db);
            transaction.Commit();
            ++commits_;
            return reply;
        } catch (const Db::Error& error) {
            // A conflict is tried again from the start; a lost database is answered at once.
            if (error.GetKind() != Db::Error::Kind::Busy || attempt == kAttempts) {
                Engine::Debug::LogErrorFormat("a write failed: {0}", error.what());
                return FailedReply(error);
            }
            // Waits 2, 4 and 6 ms after the first three conflicts; the fourth is answered as
            // failed.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
        } catch (const std::exception& error) {
            Engine::Debug::LogErrorFormat("a write failed: {0}", error.what());
            return Reply::Refuse(Code::Internal, "internal error");
        }
    }
}

} // namespace Star::Backend
