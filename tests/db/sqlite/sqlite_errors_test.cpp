// The embedded driver's errors, classified by SQLite's result code (primary
// or extended), never by the message: a busy or locked database is SQL
// Server's lock time-out; anything else keeps SQLite's message.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/sqlite/sqlite_errors.h"

namespace rt::db::sqlite {
namespace {

// One row of the table below: the result code and message given to SqliteError, then the message
// and native code the DbError must carry. A native code of 1222 also marks the rows IsBusyOrLocked
// must accept, and 0 marks every other row.
struct ErrorCase {
  const char* what;
  int code;
  const char* message;
  std::string expectedMessage;
  int expectedNative;
};

// The busy and locked rows mix primary codes with extended ones, so SQLITE_BUSY_SNAPSHOT must
// classify as SQLITE_BUSY does. Two rows pull code and message apart. SQLITE_ERROR with the text
// "database is locked" stays an ordinary error with that text. SQLITE_BUSY with unrelated text
// still becomes the lock time-out message.
TEST(SqliteErrors, AreClassifiedByTheResultCode) {
  const std::string lockTimeout = kLockTimeoutMessage;
  const std::vector<ErrorCase> cases = {
      {"busy", SQLITE_BUSY, "database is locked", lockTimeout, 1222},
      {"busy while recovering", SQLITE_BUSY_RECOVERY, "database is locked", lockTimeout, 1222},
      {"busy on a stale snapshot", SQLITE_BUSY_SNAPSHOT, "database is locked", lockTimeout, 1222},
      {"busy past the busy time-out", SQLITE_BUSY_TIMEOUT, "database is locked", lockTimeout, 1222},
      {"locked", SQLITE_LOCKED, "database table is locked", lockTimeout, 1222},
      {"locked by a shared cache", SQLITE_LOCKED_SHAREDCACHE, "database table is locked: T", lockTimeout, 1222},
      {"locked by a virtual table", SQLITE_LOCKED_VTAB, "database table is locked", lockTimeout, 1222},
      {"a unique constraint keeps its message", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: T.a",
       "UNIQUE constraint failed: T.a", 0},
      {"a primary key too", SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: T.id",
       "UNIQUE constraint failed: T.id", 0},
      {"a foreign key too", SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed",
       "FOREIGN KEY constraint failed", 0},
      {"a NOT NULL too", SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: T.a",
       "NOT NULL constraint failed: T.a", 0},
      {"a missing table too", SQLITE_ERROR, "no such table: X", "no such table: X", 0},
      {"an I/O error too", SQLITE_IOERR_WRITE, "disk I/O error", "disk I/O error", 0},
      {"a read-only database too", SQLITE_READONLY, "attempt to write a readonly database",
       "attempt to write a readonly database", 0},
      {"a message that speaks of a lock is no lock time-out", SQLITE_ERROR, "database is locked", "database is locked",
       0},
      {"a lock time-out is one whatever the message", SQLITE_BUSY, "something else", lockTimeout, 1222},
      {"no message: SQLite's text for the code", SQLITE_CANTOPEN, nullptr, sqlite3_errstr(SQLITE_CANTOPEN), 0},
  };
  // The third check ties IsBusyOrLocked to exactly the rows given native code 1222, so the
  // predicate and SqliteError cannot disagree on what counts as a lock. Each failure is labelled
  // with its row's description.
  for (const auto& c : cases) {
    // For the row with a null message, the expected text is sqlite3_errstr of the code, which is
    // SQLite's generic wording for that code.
    const DbError error = SqliteError(c.code, c.message);
    EXPECT_EQ(std::string(error.what()), c.expectedMessage) << c.what;
    EXPECT_EQ(error.NativeCode(), c.expectedNative) << c.what;
    EXPECT_EQ(IsBusyOrLocked(c.code), c.expectedNative == 1222) << c.what;
  }
}

// A file of its own per test, gone with the test.
class TempDatabase {
 public:
  // The name joins the run's random seed with a process-wide atomic counter, so each TempDatabase
  // in a run gets its own file. With seed 7 the first is rt_sqlite_errors_7_0.db and the next
  // rt_sqlite_errors_7_1.db. The remove clears a file already there under that name.
  TempDatabase() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("rt_sqlite_errors_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(counter++) + ".db");
    std::filesystem::remove(path_);
  }
  // Removes the database and the -wal, -shm and -journal files SQLite may create beside it. The
  // error_code overload keeps an absent file or a failed removal from throwing out of the
  // destructor.
  ~TempDatabase() {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path_.string() + suffix, ignored);
  }
  std::string File() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Extended result codes are turned on so a failure comes back as, say, SQLITE_CONSTRAINT_UNIQUE
// rather than plain SQLITE_CONSTRAINT. A failed open is only recorded with EXPECT, because ASSERT
// cannot be used in a function that returns a value.
sqlite3* OpenWithExtendedCodes(const std::string& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

// The codes SQLite really gives, with extended result codes on as the driver
// has them.
TEST(SqliteErrors, TheCodesSqliteGivesClassifyAsExpected) {
  TempDatabase file;
  sqlite3* holder = OpenWithExtendedCodes(file.File());
  sqlite3* waiter = OpenWithExtendedCodes(file.File());
  ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE T (a INTEGER UNIQUE NOT NULL)", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);

  int rc = sqlite3_exec(holder, "INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr);
  EXPECT_EQ(rc, SQLITE_CONSTRAINT_UNIQUE);
  DbError error = SqliteError(rc, sqlite3_errmsg(holder));
  EXPECT_EQ(error.NativeCode(), 0);
  EXPECT_EQ(std::string(error.what()), "UNIQUE constraint failed: T.a");

  // BEGIN EXCLUSIVE makes holder take the write lock at once. A busy time-out of zero makes
  // waiter's insert fail at once instead of retrying. Which busy or locked code comes back is left
  // open, hence the IsBusyOrLocked check with rc in its failure text.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(waiter, 0);
  rc = sqlite3_exec(waiter, "INSERT INTO T VALUES (2)", nullptr, nullptr, nullptr);
  EXPECT_TRUE(IsBusyOrLocked(rc)) << rc;
  error = SqliteError(rc, sqlite3_errmsg(waiter));
  EXPECT_EQ(error.NativeCode(), 1222);
  EXPECT_EQ(std::string(error.what()), kLockTimeoutMessage);
  // Rolling back releases holder's lock before both handles are closed.
  ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

  sqlite3_close_v2(waiter);
  sqlite3_close_v2(holder);
}

}  // namespace
}  // namespace rt::db::sqlite
