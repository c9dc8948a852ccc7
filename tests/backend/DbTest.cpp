// The storage's texts: where the data lives, how a location is logged, and the statements as
// PostgreSQL spells their parameters.
#include <gtest/gtest.h>

#include "backend/Db.h"
#include "backend/Postgres.h"

namespace StarTest {
namespace {

using namespace Star::Backend;

// The prefix picks the dialect. "sqlite:" is cut off and the rest becomes the target, while a
// PostgreSQL URL stays whole as the target under either spelling of its scheme. A prefix with
// nothing after it, another scheme and a bare path give no location.
TEST(BackendDbText, ParsesTheTwoKindsOfLocation) {
    const struct {
        const char* url;
        std::optional<Db::Dialect> dialect;
        const char* target;
    } cases[] = {
        {"sqlite:data/star.sqlite3", Db::Dialect::Sqlite, "data/star.sqlite3"},
        {"postgresql://star@db/star", Db::Dialect::Postgres, "postgresql://star@db/star"},
        {"postgres://db/star", Db::Dialect::Postgres, "postgres://db/star"},
        {"sqlite:", std::nullopt, ""},
        {"mysql://db/star", std::nullopt, ""},
        {"data/star.sqlite3", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto location = Db::ParseLocation(c.url);
        // Has to stop the test on a mismatch: a location parsed where none is expected would lead
        // to reading an empty dialect below.
        ASSERT_EQ(location.has_value(), c.dialect.has_value());
        if (!location) continue;
        EXPECT_EQ(location->dialect, *c.dialect);
        EXPECT_EQ(location->target, c.target);
    }
}

// A password can stand after the user name or in the query. Either way just its value becomes
// three asterisks, and a URL without one comes back unchanged.
TEST(BackendDbText, ALoggedLocationNeverShowsThePassword) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"postgresql://star:s3cret@db:5432/star", "postgresql://star:***@db:5432/star"},
        {"postgresql://star@db:5432/star", "postgresql://star@db:5432/star"},
        {"postgresql://db/star?user=star&password=s3cret&sslmode=require", "postgresql://db/star?user=star&password=***&sslmode=require"},
        {"postgresql:///star?host=/run/pg&password=s3cret", "postgresql:///star?host=/run/pg&password=***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string logged = Db::Describe(*Db::ParseLocation(c.url));
        EXPECT_EQ(logged, c.logged);
        // Still catches a leak if an expected text in the table holds the password by mistake.
        EXPECT_EQ(logged.find("s3cret"), std::string::npos);
    }
    // The prefix that parsing cuts off is put back.
    EXPECT_EQ(Db::Describe({Db::Dialect::Sqlite, "data/star.sqlite3"}), "sqlite:data/star.sqlite3");
}

// A bare ? takes the next number, counting from 1. A numbered one keeps its own, so ?1 used twice
// stays one parameter, and ?12 is read with both digits.
TEST(BackendDbText, ParametersAreNumberedAsPostgreSqlSpellsThem) {
    const struct {
        const char* sql;
        const char* translated;
    } cases[] = {
        {"SELECT 1", "SELECT 1"},
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2"},
        {"UPDATE t SET a = a + ?1 WHERE b = ?2 AND a + ?1 > 0", "UPDATE t SET a = a + $1 WHERE b = $2 AND a + $1 > 0"},
        {"VALUES (?12)", "VALUES ($12)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Postgres::Translate(c.sql), c.translated) << c.sql;
}

} // namespace
} // namespace StarTest
