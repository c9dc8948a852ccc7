#pragma once
// The service's storage, whatever the database: connections, statements with bound parameters
// (written with "?" or "?N", as SQLite spells them; each database translates), and transactions
// that roll back unless committed. Two implementations: SQLite (the default, one file, nothing to
// set up) and PostgreSQL (several instances of the service on one shared database). Every
// failure throws Db::Error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Star::Backend::Db {

class Error : public std::runtime_error {
public:
    // Busy: locked past the time-out, or a conflict with another transaction; Unavailable: the
    // connection to the database is lost. Both are worth trying again.
    enum class Kind { Other, Busy, Unavailable };
    Error(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind GetKind() const { return kind_; }
    bool IsBusy() const { return kind_ != Kind::Other; }

private:
    Kind kind_;
};

// One prepared statement of a connection, reused between runs.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;
    virtual std::int64_t Int(int column) const = 0;  // a true/false column reads as 1/0
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    // Ready to run again: results dropped, parameters cleared.
    virtual void Reset() = 0;
};

enum class Dialect { Sqlite, Postgres };

// When the write-ahead log is copied into the database, in pages of the log: apart from the
// writer every `apart` pages; by the writer itself, between two transactions, once the log holds
// `byWriter`. A copy apart seldom reaches the log's end while commits keep coming, and the log
// starts over only from its end, so now and then the writer must finish the copy; the longer
// log (128 MiB at most with 4 KiB pages) makes that stop rarer.
struct CheckpointPages {
    int apart = 1000;
    int byWriter = 32000;
};

class Connection {
public:
    // A read-only connection refuses every write (a guard for the connections that serve the
    // paths which only read).
    enum class Access { ReadWrite, ReadOnly };
    // Write takes the write lock at once where the database has one (SQLite), so a read-then-
    // write is never overtaken; Read is a plain transaction for requests that only read.
    enum class Mode { Write, Read };

    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Dialect Kind() const = 0;
    // Runs one or more statements that take no parameters.
    virtual void Execute(std::string_view sql) = 0;
    // Rows changed by the last statement.
    virtual int Changes() const = 0;
    // Whether a transaction is open (a failed statement may have ended it).
    virtual bool InTransaction() const = 0;
    virtual void Begin(Mode mode) = 0;
    // Holds the account's row until the transaction ends, so that the requests of one account
    // take turns whichever instance of the service runs them. (SQLite has one writer: nothing
    // to do.)
    virtual void LockAccount(std::int64_t uid) { (void)uid; }
    // Whether the connection still works; false after the database went away.
    virtual bool Healthy() { return true; }
    // From now on this connection's commits leave the sync to the returned function, which makes
    // every commit so far durable and may run on another thread while the next transaction is
    // written; it throws Error when the disk refuses. Null where the database syncs its own
    // commits (PostgreSQL merges the syncs of commits that meet by itself).
    virtual std::function<void()> DeferCommitSyncs() { return nullptr; }
    // From now on the log's checkpoints (copying what the write-ahead log holds into the
    // database) are mostly the returned function's, which runs one on a connection of its own
    // once `pages.apart` pages were written since the last, so that they run on another thread
    // while this connection writes; it answers whether it ran one, and throws Error when the copy
    // fails (the log still holds every commit). Null where the database needs no such help
    // (PostgreSQL).
    virtual std::function<bool()> DeferCheckpoints(CheckpointPages pages) {
        (void)pages;
        return nullptr;
    }

protected:
    Connection() = default;
    virtual std::unique_ptr<Cursor> Prepare(std::string_view sql) = 0;

private:
    friend class Statement;
    using Idle = std::vector<std::unique_ptr<Cursor>>;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Prepared statements are kept per SQL text and reused: preparing costs more than running
    // the short statements of a request. Map nodes never move.
    std::pair<std::unique_ptr<Cursor>, Idle*> Take(std::string_view sql);

    std::unordered_map<std::string, Idle, TextHash, std::equal_to<>> cache_;
};

class Statement {
public:
    Statement(Connection& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQL's "?".
    Statement& Bind(int index, std::int64_t value) {
        cursor_->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view text) {
        cursor_->Bind(index, text);
        return *this;
    }
    Statement& BindNull(int index) {
        cursor_->BindNull(index);
        return *this;
    }

    // Binds every argument in order, from parameter 1.
    template <class... A>
    Statement& BindAll(const A&... args) {
        int index = 0;
        (BindOne(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false when there are no more.
    bool Step() { return cursor_->Step(); }
    // Steps a statement that yields no rows.
    void Run() {
        while (Step()) {
        }
    }

    std::int64_t Int(int column) const { return cursor_->Int(column); }
    std::string Text(int column) const { return cursor_->Text(column); }
    bool IsNull(int column) const { return cursor_->IsNull(column); }

    // The first column of the first row, if there is one.
    std::optional<std::int64_t> OptionalInt() {
        if (!Step() || IsNull(0)) return std::nullopt;
        return Int(0);
    }

private:
    template <class V>
    void BindOne(int index, const V& value) {
        if constexpr (std::is_integral_v<V>) Bind(index, static_cast<std::int64_t>(value));
        else Bind(index, std::string_view(value));
    }

    std::unique_ptr<Cursor> cursor_;
    Connection::Idle* idle_ = nullptr;
};

// A transaction that rolls back when destroyed uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& db, Connection::Mode mode = Connection::Mode::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& db_;
    bool open_ = true;
};

// Where the data lives: "sqlite:PATH" or "postgresql://…" (also "postgres://…").
struct Location {
    Dialect dialect = Dialect::Sqlite;
    std::string target;  // the file, or the PostgreSQL connection URL
};
// Nothing for a URL of neither kind.
std::optional<Location> ParseLocation(std::string_view url);

// Opens a connection to the location with the service's settings.
std::unique_ptr<Connection> Open(const Location& location, int busyTimeoutMs, Connection::Access access = Connection::Access::ReadWrite);

// The location as it may be logged: a PostgreSQL URL's password is left out.
std::string Describe(const Location& location);

} // namespace Star::Backend::Db
