#pragma once
// A thin RAII layer over SQLite: connections, prepared statements with bound parameters, and
// transactions that roll back unless committed. Every failure throws Sqlite::Error.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Star::Backend::Sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int Code() const { return code_; }
    // The database was locked for longer than the busy time-out.
    bool IsBusy() const;

private:
    int code_;
};

class Connection {
public:
    // Opens (creating when missing) the file with the service's settings: WAL, a busy time-out,
    // synchronous=FULL and foreign keys. A read-only connection refuses every write (a guard for
    // the connections that serve the paths which only read).
    enum class Access { ReadWrite, ReadOnly };
    Connection(const std::string& path, int busyTimeoutMs, Access access = Access::ReadWrite);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements that take no parameters.
    void Execute(std::string_view sql);
    std::int64_t LastInsertRowId() const;
    int Changes() const;
    // Whether a transaction is open (a failed statement may have ended it).
    bool InTransaction() const;
    sqlite3* Handle() const { return db_; }

private:
    friend class Statement;
    // Prepared statements are kept per SQL text and reused: preparing costs more than running
    // the short statements of a request.
    using Idle = std::vector<sqlite3_stmt*>;
    // A prepared statement for `sql`, and the list it goes back to when done.
    std::pair<sqlite3_stmt*, Idle*> Take(std::string_view sql);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Idle, TextHash, std::equal_to<>> cache_;  // nodes never move
};

class Statement {
public:
    Statement(Connection& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQL's "?".
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindNull(int index);

    // Binds every argument in order, from parameter 1.
    template <class... A>
    Statement& BindAll(const A&... args) {
        int index = 0;
        (BindOne(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false when there are no more.
    bool Step();
    // Steps a statement that yields no rows.
    void Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

    // The first column of the first row, if there is one.
    std::optional<std::int64_t> OptionalInt();

private:
    template <class V>
    void BindOne(int index, const V& value) {
        if constexpr (std::is_integral_v<V>) Bind(index, static_cast<std::int64_t>(value));
        else Bind(index, std::string_view(value));
    }
    [[noreturn]] void Fail(int code) const;

    Connection& db_;
    sqlite3_stmt* stmt_ = nullptr;
    Connection::Idle* idle_ = nullptr;
};

// A transaction that rolls back when destroyed uncommitted. Immediate (the default) takes the
// write lock at once, so a read-then-write can never be overtaken by another writer between its
// read and its write; Read is a plain deferred transaction for requests that only read.
class Transaction {
public:
    enum class Mode { Immediate, Read };
    explicit Transaction(Connection& db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& db_;
    bool open_ = true;
};

} // namespace Star::Backend::Sqlite
