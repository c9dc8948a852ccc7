#include "backend/Schema.h"

#include <array>
#include <string>

#include "platform/runtime/Log.h"

namespace Star::Backend {
namespace {

// Each entry moves the schema from version i to i + 1. Entries are never edited once shipped:
// a change is a new entry.
constexpr std::array kMigrations = {
    R"sql(
CREATE TABLE accounts (
    uid           INTEGER PRIMARY KEY,
    device_id     TEXT    NOT NULL UNIQUE,
    account_type  INTEGER NOT NULL DEFAULT 0,
    nick_name     TEXT    NOT NULL DEFAULT '',
    avatar        TEXT    NOT NULL DEFAULT '',
    wechat_openid TEXT    UNIQUE,
    first_login   INTEGER NOT NULL,
    last_play_day INTEGER NOT NULL,
    play_days     INTEGER NOT NULL DEFAULT 1,
    cash          INTEGER NOT NULL DEFAULT 0 CHECK (cash >= 0),
    flagged_at    INTEGER
);
CREATE TABLE tokens (
    token_hash TEXT    PRIMARY KEY,
    uid        INTEGER NOT NULL REFERENCES accounts(uid),
    created_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE ledger (
    id      INTEGER PRIMARY KEY,
    uid     INTEGER NOT NULL REFERENCES accounts(uid),
    at      INTEGER NOT NULL,
    delta   INTEGER NOT NULL,
    reason  TEXT    NOT NULL,
    balance INTEGER NOT NULL CHECK (balance >= 0)
);
CREATE INDEX ledger_by_account ON ledger(uid, at);
CREATE TABLE daily_usage (
    uid              INTEGER NOT NULL REFERENCES accounts(uid),
    day              INTEGER NOT NULL,
    cash_granted     INTEGER NOT NULL DEFAULT 0,
    withdrawals      INTEGER NOT NULL DEFAULT 0,
    fans             INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (uid, day)
) WITHOUT ROWID;
CREATE INDEX daily_usage_by_fans ON daily_usage(day, fans);
CREATE TABLE rank_rewards (
    uid         INTEGER NOT NULL REFERENCES accounts(uid),
    day         INTEGER NOT NULL,
    ranking     INTEGER NOT NULL,
    reward_cash INTEGER NOT NULL,
    drawn_at    INTEGER,
    PRIMARY KEY (uid, day)
) WITHOUT ROWID;
CREATE TABLE withdrawals (
    id     INTEGER PRIMARY KEY,
    uid    INTEGER NOT NULL REFERENCES accounts(uid),
    at     INTEGER NOT NULL,
    sku_id INTEGER NOT NULL,
    type   INTEGER NOT NULL,
    amount INTEGER NOT NULL CHECK (amount > 0)
);
CREATE INDEX withdrawals_by_account ON withdrawals(uid, at);
CREATE TABLE seen_requests (
    sign TEXT    PRIMARY KEY,
    t    INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX seen_requests_by_t ON seen_requests(t);
)sql",
    // A resent envelope is known by its signature and IV, so that the game may send the same
    // request twice in one second (two equal rewards) and have both counted.
    R"sql(
DELETE FROM seen_requests;
ALTER TABLE seen_requests RENAME COLUMN sign TO replay_key;
)sql",
    // A resent envelope of a path that changes something gets the answer it got the first time
    // (path, code, message and record). Marks are kept in the order of their t, which is the
    // server's clock when sent: new marks land together at the end of the table, and the purge
    // cuts its start. A login revokes the account's earlier tokens, and tokens expire.
    R"sql(
CREATE TABLE seen_answers (
    t          INTEGER NOT NULL,
    replay_key TEXT    NOT NULL,
    path       TEXT,
    code       INTEGER,
    message    TEXT,
    data       TEXT,
    PRIMARY KEY (t, replay_key)
) WITHOUT ROWID;
INSERT INTO seen_answers (t, replay_key) SELECT t, replay_key FROM seen_requests;
DROP TABLE seen_requests;
ALTER TABLE seen_answers RENAME TO seen_requests;
CREATE INDEX tokens_by_account ON tokens(uid);
CREATE INDEX tokens_by_age ON tokens(created_at);
DROP INDEX ledger_by_account;
CREATE INDEX ledger_by_reason ON ledger(uid, reason, at);
)sql",
};

int UserVersion(Sqlite::Connection& db) {
    Sqlite::Statement query(db, "PRAGMA user_version");
    return static_cast<int>(query.OptionalInt().value_or(0));
}

} // namespace

int SchemaVersion() { return static_cast<int>(kMigrations.size()); }

void MigrateSchema(Sqlite::Connection& db) {
    for (;;) {
        Sqlite::Transaction transaction(db);
        const int version = UserVersion(db);
        if (version > SchemaVersion()) {
            throw Sqlite::Error(0, "database schema version " + std::to_string(version) +
                                       " is newer than this build's " + std::to_string(SchemaVersion()));
        }
        if (version == SchemaVersion()) return;
        db.Execute(kMigrations[static_cast<size_t>(version)]);
        db.Execute("PRAGMA user_version = " + std::to_string(version + 1));
        transaction.Commit();
        Engine::Debug::LogFormat("database schema migrated to version {0}", version + 1);
    }
}

} // namespace Star::Backend
