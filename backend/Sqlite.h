#pragma once
// The SQLite database: one file, WAL, a busy time-out, synchronous=FULL and foreign keys.
#include <string>

#include "backend/Db.h"

struct sqlite3;

namespace Star::Backend::Sqlite {

class SqliteConnection final : public Db::Connection {
public:
    // Opens (creating when missing) the file.
    SqliteConnection(const std::string& path, int busyTimeoutMs, Access access = Access::ReadWrite);
    ~SqliteConnection() override;

    Db::Dialect Kind() const override { return Db::Dialect::Sqlite; }
    void Execute(std::string_view sql) override;
    int Changes() const override;
    bool InTransaction() const override;
    void Begin(Mode mode) override;
    std::function<void()> DeferCommitSyncs() override;

protected:
    std::unique_ptr<Db::Cursor> Prepare(std::string_view sql) override;

private:
    sqlite3* db_ = nullptr;
};

// Whether an SQLite result code means "locked; try again".
bool IsBusyCode(int code);

} // namespace Star::Backend::Sqlite
