#include "backend/ConnectionPool.h"

namespace Star::Backend {

ConnectionPool::ConnectionPool(const std::string& path, int busyTimeoutMs, int size, Sqlite::Connection::Access access) {
    for (int i = 0; i < size; ++i) idle_.push_back(std::make_unique<Sqlite::Connection>(path, busyTimeoutMs, access));
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void ConnectionPool::Return(std::unique_ptr<Sqlite::Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}

} // namespace Star::Backend
