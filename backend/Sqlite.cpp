#include "backend/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace Star::Backend::Sqlite {
namespace {

[[noreturn]] void Throw(sqlite3* db, int code, std::string_view what) {
    std::string message(what);
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw Db::Error(IsBusyCode(code) ? Db::Error::Kind::Busy : Db::Error::Kind::Other, message);
}

class SqliteCursor final : public Db::Cursor {
public:
    SqliteCursor(sqlite3* db, std::string_view sql) : db_(db) {
        const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
        if (rc != SQLITE_OK) Throw(db, rc, "prepare");
    }
    ~SqliteCursor() override { sqlite3_finalize(stmt_); }

    void Bind(int index, std::int64_t value) override { Check(sqlite3_bind_int64(stmt_, index, value)); }
    void Bind(int index, std::string_view text) override {
        Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void BindNull(int index) override { Check(sqlite3_bind_null(stmt_, index)); }

    bool Step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Throw(db_, rc, "statement");
    }

    std::int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    bool IsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    void Reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Throw(db_, rc, "statement");
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The write-ahead log as a file of its own: syncing it makes every commit written to it durable.
// The log is kept when connections close (SQLITE_FCNTL_PERSIST_WAL), so the descriptor always
// names the live file; should it be replaced all the same, it is opened again by its path.
class WalFile {
public:
    explicit WalFile(std::string path) : path_(std::move(path)) { Reopen(); }
    ~WalFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    WalFile(const WalFile&) = delete;
    WalFile& operator=(const WalFile&) = delete;

    void Sync() {
        std::lock_guard lock(mutex_);
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || info.st_nlink == 0) Reopen();
        if (::fdatasync(fd_) != 0) {
            throw Db::Error(Db::Error::Kind::Other, "syncing " + path_ + " failed: " + std::strerror(errno));
        }
    }

private:
    void Reopen() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw Db::Error(Db::Error::Kind::Other, "cannot open " + path_ + ": " + std::strerror(errno));
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

    const std::string path_;
    std::mutex mutex_;
    int fd_ = -1;
};

// Before the library's first use: no statistics of its memory, which would take a lock shared by
// every connection at each allocation.
void ConfigureOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

// What the writer's commits tell the connection that checkpoints for it.
struct SqliteConnection::Checkpoints {
    Db::CheckpointPages pages;
    std::unique_ptr<SqliteConnection> connection;  // used on the checkpointing thread alone
    std::atomic<int> logPages{0};                   // the log's length after the last commit
    int lastPass = 0;                               // its length at the last checkpoint
};

namespace {

// After each commit of a connection whose checkpoints are deferred, in place of the library's
// automatic checkpoint. A copy of the writer's own that fails (or finds another under way) is
// tried again after the next commit.
int AfterCommit(void* checkpoints, sqlite3* db, const char* name, int logPages) {
    auto& state = *static_cast<SqliteConnection::Checkpoints*>(checkpoints);
    state.logPages = logPages;
    if (logPages >= state.pages.byWriter) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

bool IsBusyCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs, Access access)
    : path_(path), busyTimeoutMs_(busyTimeoutMs) {
    ConfigureOnce();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
        std::string message = "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Db::Error(Db::Error::Kind::Other, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // A larger page cache and memory-mapped reads: a request's few look-ups then rarely leave memory.
    Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-32768; "
            "PRAGMA mmap_size=268435456;");
    if (access == Access::ReadOnly) Execute("PRAGMA query_only=ON;");
}

SqliteConnection::~SqliteConnection() {
    if (checkpoints_) sqlite3_wal_hook(db_, nullptr, nullptr);
    // The cached statements are finalized after this, with the base class; sqlite3_close_v2
    // keeps the handle until the last of them is.
    sqlite3_close_v2(db_);
}

void SqliteConnection::Execute(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    if (const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw Db::Error(IsBusyCode(rc) ? Db::Error::Kind::Busy : Db::Error::Kind::Other, message);
    }
}

int SqliteConnection::Changes() const { return sqlite3_changes(db_); }

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::Begin(Mode mode) { Execute(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN"); }

// In WAL mode synchronous=NORMAL writes a commit to the log without syncing it; checkpoints
// still sync the log before copying it into the database, and the database after. The log's
// own sync is then the caller's, who acknowledges nothing before it.
std::function<void()> SqliteConnection::DeferCommitSyncs() {
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    Execute("PRAGMA synchronous=NORMAL; SELECT COUNT(*) FROM sqlite_schema;");  // the read opens the log
    const char* wal = sqlite3_filename_wal(sqlite3_db_filename(db_, "main"));
    if (!wal || !*wal) throw Db::Error(Db::Error::Kind::Other, "the database has no write-ahead log");
    auto file = std::make_shared<WalFile>(wal);
    return [file] { file->Sync(); };
}

std::function<bool()> SqliteConnection::DeferCheckpoints(Db::CheckpointPages pages) {
    auto state = std::make_shared<Checkpoints>();
    state->pages = pages;
    state->connection = std::make_unique<SqliteConnection>(path_, busyTimeoutMs_);
    checkpoints_ = state;
    sqlite3_wal_hook(db_, AfterCommit, state.get());
    return [state] {
        const int logPages = state->logPages.load();
        if (logPages < state->lastPass) state->lastPass = 0;  // the log started over
        if (logPages - state->lastPass < state->pages.apart) return false;
        state->lastPass = logPages;
        sqlite3* db = state->connection->db_;
        // Busy: the writer is finishing a copy of its own.
        const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && !IsBusyCode(rc)) Throw(db, rc, "checkpoint");
        return rc == SQLITE_OK;
    };
}

std::unique_ptr<Db::Cursor> SqliteConnection::Prepare(std::string_view sql) { return std::make_unique<SqliteCursor>(db_, sql); }

} // namespace Star::Backend::Sqlite
