#pragma once
// The database's schema, versioned (SQLite: PRAGMA user_version; PostgreSQL: the table
// schema_version) and migrated forward on start, one transaction per step; instances that start
// together on one PostgreSQL database take turns on an advisory lock.
#include <memory>

#include "backend/Db.h"

namespace Star::Backend {

// The version this build writes.
int SchemaVersion(Db::Dialect dialect = Db::Dialect::Sqlite);

// Brings the database up to SchemaVersion() in one transaction per step. A database written by a
// newer build is refused (Db::Error) rather than guessed at.
void MigrateSchema(Db::Connection& db);

// Opens the database at `location` (creating the folder of an SQLite file when it is missing)
// and migrates it: what the service and the admin commands do first.
std::unique_ptr<Db::Connection> OpenMigrated(const Db::Location& location, int busyTimeoutMs);

} // namespace Star::Backend
