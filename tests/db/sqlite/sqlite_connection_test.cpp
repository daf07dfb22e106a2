// What only the embedded driver does. What every driver does alike is the
// conformance suite's (tests/db/driver_conformance_test.cpp), which runs
// over this driver too.

#include "db/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "db/drivers.h"
#include "db/error.h"
#include "tests/db/sqlite/sqlite_test_db.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;

std::int64_t Count(Connection& c, StringView table) {
  return c.Execute(u"SELECT COUNT(*) FROM " + String(table)).rows.rows.at(0).at(0).AsInteger();
}

TEST(SqliteConnectionTest, OpensTheDatabaseFileInWalMode) {
  TempFolder folder;
  // A database file as another program writes it, in SQLite's default mode.
  testing::OpenDatabase(folder)->ExecuteNative(u"PRAGMA journal_mode = DELETE");
  auto connection = CreateConnection(u"SQLITE");
  connection->Open(testing::DatabaseParams(folder));
  EXPECT_TRUE(platform::testing::Exists(folder.Join("hotel.db")));
  auto& sqlite = dynamic_cast<SqliteConnection&>(*connection);
  EXPECT_EQ(sqlite.ExecuteNative(u"PRAGMA journal_mode").rows.rows.at(0).at(0).AsString(), u"wal");
}

TEST(SqliteConnectionTest, AnInMemoryDatabaseNeedsNoFile) {
  ConnectionParams memory;
  memory.Set(u"Database", u":memory:");
  SqliteConnection inMemory;
  inMemory.Open(memory);
  EXPECT_EQ(inMemory.Execute(u"SELECT 1").rows.rows.at(0).at(0).AsInteger(), 1);
}

// A lock time-out is SQL Server's text and nothing else (the ODBC driver
// adds the SQLite ODBC driver's diagnostic after it).
TEST(SqliteConnectionTest, ALockTimeOutIsSqlServersTextAlone) {
  TempFolder folder;
  auto holder = testing::OpenDatabase(folder);
  holder->ExecuteNative(u"CREATE TABLE N (x INTEGER); INSERT INTO N VALUES (1)");
  auto waiter = testing::OpenDatabase(folder);
  waiter->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 100");
  holder->BeginTransaction(IsolationLevel::kReadUncommitted);
  holder->Execute(u"UPDATE N SET x = 2");
  try {
    waiter->Execute(u"UPDATE N SET x = 3");
    ADD_FAILURE() << "the write lock was not held";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), kLockTimeoutMessage);
    EXPECT_EQ(e.NativeCode(), 1222);
  }
  holder->Rollback();
}

// A connection that holds the whole database file: no other connection can
// even read it until the holder goes.
std::unique_ptr<SqliteConnection> HoldExclusively(const TempFolder& folder, bool wal) {
  auto holder = testing::OpenDatabase(folder);
  holder->ExecuteNative(u"CREATE TABLE N (x INTEGER)");
  if (wal) {
    holder->ExecuteNative(u"PRAGMA locking_mode = EXCLUSIVE");
    holder->ExecuteNative(u"INSERT INTO N VALUES (1)");
  } else {
    holder->ExecuteNative(u"PRAGMA journal_mode = DELETE");
    holder->ExecuteNative(u"BEGIN EXCLUSIVE");
  }
  return holder;
}

TEST(SqliteConnectionTest, ADatabaseLockedBeforeTheConnectFailsWithSqlServersTextAlone) {
  const struct {
    const char* name;
    bool wal;
  } locks[] = {
      {"exclusive locking mode and a write, WAL", true},
      {"BEGIN EXCLUSIVE, rollback journal", false},
  };
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.name);
    TempFolder folder;
    auto holder = HoldExclusively(folder, lock.wal);
    ConnectionParams params = testing::DatabaseParams(folder);
    params.Set(kLockTimeoutParam, u"300");
    SqliteConnection waiter;
    try {
      waiter.Open(params);
      ADD_FAILURE() << "opened a locked database";
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), kLockTimeoutMessage);
      EXPECT_EQ(e.NativeCode(), 1222);
    }
    EXPECT_FALSE(waiter.Connected());
    holder.reset();
    waiter.Open(params);
    EXPECT_EQ(Count(waiter, u"N"), lock.wal ? 1 : 0);
  }
}

// The session's lock time-out and SQLite's busy time-out behind it.
TEST(SqliteConnectionTest, TheLockTimeOutParameterHoldsUntilSetLockTimeOut) {
  const struct {
    const char16_t* parameter;  // none: absent
    int sessionTimeout;
    std::int64_t busyTimeout;
  } cases[] = {
      {nullptr, -1, INT_MAX},  // the server's default: no limit
      {u"300", 300, 300},     {u"0", 0, 0}, {u"-1", -1, INT_MAX}, {u"99999999999", INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter != nullptr ? ToUtf8(c.parameter) : "absent");
    TempFolder folder;
    ConnectionParams params = testing::DatabaseParams(folder);
    if (c.parameter != nullptr) params.Set(u"LOCKTIMEOUT", c.parameter);
    SqliteConnection connection;
    connection.CreateOrOpen(params);
    EXPECT_EQ(connection.Session().LockTimeout(), c.sessionTimeout);
    EXPECT_EQ(connection.ExecuteNative(u"PRAGMA busy_timeout").rows.rows.at(0).at(0).AsInteger(), c.busyTimeout);
    connection.Execute(u"SET LOCK_TIMEOUT 1000");
    EXPECT_EQ(connection.Session().LockTimeout(), 1000);
    EXPECT_EQ(connection.ExecuteNative(u"PRAGMA busy_timeout").rows.rows.at(0).at(0).AsInteger(), 1000);
  }
}

// The ODBC driver reads such a table with the columns it had before (the
// SQLite ODBC driver's copy of the schema).
TEST(SqliteConnectionTest, ATableRebuiltByAnotherConnectionIsReadWithItsNewColumns) {
  TempFolder folder;
  auto reader = testing::OpenDatabase(folder);
  auto other = testing::OpenDatabase(folder);
  other->Execute(u"CREATE TABLE Guests (Id INTEGER, Name VARCHAR(30), Room INTEGER)");
  other->Execute(u"INSERT INTO Guests VALUES (1, 'Anna', 12)");
  ASSERT_EQ(reader->Execute(u"SELECT * FROM Guests").rows.columns.size(), 3u);

  // The reader's copy of the schema is out of date until its next statement runs.
  other->Execute(u"DROP TABLE Guests");
  other->Execute(u"CREATE TABLE Guests (Name VARCHAR(30), Id INTEGER)");
  other->Execute(u"INSERT INTO Guests VALUES ('Bertil', 2)");
  const ResultSet rows = reader->Execute(u"SELECT * FROM Guests").rows;
  ASSERT_EQ(rows.columns, (std::vector<String>{u"Name", u"Id"}));
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].AsString(), u"Bertil");
  EXPECT_EQ(rows.rows[0][1].AsInteger(), 2);
}

TEST(SqliteConnectionTest, SelectAtAtSpidIsTheSessionsProcessId) {
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  const std::int64_t spid =
      connection->Execute(u"/*TSQLQuery.SetSPID*/SELECT @@spid").rows.rows.at(0).at(0).AsInteger();
  EXPECT_EQ(spid, connection->Session().Spid());
}

}  // namespace
}  // namespace rt::db
