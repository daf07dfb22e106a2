#pragma once
// What a failed SQLite call is, by its result code (never by its message):
// the embedded driver runs with extended result codes on, and an extended
// code holds its primary code in the low byte.

#include "db/error.h"

namespace rt::db::sqlite {

// Whether the result code (primary or extended) says the database is busy
// or locked: SQLITE_BUSY, SQLITE_LOCKED and their extended codes
// (SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED_SHAREDCACHE, ...).
bool IsBusyOrLocked(int resultCode);

// The DbError a failed call raises: a busy or locked database is SQL
// Server's lock time-out (kLockTimeoutMessage, 1222); any other failure keeps
// SQLite's message, without a number.
DbError SqliteError(int resultCode, const char* message);

}  // namespace rt::db::sqlite
