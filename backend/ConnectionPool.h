#pragma once
// Database connections shared by the worker threads: one per worker, handed out and taken back.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/Sqlite.h"

namespace Star::Backend {

class ConnectionPool {
public:
    ConnectionPool(const std::string& path, int busyTimeoutMs, int size,
                   Sqlite::Connection::Access access = Sqlite::Connection::Access::ReadWrite);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Sqlite::Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.Return(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Sqlite::Connection& operator*() const { return *connection_; }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Sqlite::Connection> connection_;
    };

    // Waits while every connection is out.
    Lease Acquire();

private:
    void Return(std::unique_ptr<Sqlite::Connection> connection);

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Sqlite::Connection>> idle_;
};

} // namespace Star::Backend
