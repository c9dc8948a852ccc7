#pragma once
// The SQLite database: one file, WAL, a busy time-out, synchronous=FULL and foreign keys.
#include <memory>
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
    std::function<bool()> DeferCheckpoints(Db::CheckpointPages pages) override;

    struct Checkpoints;  // what the commits of a connection whose checkpoints are deferred note

protected:
    std::unique_ptr<Db::Cursor> Prepare(std::string_view sql) override;

private:
    const std::string path_;
    const int busyTimeoutMs_;
    sqlite3* db_ = nullptr;
    std::shared_ptr<Checkpoints> checkpoints_;  // set once the checkpoints are deferred
};

// Whether an SQLite result code means "locked; try again".
bool IsBusyCode(int code);

} // namespace Star::Backend::Sqlite
