// The database file: settings of every connection, versioned migrations, the balance floor.
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/Schema.h"
#include "backend/Sqlite.h"
#include "tests/support/TempDir.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

std::int64_t Pragma(Db::Connection& db, const char* name) {
    Db::Statement query(db, std::string("PRAGMA ") + name);
    return query.OptionalInt().value_or(-1);
}

TEST(BackendSchema, MigratesOnceAndKeepsData) {
    TempDir dir;
    const std::string path = dir / "db.sqlite3";
    {
        // The inner scope destroys this connection before the second one opens, so the row counted
        // later must come from the file.
        Sqlite::SqliteConnection db(path, 1000);
        MigrateSchema(db);
        EXPECT_EQ(Pragma(db, "user_version"), SchemaVersion());
        Db::Statement insert(db, "INSERT INTO accounts (device_id, first_login, last_play_day) VALUES (?, ?, ?)");
        insert.BindAll("device", 1, 1).Run();
    }
    Sqlite::SqliteConnection again(path, 1000);
    MigrateSchema(again);  // a second start changes nothing
    Db::Statement count(again, "SELECT COUNT(*) FROM accounts");
    EXPECT_EQ(count.OptionalInt(), 1);
    // SQLite keeps synchronous and foreign_keys per connection, not in the file, so reading them
    // on the second connection shows that they are set again each time.
    EXPECT_EQ(Pragma(again, "synchronous"), 2);  // FULL
    EXPECT_EQ(Pragma(again, "foreign_keys"), 1);
    // The journal mode comes back as text, so the integer helper can't read it.
    Db::Statement mode(again, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
}

TEST(BackendSchema, RefusesADatabaseOfANewerBuild) {
    TempDir dir;
    Sqlite::SqliteConnection db(dir / "db.sqlite3", 1000);
    // One above the newest version this build knows is the smallest value that has to be refused.
    db.Execute("PRAGMA user_version = " + std::to_string(SchemaVersion() + 1));
    EXPECT_THROW(MigrateSchema(db), Db::Error);
}

TEST(BackendSchema, TheBalanceCannotGoNegativeEvenByHand) {
    TempDir dir;
    Sqlite::SqliteConnection db(dir / "db.sqlite3", 1000);
    MigrateSchema(db);
    db.Execute("INSERT INTO accounts (device_id, first_login, last_play_day) VALUES ('d', 1, 1)");
    // The statement goes straight to the connection, past the service's own balance checks, so the
    // refusal has to come from the database.
    EXPECT_THROW(db.Execute("UPDATE accounts SET cash = -1"), Db::Error);
}

TEST(BackendSchema, AnUncommittedTransactionLeavesNothing) {
    TempDir dir;
    Sqlite::SqliteConnection db(dir / "db.sqlite3", 1000);
    MigrateSchema(db);
    {
        // The scope ends without Commit, so the destructor has to undo the insert. The count runs
        // on the same connection, which would see its own pending row; 0 therefore means rolled
        // back, not merely hidden.
        Db::Transaction transaction(db);
        db.Execute("INSERT INTO accounts (device_id, first_login, last_play_day) VALUES ('d', 1, 1)");
    }
    Db::Statement count(db, "SELECT COUNT(*) FROM accounts");
    EXPECT_EQ(count.OptionalInt(), 0);
}

TEST(BackendSchema, OpeningMakesAMissingFolderAndTakesABareFileName) {
    TempDir dir;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());  // a bare name lives in the current folder
    // The first path needs two folders made; the second has no parent folder at all.
    for (const std::string file : {"new/folder/db.sqlite3", "bare.sqlite3"}) {
        SCOPED_TRACE(file);
        EXPECT_NO_THROW({
            const auto db = OpenMigrated(Db::Location{Db::Dialect::Sqlite, file}, 1000);
            EXPECT_EQ(Pragma(*db, "user_version"), SchemaVersion());
        });
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / file));
    }
    // The current folder belongs to the whole process, so it is put back for later tests. The loop
    // uses EXPECT checks, which don't return early, so a failed one still reaches this line.
    std::filesystem::current_path(before);
}

} // namespace
} // namespace StarTest
