#include "db/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

#include "db/drivers.h"
#include "db/error.h"
#include "db/sql_query.h"
#include "tests/db/sqlite/sqlite_test_db.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;

const String kRollbackBatch =
    u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\rSELECT @Version = @@version\r"
    u"SELECT @IX =CHARINDEX('2000', @Version)\rIF @IX = 0\rBEGIN\r  IF (SELECT @@trancount) >= 1 AND XACT_STATE() "
    u"<> -1 Rollback Transaction Level1\rEND\r  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level1";

std::int64_t Count(Connection& c, StringView table) {
  return c.Execute(u"SELECT COUNT(*) FROM " + String(table)).rows.rows.at(0).at(0).AsInteger();
}

TEST(SqliteConnectionTest, OpensTheDatabaseFileInWalMode) {
  TempFolder folder;
  // A database file as another program writes it, in SQLite's default mode.
  testing::OpenDatabase(folder)->ExecuteNative(u"PRAGMA journal_mode = DELETE");
  auto connection = CreateConnection(u"SQLITE");
  EXPECT_EQ(connection->DriverName(), u"sqlite");
  EXPECT_FALSE(connection->Connected());
  connection->Open(testing::DatabaseParams(folder));
  EXPECT_TRUE(connection->Connected());
  EXPECT_TRUE(platform::testing::Exists(folder.Join("hotel.db")));
  auto& sqlite = dynamic_cast<SqliteConnection&>(*connection);
  EXPECT_EQ(sqlite.ExecuteNative(u"PRAGMA journal_mode").rows.rows.at(0).at(0).AsString(), u"wal");
  connection->Close();
  EXPECT_FALSE(connection->Connected());
  EXPECT_THROW(connection->Execute(u"SELECT 1"), DbError);
}

TEST(SqliteConnectionTest, UnknownDriversAndMissingDatabaseFail) {
  try {
    CreateConnection(u"oracle");
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "Database driver 'oracle': driver not built");
  }
  SqliteConnection connection;
  ConnectionParams params;
  params.Set(u"Password", u"secret");
  try {
    connection.Open(params);
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
  }
}

TEST(SqliteConnectionTest, OpeningNeverCreatesTheDatabaseFile) {
  TempFolder folder;
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a missing file", folder.Join("hotel.db")},
      {"a file in a missing folder", folder.Join("nowhere/hotel.db")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionParams params = testing::DatabaseParams(folder);
    params.Set(u"Database", FromUtf8(c.file));
    SqliteConnection connection;
    try {
      connection.Open(params);
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()), "The database file \"" + c.file + "\" does not exist");
    }
    EXPECT_FALSE(connection.Connected());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      EXPECT_FALSE(platform::testing::Exists(c.file + suffix)) << suffix;
    }
  }
  // The explicit way creates it, empty; from then on it opens.
  testing::OpenDatabase(folder)->ExecuteNative(u"CREATE TABLE T (x INTEGER)");
  SqliteConnection connection;
  connection.Open(testing::DatabaseParams(folder));
  EXPECT_EQ(Count(connection, u"T"), 0);
  // An in-memory database is no file, and needs none.
  ConnectionParams memory;
  memory.Set(u"Database", u":memory:");
  SqliteConnection inMemory;
  inMemory.Open(memory);
  EXPECT_EQ(inMemory.Execute(u"SELECT 1").rows.rows.at(0).at(0).AsInteger(), 1);
}

