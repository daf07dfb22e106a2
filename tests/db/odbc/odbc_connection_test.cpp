// The ODBC driver against a real driver manager: unixODBC (or Windows'
// odbc32, which Wine forwards to the host's unixODBC) with the SQLite ODBC
// driver behind it and a database file of the test's own. Each test runs
// twice: through the dialect step, as the tests reach SQLite, and with the
// statements sent as written and the connection string SQL Server gets, as
// production reaches SQL Server (the statements here are ones both accept).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "db/dialect/session.h"
#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "platform/testing/fake_env.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;

constexpr const char16_t* kPassword = u"Hush-4711-secret";

// The name the SQLite ODBC driver opens the database file by. Under Wine the
// driver is the host's Linux library, so it needs the Linux path.
std::string DriverSidePath(const std::string& path) {
#if defined(_WIN32)
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return path;
  const String text = FromUtf8(path);
  const std::wstring wide(text.begin(), text.end());
  char* converted = unixName(wide.c_str());
  if (converted == nullptr) return path;
  std::string result(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
#else
  return path;
#endif
}

enum class Mode { kSqliteDialect, kAsWritten };

ConnectionParams SqliteParams(const std::string& file, Mode mode) {
  ConnectionParams params;
  params.Set(u"OdbcDriver", u"SQLite3");
  if (mode == Mode::kSqliteDialect) params.Set(u"Dialect", u"sqlite");
  if (mode == Mode::kAsWritten) params.Set(u"HostName", u"hotel-db");
  params.Set(u"Database", FromUtf8(DriverSidePath(file)));
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", kPassword);
  return params;
}

Param In(String name, Value value, FieldType type = FieldType::kUnknown) {
  return Param{std::move(name), type, ParamDirection::kInput, std::move(value)};
}

class OdbcSqliteTest : public ::testing::TestWithParam<Mode> {
 protected:
  ConnectionParams Params() const { return SqliteParams(folder_.Join("hotel.db"), GetParam()); }
  bool Dialect() const { return GetParam() == Mode::kSqliteDialect; }

  void SetUp() override {
    connection_ = CreateOdbcConnection();
    try {
      connection_->CreateOrOpen(Params());
    } catch (const DbError& e) {
#if defined(_WIN32)
      // Wine reaches the host's unixODBC; without the SQLite ODBC driver of
      // this program's word size there is nothing to test against.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "The SQLite ODBC driver (libsqliteodbc, scripts/install-deps) cannot be reached: " << e.what();
#endif
    }
    connection_->Execute(
        u"CREATE TABLE Guests (Id INTEGER, Name NVARCHAR(100), Arrival DATETIME, Amount DECIMAL(19,4), Rate FLOAT)");
  }

  std::int64_t CountGuests() {
    const StatementResult r = connection_->Execute(u"SELECT COUNT(*) AS N FROM Guests");
    return r.rows.rows.at(0).at(0).AsInteger();
  }

  void InsertGuest(std::int64_t id, StringView name) {
    connection_->Execute(u"INSERT INTO Guests (Id, Name) VALUES (:Id, :Name)",
                         {In(u"Id", Value::Integer(id)), In(u"Name", Value::Text(String(name)))});
  }

  TempFolder folder_;
  std::unique_ptr<Connection> connection_;
};

TEST_P(OdbcSqliteTest, OpensAndCloses) {
  EXPECT_EQ(connection_->DriverName(), u"odbc");
  EXPECT_TRUE(connection_->Connected());
  EXPECT_FALSE(connection_->InTransaction());
  connection_->Close();
  EXPECT_FALSE(connection_->Connected());
  EXPECT_THROW(connection_->Execute(u"SELECT 1"), DbError);
}

TEST_P(OdbcSqliteTest, PreparedQueryBindsIntegerAndTextAndReadsThemBack) {
  const String name = u"Åsa Öberg – 日本 €";
  InsertGuest(1, u"Plain");
  InsertGuest(2, name);
  const StatementResult r = connection_->Execute(u"SELECT Id, Name FROM Guests WHERE Id = :Id AND Name = :Name",
                                                 {In(u"Name", Value::Text(name)), In(u"Id", Value::Integer(2))});
  ASSERT_TRUE(r.hasRows);
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.columns, (std::vector<String>{u"Id", u"Name"}));
  EXPECT_EQ(r.rows.types, (std::vector<FieldType>{FieldType::kInteger, FieldType::kText}));
  EXPECT_EQ(r.rows.rows[0][0], Value::Integer(2));
  EXPECT_EQ(r.rows.rows[0][1], Value::Text(name));
}

