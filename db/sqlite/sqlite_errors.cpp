/*
 * Turns a failed call's result code into the driver's DbError, masking to the low byte so extended
 * busy and locked codes match; a null message falls back to SQLite's text.
 */
#include "db/sqlite/sqlite_errors.h"

#include <sqlite3.h>

namespace rt::db::sqlite {
namespace {

// SQL Server's number for its lock time-out.
constexpr int kLockTimeoutNumber = 1222;

}  // namespace

bool IsBusyOrLocked(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

DbError SqliteError(int resultCode, const char* message) {
  if (IsBusyOrLocked(resultCode)) return DbError(kLockTimeoutMessage, kLockTimeoutNumber);
  return DbError(message != nullptr ? message : sqlite3_errstr(resultCode));
}

}  // namespace rt::db::sqlite