TEST(SqliteConnectionTest, DeclaredColumnTypesDecideTheFieldTypes) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  c->ExecuteNative(
      u"CREATE TABLE T (i INTEGER, s SMALLINT, b BIT, m MONEY, d DECIMAL(19,4), t DATETIME, v NVARCHAR(20), "
      u"f FLOAT, n INT)");
  const TDateTime when = tools::EncodeDate(2014, 11, 30) + 0.75;
  c->Execute(
      u"INSERT INTO T VALUES (:i, :s, :b, :m, :d, :t, :v, :f, :n)",
      {Param{u"i", FieldType::kInteger, ParamDirection::kInput, Value::Integer(7)},
       Param{u"s", FieldType::kInteger, ParamDirection::kInput, Value::Text(u"3")},
       Param{u"b", FieldType::kBoolean, ParamDirection::kInput, Value::Boolean(true)},
       Param{u"m", FieldType::kCurrency, ParamDirection::kInput, Value::Currency(tools::Currency::FromCount(892857))},
       Param{u"d", FieldType::kCurrency, ParamDirection::kInput, Value::Text(u"-100")},
       Param{u"t", FieldType::kDateTime, ParamDirection::kInput, Value::DateTime(when)},
       Param{u"v", FieldType::kText, ParamDirection::kInput, Value::Text(u"\u00c5re")},
       Param{u"f", FieldType::kFloat, ParamDirection::kInput, Value::Float(0.5)},
       Param{u"n", FieldType::kInteger, ParamDirection::kInput, Value()}});
  const StatementResult r = c->Execute(u"SELECT * FROM T");
  const std::vector<FieldType> types = {FieldType::kInteger,  FieldType::kInteger,  FieldType::kBoolean,
                                        FieldType::kCurrency, FieldType::kCurrency, FieldType::kDateTime,
                                        FieldType::kText,     FieldType::kFloat,    FieldType::kInteger};
  EXPECT_EQ(r.rows.types, types);
  const auto& row = r.rows.rows.at(0);
  EXPECT_EQ(row[0], Value::Integer(7));
  EXPECT_EQ(row[1], Value::Integer(3));
  EXPECT_EQ(row[2], Value::Boolean(true));
  EXPECT_EQ(row[3], Value::Currency(tools::Currency::FromCount(892857)));
  EXPECT_EQ(row[4], Value::Currency(tools::Currency::FromCount(-1000000)));
  EXPECT_NEAR(row[5].AsDateTime(), when, 1e-9);
  EXPECT_EQ(row[5].Type(), FieldType::kDateTime);
  EXPECT_EQ(row[6].AsString(), u"\u00c5re");
  EXPECT_EQ(row[7], Value::Float(0.5));
  EXPECT_TRUE(row[8].IsNull());
  // Dates are stored as text with milliseconds.
  const StatementResult raw = c->ExecuteNative(u"SELECT typeof(t), t || '' FROM T");
  EXPECT_EQ(raw.rows.rows.at(0).at(0).AsString(), u"text");
  EXPECT_EQ(raw.rows.rows.at(0).at(1).AsString(), u"2014-11-30 18:00:00.000");
}

TEST(SqliteConnectionTest, QueriesReadFieldsByName) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  testing::CreateHotelSchema(*c);
  SqlQuery q(c.get());
  q.AddSql(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff");
  q.AddSql(u" AND MarkAsDeleted = '0'");
  q.ParamByName(u"atDiff").value = Value::Integer(7);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName(u"accounttext").AsString(), u"\u00d6resavrundning");
  EXPECT_TRUE(q.FieldByName(u"ExportAccountNumber").IsNull());
  EXPECT_EQ(q.FieldByName(u"ExportAccountNumber").AsString(), u"");
  EXPECT_EQ(q.FieldByName(u"ExportProjectCodeNumber").AsInteger(), 0);
  q.Next();
  EXPECT_TRUE(q.Eof());

  SqlQuery items(c.get());
  items.AddSql(u"SELECT * FROM Transactions WITH ( NOLOCK )");
  items.AddSql(u" WHERE ( InvoiceBillNumber = :BillNo");
  items.AddSql(u" AND ( Payment NOT IN (1, 2)))");
  items.ParamByName(u"BillNo").value = Value::Integer(100);
  items.Open();
  EXPECT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(items.FieldByName(u"PriceOverWrite").AsCurrency().Count(), 1000000);
  EXPECT_EQ(items.FieldByName(u"Pieces").AsString(), u"2");

  SqlQuery update(c.get());
  update.AddSql(u"UPDATE Transactions SET Pieces = Pieces + 1 WHERE InvoiceBillNumber = :BillNo");
  update.ParamByName(u"BillNo").value = Value::Integer(100);
  EXPECT_EQ(update.ExecSQL(), 3);
}