TEST_P(OdbcSqliteTest, LongTextsArriveWhole) {
  String longName;
  for (int i = 0; i < 3000; ++i) longName += static_cast<char16_t>(u'A' + i % 26);
  longName += u"Ö";
  InsertGuest(7, longName);
  const StatementResult r = connection_->Execute(u"SELECT Name FROM Guests WHERE Id = 7");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.rows[0][0].AsString(), longName);
}

TEST_P(OdbcSqliteTest, NullsGoInAndComeOutAsNull) {
  connection_->Execute(
      u"INSERT INTO Guests (Id, Name, Arrival, Amount, Rate) VALUES (1, :Name, :Arrival, :Amount, :Rate)",
      {In(u"Name", Value(), FieldType::kText), In(u"Arrival", Value(), FieldType::kDateTime),
       In(u"Amount", Value(), FieldType::kCurrency), In(u"Rate", Value())});
  const StatementResult r = connection_->Execute(u"SELECT Name, Arrival, Amount, Rate FROM Guests WHERE Id = 1");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  for (const Value& v : r.rows.rows[0]) EXPECT_TRUE(v.IsNull());
}

TEST_P(OdbcSqliteTest, DateTimesCurrencyAndFloatsRoundTrip) {
  struct Case {
    TDateTime arrival;
    std::int64_t amountCount;
    double rate;
  };
  const std::vector<Case> cases = {
      {tools::EncodeDate(2014, 11, 30) + (2 * 3600 + 13 * 60 + 45) / 86'400.0 + 0.123 / 86'400.0, -12'345'600, 0.25},
      {tools::EncodeDate(1999, 12, 31) + 0.5, 10'000, -1.5e10},
      // That driver passes doubles as text with 15 digits: the rates have no more.
      {tools::EncodeDate(2024, 2, 29), 1'234'567'890'123, 3.14159265358979},
      {tools::EncodeDate(1900, 1, 1), 1, 0.0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    connection_->Execute(
        u"INSERT INTO Guests (Id, Arrival, Amount, Rate) VALUES (:Id, :Arrival, :Amount, :Rate)",
        {In(u"Id", Value::Integer(static_cast<std::int64_t>(i))), In(u"Arrival", Value::DateTime(c.arrival)),
         In(u"Amount", Value::Currency(tools::Currency::FromCount(c.amountCount))), In(u"Rate", Value::Float(c.rate))});
  }
  const StatementResult r = connection_->Execute(u"SELECT Arrival, Amount, Rate FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), cases.size());
  // The SQLite ODBC driver describes DECIMAL columns as text; the value
  // reads as Currency all the same. With the dialect the declared type
  // makes it Currency, as in the embedded driver.
  EXPECT_EQ(r.rows.types[0], FieldType::kDateTime);
  EXPECT_EQ(r.rows.types[1], Dialect() ? FieldType::kCurrency : FieldType::kText);
  EXPECT_EQ(r.rows.types[2], FieldType::kFloat);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& row = r.rows.rows[i];
    // Date-times carry milliseconds: equal to a millisecond.
    EXPECT_NEAR(row[0].AsDateTime(), cases[i].arrival, 0.5 / 86'400'000.0) << i;
    EXPECT_EQ(row[1].AsCurrency().Count(), cases[i].amountCount) << i;
    EXPECT_DOUBLE_EQ(row[2].AsFloat(), cases[i].rate) << i;
  }
}

TEST_P(OdbcSqliteTest, RollbackUndoesAndCommitKeeps) {
  InsertGuest(1, u"before");
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_TRUE(connection_->InTransaction());
  InsertGuest(2, u"rolled back");
  EXPECT_EQ(CountGuests(), 2);
  connection_->Rollback();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(CountGuests(), 1);

  connection_->BeginTransaction(IsolationLevel::kReadCommitted);
  InsertGuest(3, u"committed");
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  // Seen from a second connection: the commit reached the file.
  auto other = CreateOdbcConnection();
  other->Open(Params());
  const StatementResult r = other->Execute(u"SELECT Name FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), 2u);
  EXPECT_EQ(r.rows.rows[1][0], Value::Text(u"committed"));
}

TEST_P(OdbcSqliteTest, CloseRollsBackAnOpenTransaction) {
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"never committed");
  connection_->Close();
  connection_->Open(Params());
  EXPECT_EQ(CountGuests(), 0);
}

TEST_P(OdbcSqliteTest, CommitWithoutTransactionFails) {
  EXPECT_THROW(connection_->Commit(), DbError);
  EXPECT_THROW(connection_->Rollback(), DbError);
}

TEST_P(OdbcSqliteTest, ReportsRowsAffected) {
  for (int id = 1; id <= 3; ++id) InsertGuest(id, u"g");
  const StatementResult update = connection_->Execute(u"UPDATE Guests SET Name = :Name WHERE Id > :Id",
                                                      {In(u"Name", Value::Text(u"h")), In(u"Id", Value::Integer(1))});
  EXPECT_FALSE(update.hasRows);
  EXPECT_EQ(update.rowsAffected, 2);
  const StatementResult none = connection_->Execute(u"DELETE FROM Guests WHERE Id = 99");
  EXPECT_EQ(none.rowsAffected, 0);
  const StatementResult select = connection_->Execute(u"SELECT Id FROM Guests WHERE Id = 99");
  EXPECT_TRUE(select.hasRows);
  EXPECT_TRUE(select.rows.rows.empty());
  EXPECT_EQ(select.rows.columns, std::vector<String>{u"Id"});
}

TEST_P(OdbcSqliteTest, AParameterWithoutValueIsAnError) {
  try {
    connection_->Execute(u"SELECT Id FROM Guests WHERE Id = :Missing", {In(u"Other", Value::Integer(1))});
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
  }
}

TEST_P(OdbcSqliteTest, DriverErrorsCarryTheMessageAndSqlStateButNoPassword) {
  // The driver echoes the statement's table name, which is the password here.
  const String table = kPassword;
  try {
    connection_->Execute(u"SELECT * FROM \"" + table + u"\"");
    FAIL() << "no error";
  } catch (const DbError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find(ToUtf8(kPassword)), std::string::npos) << message;
    EXPECT_NE(message.find("no such table"), std::string::npos) << message;
    EXPECT_NE(message.find("***"), std::string::npos) << message;
    EXPECT_NE(message.find("(SQLSTATE "), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OdbcSqliteTest, ::testing::Values(Mode::kSqliteDialect, Mode::kAsWritten),
                         [](const ::testing::TestParamInfo<Mode>& mode) {
                           return mode.param == Mode::kSqliteDialect ? "SqliteDialect" : "AsWritten";
                         });

// What the dialect step adds: the session statements SQL Server answers,
// answered over the same ODBC connection.
class OdbcSqliteSessionTest : public OdbcSqliteTest {};

TEST_P(OdbcSqliteSessionTest, TranCountAndProcessIdComeFromTheSession) {
  const auto tranCount = [&] {
    return connection_->Execute(u"/*TPSQLConnection.TransactionCount*/SELECT @@trancount")
        .rows.rows.at(0)
        .at(0)
        .AsInteger();
  };
  EXPECT_EQ(tranCount(), 0);
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_EQ(tranCount(), 1);
  connection_->Commit();
  EXPECT_EQ(tranCount(), 0);
  const std::int64_t spid =
      connection_->Execute(u"/*TPSQLConnection.SetSPID*/SELECT @@spid").rows.rows.at(0).at(0).AsInteger();
  EXPECT_GT(spid, 50);
}

TEST_P(OdbcSqliteSessionTest, SavepointRollbackKeepsWhatCameBefore) {
  connection_->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  connection_->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000");
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"kept");
  connection_->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  InsertGuest(2, u"undone");
  connection_->Execute(
      u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
      u"SELECT @Version = @@version\r"
      u"SELECT @IX =CHARINDEX('2000', @Version)\r"
      u"IF @IX = 0\r"
      u"BEGIN\r"
      u"  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction Level0\r"
      u"END\r"
      u"  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level0");
  EXPECT_TRUE(connection_->InTransaction());
  connection_->Commit();
  const StatementResult r = connection_->Execute(u"SELECT Name FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.rows[0][0], Value::Text(u"kept"));
}

TEST_P(OdbcSqliteSessionTest, AHeldLockEndsInTheServersLockTimeOut) {
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"holds the lock");
  auto other = CreateOdbcConnection();
  other->Open(Params());
  other->Execute(u"SET LOCK_TIMEOUT 100");
  try {
    other->Execute(u"INSERT INTO Guests (Id, Name) VALUES (2, 'waits')");
    FAIL() << "no lock time-out";
  } catch (const DbError& e) {
    EXPECT_EQ(e.NativeCode(), 1222);
    EXPECT_NE(std::string(e.what()).find(kLockTimeoutMessage), std::string::npos) << e.what();
  }
  connection_->Rollback();
}

TEST_P(OdbcSqliteSessionTest, AWriterWaitsForALockThatComesFreeWithinTheTimeOut) {
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"first");
  auto other = CreateOdbcConnection();
  other->Open(Params());
  other->Execute(u"SET LOCK_TIMEOUT 20000");
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    connection_->Commit();
  });
  std::string failure;
  try {
    other->Execute(u"INSERT INTO Guests (Id, Name) VALUES (2, 'waited')");
  } catch (const DbError& e) {
    failure = e.what();
  }
  releaser.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(CountGuests(), 2);
}

