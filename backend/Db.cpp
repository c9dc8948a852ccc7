#include "backend/Db.h"

#include "backend/Postgres.h"
#include "backend/Sqlite.h"

namespace Star::Backend::Db {

std::pair<std::unique_ptr<Cursor>, Connection::Idle*> Connection::Take(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(std::string(sql), Idle{}).first;
    Idle& idle = it->second;
    if (!idle.empty()) {
        auto cursor = std::move(idle.back());
        idle.pop_back();
        return {std::move(cursor), &idle};
    }
    return {Prepare(sql), &idle};
}

Statement::Statement(Connection& db, std::string_view sql) { std::tie(cursor_, idle_) = db.Take(sql); }

Statement::~Statement() {
    cursor_->Reset();
    idle_->push_back(std::move(cursor_));
}

Transaction::Transaction(Connection& db, Connection::Mode mode) : db_(db) { db_.Begin(mode); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (db_.InTransaction()) db_.Execute("ROLLBACK");
    } catch (const Error&) {
        // A failed statement may already have ended the transaction; nothing is left to undo.
    }
}

void Transaction::Commit() {
    db_.Execute("COMMIT");
    open_ = false;
}

std::optional<Location> ParseLocation(std::string_view url) {
    if (url.starts_with("sqlite:") && url.size() > 7) return Location{Dialect::Sqlite, std::string(url.substr(7))};
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return Location{Dialect::Postgres, std::string(url)};
    return std::nullopt;
}

std::unique_ptr<Connection> Open(const Location& location, int busyTimeoutMs, Connection::Access access) {
    if (location.dialect == Dialect::Postgres) return std::make_unique<Postgres::PgConnection>(location.target, busyTimeoutMs, access);
    return std::make_unique<Sqlite::SqliteConnection>(location.target, busyTimeoutMs, access);
}

std::string Describe(const Location& location) {
    if (location.dialect == Dialect::Sqlite) return "sqlite:" + location.target;
    // postgresql://user:password@host/db: the password never reaches the log.
    std::string url = location.target;
    const size_t scheme = url.find("://") + 3;
    const size_t at = url.find('@', scheme);
    const size_t colon = url.find(':', scheme);
    if (at != std::string::npos && colon != std::string::npos && colon < at) url.replace(colon + 1, at - colon - 1, "***");
    if (const size_t key = url.find("password="); key != std::string::npos) {
        const size_t value = key + 9;
        const size_t end = url.find('&', value);
        url.replace(value, end == std::string::npos ? std::string::npos : end - value, "***");
    }
    return url;
}

} // namespace Star::Backend::Db
