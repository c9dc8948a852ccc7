#pragma once
// Database connections shared by the worker threads: one per worker, handed out and taken back.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/Db.h"

namespace Star::Backend {

class ConnectionPool {
public:
    ConnectionPool(const Db::Location& location, int busyTimeoutMs, int size,
                   Db::Connection::Access access = Db::Connection::Access::ReadWrite);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Db::Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.Return(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Db::Connection& operator*() const { return *connection_; }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Db::Connection> connection_;
    };

    // Waits while every connection is out. A connection that was lost connects again first (a
    // failure then reaches the request as Unavailable).
    Lease Acquire();

private:
    void Return(std::unique_ptr<Db::Connection> connection);

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Db::Connection>> idle_;
};

} // namespace Star::Backend