TEST(SqliteConnectionTest, NestedSavepointsRollBackOnlyTheirPart) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  c->ExecuteNative(u"CREATE TABLE N (x INTEGER)");
  c->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_TRUE(c->InTransaction());
  c->Execute(u"INSERT INTO N VALUES (1)");
  c->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  c->Execute(u"INSERT INTO N VALUES (2)");
  c->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level1");
  c->Execute(u"INSERT INTO N VALUES (3)");
  EXPECT_EQ(c->Execute(u"SELECT @@trancount").rows.rows.at(0).at(0).AsInteger(), 1);
  c->Execute(kRollbackBatch);
  EXPECT_EQ(Count(*c, u"N"), 2);
  EXPECT_EQ(c->Execute(u"SELECT @@trancount").rows.rows.at(0).at(0).AsInteger(), 1);
  c->Commit();
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c, u"N"), 2);
}

TEST(SqliteConnectionTest, ClosingRollsBackAnOpenTransaction) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  c->ExecuteNative(u"CREATE TABLE N (x INTEGER)");
  c->BeginTransaction(IsolationLevel::kReadCommitted);
  c->Execute(u"INSERT INTO N VALUES (1)");
  c->Close();
  c->Open(testing::DatabaseParams(folder));
  EXPECT_EQ(Count(*c, u"N"), 0);
}

TEST(SqliteConnectionTest, IdentityAndRowCountOfTheConnection) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  testing::CreateHotelSchema(*c);
  auto other = testing::OpenDatabase(folder);
  c->Execute(u"INSERT INTO PersonnelLogInfo (spid, pid) VALUES (1, 2)");
  c->Execute(u"INSERT INTO PersonnelLogInfo (spid, pid) VALUES (3, 4)");
  EXPECT_EQ(c->Execute(u"SELECT @@IDENTITY").rows.rows.at(0).at(0).AsInteger(), 2);
  // Another connection's inserts are not this one's identity.
  EXPECT_TRUE(other->Execute(u"SELECT @@IDENTITY").rows.rows.at(0).at(0).IsNull());
  EXPECT_EQ(c->Execute(u"UPDATE PersonnelLogInfo SET pid = 9").rowsAffected, 2);
  EXPECT_EQ(c->Execute(u"SELECT @@rowcount").rows.rows.at(0).at(0).AsInteger(), 2);
}

TEST(SqliteConnectionTest, ProcessIdsAndTheInputBuffer) {
  TempFolder folder;
  auto a = testing::OpenDatabase(folder);
  auto b = testing::OpenDatabase(folder);
  const auto spidA = a->Execute(u"SELECT @@spid").rows.rows.at(0).at(0).AsInteger();
  EXPECT_EQ(a->Execute(u"SELECT @@spid").rows.rows.at(0).at(0).AsInteger(), spidA);
  const auto spidB = b->Execute(u"SELECT @@spid").rows.rows.at(0).at(0).AsInteger();
  EXPECT_NE(spidA, spidB);
  a->Execute(u"SELECT 42 AS Answer");
  SqlQuery q(b.get());
  q.AddSql(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + FromAscii(std::to_string(spidA)) + u")");
  q.Open();
  EXPECT_EQ(q.FieldByName(u"EventInfo").AsString(), u"SELECT 42 AS Answer");
  // A reconnect is a new process.
  a->Close();
  a->Open(testing::DatabaseParams(folder));
  EXPECT_NE(a->Execute(u"SELECT @@spid").rows.rows.at(0).at(0).AsInteger(), spidA);
}

