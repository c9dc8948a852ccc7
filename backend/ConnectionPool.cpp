#include "backend/ConnectionPool.h"

namespace Star::Backend {

ConnectionPool::ConnectionPool(const Db::Location& location, int busyTimeoutMs, int size, Db::Connection::Access access) {
    for (int i = 0; i < size; ++i) idle_.push_back(Db::Open(location, busyTimeoutMs, access));
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    lock.unlock();
    connection->Healthy();
    return Lease(*this, std::move(connection));
}

void ConnectionPool::Return(std::unique_ptr<Db::Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}

} // namespace Star::Backend
