/*
 * Runs SQL written with question-mark parameters on PostgreSQL through libpq. PgConnection owns
 * the link and hands out cursors over translated text; a cursor collects bound values, sends
 * nothing until the first Step, then holds the whole result in memory while Step moves a row index
 * over it. Cursors share the connection's generation number, which tells them that a prepared
 * statement belonged to an earlier link, and its change count, which the latest statement
 * overwrites. Failed statements pass through Checked, which throws a Db::Error whose kind callers
 * can act on.
 */
#include "backend/Postgres.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

#include "platform/runtime/Log.h"

namespace Star::Backend::Postgres {
namespace {

constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The link is checked before the result, so a dead connection counts as Unavailable whatever error
// came with it. For example, a deadlock (40P01) is Busy, a server shutdown (57P01) Unavailable,
// and a unique violation (23505) Other.
Db::Error::Kind KindOf(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) != CONNECTION_OK) return Db::Error::Kind::Unavailable;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return Db::Error::Kind::Unavailable;  // no answer at all: the link broke
    const std::string_view code(state);
    if (code == "40001" || code == "40P01" || code == "55P03" || code == "57014") return Db::Error::Kind::Busy;
    if (code.starts_with("08") || code.starts_with("57P")) return Db::Error::Kind::Unavailable;
    return Db::Error::Kind::Other;
}

// Fails unless the result is a success; answers it.
Result Checked(PGconn* conn, PGresult* raw, std::string_view what) {
    Result result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    std::string message(what);
    message += ": ";
    message += result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw Db::Error(KindOf(conn, result.get()), message);
}

class PgCursor final : public Db::Cursor {
public:
    PgCursor(PgConnection& db, std::string sql) : db_(db), sql_(std::move(sql)) {}

    void Bind(int index, std::int64_t value) override { Slot(index) = {std::to_string(value), kInt8, false}; }
    void Bind(int index, std::string_view text) override { Slot(index) = {std::string(text), kText, false}; }
    void BindNull(int index) override { Slot(index) = {{}, 0, true}; }

    bool Step() override {
        if (!result_) Run();
        return ++row_ < PQntuples(result_.get());
    }

    std::int64_t Int(int column) const override {
        // Values arrive as text, booleans as t or f. A NULL arrives as an empty string and so
        // reads as 0; IsNull tells the two apart.
        const char* value = PQgetvalue(result_.get(), row_, column);
        if (value[0] == 't' && value[1] == '\0') return 1;
        if (value[0] == 'f' && value[1] == '\0') return 0;
        return std::strtoll(value, nullptr, 10);
    }
    std::string Text(int column) const override {
        return std::string(PQgetvalue(result_.get(), row_, column), static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
    }
    bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }

    void Reset() override {
        result_.reset();
        row_ = -1;
        params_.clear();
    }

private:
    struct Param {
        std::string text;
        Oid type = 0;
        bool null = true;
    };

    // Indexes start at 1. Binding 3 first makes three slots, and the two still unbound would be
    // sent as NULL.
    Param& Slot(int index) {
        if (static_cast<size_t>(index) > params_.size()) params_.resize(static_cast<size_t>(index));
        return params_[static_cast<size_t>(index - 1)];
    }

    void Run() {
        std::vector<Oid> types;
        std::vector<const char*> values;
        for (const Param& param : params_) {
            types.push_back(param.type);
            values.push_back(param.null ? nullptr : param.text.c_str());
        }
        PGconn* conn = db_.Handle();
        // Prepared once per connection, with the types of its first run's parameters (a NULL's
        // type is left to the statement): later runs skip parsing and planning.
        if (name_.empty() || generation_ != db_.Generation()) {
            std::string name = db_.NextStatementName();
            Checked(conn, PQprepare(conn, name.c_str(), sql_.c_str(), static_cast<int>(params_.size()), types.data()), "prepare");
            // Stored only after the prepare succeeded, so a failure makes the next run prepare
            // afresh under a new name.
            name_ = std::move(name);
            generation_ = db_.Generation();
        }
        result_ = Checked(conn, PQexecPrepared(conn, name_.c_str(), static_cast<int>(params_.size()), values.data(), nullptr, nullptr, 0),
                          "statement");
        const char* changed = PQcmdTuples(result_.get());
        db_.SetChanges(changed && *changed ? std::atoi(changed) : 0);
        row_ = -1;
    }

    PgConnection& db_;
    std::string sql_;
    std::string name_;
    int generation_ = 0;
    std::vector<Param> params_;
    Result result_;
    int row_ = -1;
};

} // namespace

// Numbered markers keep their number, so ?1 can appear twice and stay $1; bare ones count up from
// 1 on their own, so "?, ?" becomes "$1, $2".
std::string Translate(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '?') {
            out += sql[i];
            continue;
        }
        size_t digits = i + 1;
        while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9') ++digits;
        out += '$';
        if (digits > i + 1) {
            out.append(sql.substr(i + 1, digits - i - 1));
            // Leaves i on the last digit, since the loop adds one: for ?12 at position 4, digits
            // is 7 and i becomes 6.
            i = digits - 1;
        } else {
            out += std::to_string(++next);
        }
    }
    return out;
}

PgConnection::PgConnection(std::string url, int busyTimeoutMs, Access access)
    : url_(std::move(url)), busyTimeoutMs_(busyTimeoutMs), access_(access) {
    Connect();
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::Connect() {
    if (conn_) PQfinish(conn_);
    conn_ = PQconnectdb(url_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = "cannot connect to the database: ";
        message += PQerrorMessage(conn_);
        PQfinish(conn_);
        // Cleared so that neither the destructor nor the next Connect frees the same handle again.
        conn_ = nullptr;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        throw Db::Error(Db::Error::Kind::Unavailable, message);
    }
    ++generation_;
    // No notices on the log for every "already exists"; waits for locks are bounded.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Session settings are lost with the link, so Connect sends them each time; lock_timeout takes
    // a bare number as milliseconds.
    Execute("SET lock_timeout = " + std::to_string(busyTimeoutMs_) + "; SET client_min_messages = warning");
    if (access_ == Access::ReadOnly) Execute("SET default_transaction_read_only = on");
}

bool PgConnection::Healthy() {
    // Reads the status libpq already holds and sends nothing, so a link that broke unnoticed still
    // passes here and fails at the next statement.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    Engine::Debug::LogWarning("the database connection was lost; connecting again");
    try {
        Connect();
        return true;
    } catch (const Db::Error& error) {
        Engine::Debug::LogErrorFormat("{0}", error.what());
        return false;
    }
}

void PgConnection::Execute(std::string_view sql) {
    Result result = Checked(conn_, PQexec(conn_, std::string(sql).c_str()), "statement");
    const char* changed = PQcmdTuples(result.get());
    changes_ = changed && *changed ? std::atoi(changed) : 0;
}

bool PgConnection::InTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// A read transaction keeps one snapshot throughout, so its queries agree with each other while
// writers commit.
void PgConnection::Begin(Mode mode) { Execute(mode == Mode::Write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

// The row lock lasts until the transaction ends, so call this inside one; outside, it is released
// as soon as the statement finishes. An unknown uid locks nothing.
void PgConnection::LockAccount(std::int64_t uid) {
    Db::Statement lock(*this, "SELECT 1 FROM accounts WHERE uid = ? FOR UPDATE");
    lock.BindAll(uid).Run();
}

std::unique_ptr<Db::Cursor> PgConnection::Prepare(std::string_view sql) { return std::make_unique<PgCursor>(*this, Translate(sql)); }

} // namespace Star::Backend::Postgres