TEST_P(OdbcSqliteSessionTest, ProceduresRunOnTheConnectionsSession) {
  dialect::Session::RegisterProcedure(u"OdbcTestAddGuest", [](dialect::Session& session, std::vector<Param>& params) {
    session.Execute(u"INSERT INTO Guests (Id, Name) VALUES (:Id, 'by procedure')", params);
    for (Param& p : params) {
      if (p.direction == ParamDirection::kOutput) {
        p.value = session.Execute(u"SELECT COUNT(*) FROM Guests", {}).rows.rows.at(0).at(0);
      }
    }
    return std::int64_t{7};
  });
  std::vector<Param> params = {In(u"Id", Value::Integer(5)),
                               Param{u"Count", FieldType::kInteger, ParamDirection::kOutput, Value()}};
  EXPECT_EQ(connection_->CallProcedure(u"dbo.OdbcTestAddGuest", params), 7);
  dialect::Session::UnregisterProcedure(u"OdbcTestAddGuest");
  EXPECT_EQ(params[1].value.AsInteger(), 1);
  EXPECT_EQ(CountGuests(), 1);
}

std::int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(OdbcSqliteSessionTest, TheLockTimeOutParameterHoldsFromTheConnectUntilSetLockTimeOut) {
  // Another program holds the whole file: the connect cannot even read it.
  connection_->Close();
  auto holder = CreateOdbcConnection();
  holder->Open(SqliteParams(folder_.Join("hotel.db"), Mode::kAsWritten));
  holder->Execute(u"PRAGMA locking_mode = EXCLUSIVE");
  holder->Execute(u"INSERT INTO Guests (Id, Name) VALUES (1, 'holds the file')");

  ConnectionParams params = Params();
  params.Set(kLockTimeoutParam, u"300");
  auto waiter = CreateOdbcConnection();
  auto start = std::chrono::steady_clock::now();
  try {
    waiter->Open(params);
    ADD_FAILURE() << "opened a locked database";
  } catch (const DbError& e) {
    EXPECT_EQ(e.NativeCode(), 1222);
    EXPECT_NE(std::string(e.what()).find(kLockTimeoutMessage), std::string::npos) << e.what();
  }
  // As long as the lock time-out, not failing at the first try.
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 5000);
  EXPECT_FALSE(waiter->Connected());
  holder->Close();

  // Connected, the first statement waits as long, before any SET LOCK_TIMEOUT.
  waiter->Open(params);
  connection_->Open(Params());
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(2, u"holds the write lock");
  start = std::chrono::steady_clock::now();
  EXPECT_THROW(waiter->Execute(u"INSERT INTO Guests (Id, Name) VALUES (3, 'waits')"), DbError);
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 5000);
  // A later SET LOCK_TIMEOUT is the one waited for.
  waiter->Execute(u"SET LOCK_TIMEOUT 1000");
  start = std::chrono::steady_clock::now();
  EXPECT_THROW(waiter->Execute(u"INSERT INTO Guests (Id, Name) VALUES (3, 'waits')"), DbError);
  EXPECT_GE(MillisecondsSince(start), 900);
  connection_->Rollback();
}

