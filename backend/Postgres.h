#pragma once
// The PostgreSQL database through libpq: the storage of several service instances behind one
// load balancer. Parameters travel typed (int8, text), statements are written as for SQLite
// and translated ("?N" and "?" become "$N"). A lost connection is reported as Unavailable and
// reconnected on the next use.
#include <string>

#include "backend/Db.h"

struct pg_conn;

namespace Star::Backend::Postgres {

class PgConnection final : public Db::Connection {
public:
    // `url` is a libpq connection URL ("postgresql://…"); `busyTimeoutMs` bounds every wait for
    // a lock.
    PgConnection(std::string url, int busyTimeoutMs, Access access = Access::ReadWrite);
    ~PgConnection() override;

    Db::Dialect Kind() const override { return Db::Dialect::Postgres; }
    void Execute(std::string_view sql) override;
    int Changes() const override { return changes_; }
    bool InTransaction() const override;
    void Begin(Mode mode) override;
    void LockAccount(std::int64_t uid) override;
    bool Healthy() override;

    pg_conn* Handle() const { return conn_; }
    void SetChanges(int changes) { changes_ = changes; }
    // Counts the connections made: statements prepared on an earlier one are prepared again.
    int Generation() const { return generation_; }
    std::string NextStatementName() { return "star" + std::to_string(++statements_); }

protected:
    std::unique_ptr<Db::Cursor> Prepare(std::string_view sql) override;

private:
    void Connect();

    std::string url_;
    int busyTimeoutMs_;
    Access access_;
    pg_conn* conn_ = nullptr;
    int changes_ = 0;
    int generation_ = 0;
    int statements_ = 0;
};

// "?N" and "?" as "$N".
std::string Translate(std::string_view sql);

} // namespace Star::Backend::Postgres
