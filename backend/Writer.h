#pragma once
// Where the requests that change data are written. Each request's work runs inside a
// transaction and hears its answer only once that transaction is committed (or has failed).
// SQLite has one writer, which group-commits (GroupWriter); PostgreSQL takes many writers at
// once, each request in its own transaction on a pool of connections (PooledWriter).
#include <cstddef>
#include <functional>

#include "backend/Db.h"
#include "backend/Protocol.h"

namespace Star::Backend {

class Writer {
public:
    // Runs inside the request's transaction; throws to be rolled back.
    using Work = std::function<Reply(Db::Connection&)>;
    // Hears the answer after the commit (or the failure).
    using Done = std::function<void(Reply)>;

    virtual ~Writer() = default;
    virtual void Submit(Work work, Done done) = 0;
    // Requests not yet answered (waiting or being written); commits and requests written so far.
    virtual std::size_t Pending() const = 0;
    virtual std::size_t Commits() const = 0;
    virtual std::size_t Written() const = 0;
};

// The answer of a request whose database work failed: busy (try again) or internal.
Reply FailedReply(const Db::Error& error);

} // namespace Star::Backend