TEST(SqliteConnectionTest, AWriterWaitsNoLongerThanTheLockTimeOut) {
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
  EXPECT_EQ(waiter->Execute(u"SELECT @@ERROR").rows.rows.at(0).at(0).AsInteger(), 1222);
  // Readers are not blocked, and see the last committed value.
  EXPECT_EQ(waiter->Execute(u"SELECT x FROM N").rows.rows.at(0).at(0).AsInteger(), 1);
  holder->Commit();
  EXPECT_EQ(waiter->Execute(u"UPDATE N SET x = 3").rowsAffected, 1);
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

std::int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(SqliteConnectionTest, ADatabaseLockedBeforeTheConnectFailsInTheConnectionsLockTimeOut) {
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
    const auto start = std::chrono::steady_clock::now();
    try {
      waiter.Open(params);
      ADD_FAILURE() << "opened a locked database";
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), kLockTimeoutMessage);
      EXPECT_EQ(e.NativeCode(), 1222);
    }
    // It waited for the lock, as long as the lock time-out, not the 10 s
    // the set-up waits without one.
    const std::int64_t waited = MillisecondsSince(start);
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 5000);
    EXPECT_FALSE(waiter.Connected());

    holder.reset();
    waiter.Open(params);
    EXPECT_EQ(Count(waiter, u"N"), lock.wal ? 1 : 0);
  }
}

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
  for (const char16_t* bad : {u"", u"2 s", u"-", u"12ms"}) {
    SCOPED_TRACE(ToUtf8(bad));
    TempFolder folder;
    ConnectionParams params = testing::DatabaseParams(folder);
    params.Set(kLockTimeoutParam, bad);
    SqliteConnection connection;
    try {
      connection.CreateOrOpen(params);
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), "The connection's LockTimeout parameter is not a whole number of milliseconds");
    }
    EXPECT_FALSE(connection.Connected());
  }

  // A writer that waits: as long as the later SET LOCK_TIMEOUT says, not as
  // the connect's.
  TempFolder folder;
  auto holder = testing::OpenDatabase(folder);
  holder->ExecuteNative(u"CREATE TABLE N (x INTEGER)");
  ConnectionParams params = testing::DatabaseParams(folder);
  params.Set(kLockTimeoutParam, u"50");
  SqliteConnection waiter;
  waiter.Open(params);
  waiter.Execute(u"SET LOCK_TIMEOUT 1000");
  holder->BeginTransaction(IsolationLevel::kReadUncommitted);
  holder->Execute(u"INSERT INTO N VALUES (1)");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(waiter.Execute(u"INSERT INTO N VALUES (2)"), DbError);
  EXPECT_GE(MillisecondsSince(start), 900);
  holder->Rollback();
}

TEST(SqliteConnectionTest, AReadingTransactionDoesNotBlockWriters) {
  TempFolder folder;
  auto reader = testing::OpenDatabase(folder);
  testing::CreateHotelSchema(*reader);
  auto writer = testing::OpenDatabase(folder);
  writer->Execute(u"SET LOCK_TIMEOUT 100");
  reader->BeginTransaction(IsolationLevel::kReadUncommitted);
  reader->Execute(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = 7");
  EXPECT_EQ(writer->Execute(u"DELETE PersonnelLogInfo").rowsAffected, 0);
  EXPECT_EQ(writer->Execute(u"INSERT INTO PersonnelLogInfo (spid) VALUES (5)").rowsAffected, 1);
}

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

TEST(SqliteConnectionTest, ServerTimeFollowsThePlatformClock) {
  platform::testing::FakeEnv env;
  env.now = platform::LocalTime{2014, 11, 30, 23, 59, 59, 500};
  platform::ScopedEnv scoped(env);
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  SqlQuery q(c.get());
  q.AddSql(u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()");
  q.Open();
  EXPECT_EQ(FormatSqlDateTime(q.Fields(0).AsDateTime(), true), u"2014-11-30 23:59:59.500");
}

TEST(SqliteConnectionTest, RegisteredProceduresRunOnTheDatabase) {
  TempFolder folder;
  auto c = testing::OpenDatabase(folder);
  c->ExecuteNative(u"CREATE TABLE Counter (Name VARCHAR(20), Value INTEGER); INSERT INTO Counter VALUES ('Bill', 10)");
  dialect::Session::RegisterProcedure(u"TestCounter", [](dialect::Session& s, std::vector<Param>& params) {
    s.Execute(u"UPDATE Counter SET Value = Value + :Increase WHERE Name = :Name", params);
    params.at(2).value = s.Execute(u"SELECT Value FROM Counter WHERE Name = :Name", params).rows.rows.at(0).at(0);
    return std::int64_t{0};
  });
  std::vector<Param> params = {
      Param{u"Name", FieldType::kText, ParamDirection::kInput, Value::Text(u"Bill")},
      Param{u"Increase", FieldType::kInteger, ParamDirection::kInput, Value::Integer(5)},
      Param{u"Identity", FieldType::kInteger, ParamDirection::kOutput, Value()},
  };
  EXPECT_EQ(c->CallProcedure(u"dbo.TestCounter", params), 0);
  EXPECT_EQ(params[2].value.AsInteger(), 15);
  dialect::Session::UnregisterProcedure(u"TestCounter");
  EXPECT_THROW(c->CallProcedure(u"dbo.TestCounter", params), DbError);
}

}  // namespace
}  // namespace rt::db