INSTANTIATE_TEST_SUITE_P(Modes, OdbcSqliteSessionTest, ::testing::Values(Mode::kSqliteDialect),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("SqliteDialect"); });

TEST(OdbcConnect, OpeningNeverCreatesTheDatabaseFileOfTheSqliteDialect) {
  TempFolder folder;
  const std::string file = folder.Join("hotel.db");
  auto connection = CreateOdbcConnection();
  try {
    connection->Open(SqliteParams(file, Mode::kSqliteDialect));
    FAIL() << "opened a database file that does not exist";
  } catch (const DbError& e) {
#if defined(_WIN32)
    if (std::string(e.what()).find("does not exist") == std::string::npos) {
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
    }
#endif
    EXPECT_EQ(std::string(e.what()), "The database file \"" + DriverSidePath(file) + "\" does not exist");
  }
  EXPECT_FALSE(connection->Connected());
  EXPECT_FALSE(platform::testing::Exists(file));
  // The explicit way creates it, empty; from then on it opens.
  connection->CreateOrOpen(SqliteParams(file, Mode::kSqliteDialect));
  connection->Execute(u"CREATE TABLE Guests (Id INTEGER)");
  connection->Close();
  connection->Open(SqliteParams(file, Mode::kSqliteDialect));
  EXPECT_EQ(connection->Execute(u"SELECT COUNT(*) FROM Guests").rows.rows.at(0).at(0).AsInteger(), 0);
}

TEST(OdbcConnect, AnUnknownDriverFailsWithoutShowingTheConnectionString) {
  ConnectionParams params;
  params.Set(u"OdbcDriver", u"No Such Driver 4711");
  params.Set(u"HostName", u"hotel-db");
  params.Set(u"Database", u"Morvane");
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", kPassword);
  auto connection = CreateOdbcConnection();
  try {
    connection->Open(params);
    FAIL() << "connected to a driver that does not exist";
  } catch (const DbError& e) {
    const std::string message = e.what();
    // The driver manager's own complaint (IM002 on Windows; unixODBC tries
    // the name as a library file and says so).
    EXPECT_NE(message.find("No Such Driver 4711"), std::string::npos) << message;
    EXPECT_NE(message.find("(SQLSTATE "), std::string::npos) << message;
    EXPECT_EQ(message.find(ToUtf8(kPassword)), std::string::npos) << message;
    EXPECT_EQ(message.find("PWD"), std::string::npos) << message;
    EXPECT_EQ(message.find("hotel-db"), std::string::npos) << message;
  }
  EXPECT_FALSE(connection->Connected());
}

}  // namespace
}  // namespace rt::db
