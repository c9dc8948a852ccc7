#pragma once
// The database's schema, versioned by PRAGMA user_version and migrated forward on start.
#include "backend/Sqlite.h"

namespace Star::Backend {

// The version this build writes.
int SchemaVersion();

// Brings the database up to SchemaVersion() in one transaction per step. A database written by a
// newer build is refused (Sqlite::Error) rather than guessed at.
void MigrateSchema(Sqlite::Connection& db);

} // namespace Star::Backend
