#pragma once
// The database's schema, versioned (SQLite: PRAGMA user_version; PostgreSQL: the table
// schema_version) and migrated forward on start, one transaction per step; instances that start
// together on one PostgreSQL database take turns on an advisory lock.
#include "backend/Db.h"

namespace Star::Backend {

// The version this build writes.
int SchemaVersion(Db::Dialect dialect = Db::Dialect::Sqlite);

// Brings the database up to SchemaVersion() in one transaction per step. A database written by a
// newer build is refused (Db::Error) rather than guessed at.
void MigrateSchema(Db::Connection& db);

} // namespace Star::Backend
