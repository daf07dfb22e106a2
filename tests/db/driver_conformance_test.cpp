// What every database driver does alike, run over every driver
// configuration this build has (tests/db/driver_configurations.h): the
// embedded SQLite driver (Linux), and the ODBC driver with the SQLite ODBC
// driver behind the driver manager (unixODBC on Linux; in the Windows
// builds under Wine, odbc32 hands the calls to the host's unixODBC), through
// the dialect step and as written. Each test opens a database file of its
// own. What only one driver does is in that driver's tests
// (tests/db/sqlite, tests/db/odbc).

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/dialect/session.h"
#include "db/dialect/translate.h"
#include "db/drivers.h"
#include "db/error.h"
#include "db/sql_query.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"
#include "tools/date_helpers.h"

#if defined(RT_DB_WITH_SQLITE)
#include "db/sqlite/sqlite_connection.h"
#endif

namespace rt::db {
namespace {

using platform::testing::TempFolder;
using testing::DriverConfiguration;
using testing::DriverOf;
using testing::DriverParams;

// Builds an input parameter. The type stays kUnknown unless one is given, so the value's own type
// is the only type the call carries. Name and value are moved into the Param.
Param In(String name, Value value, FieldType type = FieldType::kUnknown) {
  return Param{std::move(name), type, ParamDirection::kInput, std::move(value)};
}

// Returns the first row's first value. Both at() calls are checked, so a statement that yields no
// rows or no columns throws std::out_of_range instead of reading past the end, and the test fails
// at that point.
Value Scalar(Connection& c, StringView sql) { return c.Execute(sql).rows.rows.at(0).at(0); }

// Splices the table name into the statement unquoted, so it must be a plain identifier. COUNT(*)
// always gives one row and one column, which Scalar reads and AsInteger converts.
std::int64_t Count(Connection& c, StringView table) {
  return Scalar(c, u"SELECT COUNT(*) FROM " + String(table)).AsInteger();
}

// Uses the steady clock, so a change of the wall clock during a wait cannot shorten or lengthen
// the measured time. duration_cast truncates toward zero: 299.9 ms reads as 299.
std::int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The savepoint roll-back the framework sends, for the savepoint named.
String SavepointRollback(StringView name) {
  // The name is copied once because it is spliced in twice, once in each branch, unquoted, so it
  // must be a plain identifier. The batch's lines are separated by a bare carriage return. It
  // looks for "2000" in @@version; SessionValuesOfTheConnection checks that the dialect's version
  // text has none, so @IX is 0 and the first branch, the one that also tests XACT_STATE(), is the
  // one that runs.
  const String n(name);
  return u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
         u"SELECT @Version = @@version\r"
         u"SELECT @IX =CHARINDEX('2000', @Version)\r"
         u"IF @IX = 0\r"
         u"BEGIN\r"
         u"  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction " +
         n + u"\rEND\r  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction " + n;
}

// Another program on the database file: SQLite's own SQL, run as written, by
// the configuration's driver (the embedded driver's native statements; the
// ODBC driver without the dialect step).
class NativeConnection {
 public:
  // Both ODBC configurations map to kOdbcAsWritten, so statements reach the SQLite ODBC driver
  // unchanged even in a test that otherwise runs through the dialect step; the embedded
  // configuration stays embedded. CreateOrOpen lets it create a file that is not there yet, as the
  // lock test needs for its own files.
  NativeConnection(DriverConfiguration configuration, const std::string& file) {
    const DriverConfiguration native = configuration == DriverConfiguration::kEmbedded
                                           ? DriverConfiguration::kEmbedded
                                           : DriverConfiguration::kOdbcAsWritten;
    connection_ = CreateConnection(DriverOf(native));
    connection_->CreateOrOpen(DriverParams(native, file));
  }

  // dynamic_cast yields null for a connection that is not a SqliteConnection, so only the embedded
  // driver takes ExecuteNative. Every other connection runs the text through Execute, which in the
  // as-written configuration passes it on as written. The branch exists only in builds with the
  // embedded driver.
  StatementResult Run(StringView sql) {
#if defined(RT_DB_WITH_SQLITE)
    if (auto* sqlite = dynamic_cast<SqliteConnection*>(connection_.get())) return sqlite->ExecuteNative(sql);
#endif
    return connection_->Execute(sql);
  }

 private:
  // Owns the connection: destroying the NativeConnection destroys it too, which the lock test uses
  // before the waiting connection opens the file again.
  std::unique_ptr<Connection> connection_;
};

// Each test gets its own temporary folder and, from SetUp, an open connection to a database file
// in it, so no two tests share a file. The parameter chooses the driver configuration, and every
// helper below reads it through GetParam.
class DriverTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  DriverConfiguration Configuration() const { return GetParam(); }
  // Always the same file name, inside the test's own folder. Params and Connect both use it, so
  // every connection a test makes without ParamsOf reaches the same database.
  std::string File() const { return folder_.Join("hotel.db"); }
  ConnectionParams Params() const { return DriverParams(GetParam(), File()); }
  // For tests that need a database other than the set-up's, such as a missing file or a locked
  // one: the configuration's parameters, with Database taken from the given path (under Wine, the
  // driver-side path).
  ConnectionParams ParamsOf(const std::string& file) const { return DriverParams(GetParam(), file); }
  // A new, unopened connection of the configuration's driver.
  std::unique_ptr<Connection> NewConnection() const { return CreateConnection(DriverOf(GetParam())); }
  // Another connection to the test's database.
  std::unique_ptr<Connection> Connect() const {
    // Open, not CreateOrOpen: the file must already be there, which SetUp has seen to. The
    // connection belongs to the caller, not to the fixture.
    auto connection = NewConnection();
    connection->Open(Params());
    return connection;
  }

  // CreateOrOpen makes the database file on the first open, and every later Open in the test
  // relies on it. A failure ends the set-up: GTEST_SKIP on Windows marks the test skipped, FAIL
  // elsewhere records a fatal failure, and in both cases GoogleTest does not run the test body.
  void SetUp() override {
    connection_ = NewConnection();
    try {
      connection_->CreateOrOpen(Params());
    } catch (const DbError& e) {
#if defined(_WIN32)
      // Wine reaches the host's unixODBC; without the SQLite ODBC driver of
      // this program's word size there is nothing to test against.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "The database cannot be opened (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what();
#endif
    }
  }

  // One column of each kind the round-trip tests read back: an integer, a wide text, a date-time,
  // a DECIMAL(19,4) for currency and a FLOAT. InsertGuest fills only Id and Name; the others stay
  // NULL unless a test sets them.
  void CreateGuests() {
    connection_->Execute(
        u"CREATE TABLE Guests (Id INTEGER, Name NVARCHAR(100), Arrival DATETIME, Amount DECIMAL(19,4), Rate FLOAT)");
  }

  // Reads the count by position, not by the alias N, from the only row and column COUNT(*) gives.
  // Rows the connection inserted in its own open transaction count too.
  std::int64_t CountGuests() {
    const StatementResult r = connection_->Execute(u"SELECT COUNT(*) AS N FROM Guests");
    return r.rows.rows.at(0).at(0).AsInteger();
  }

  // Binds both values by their names :Id and :Name, with the value's own type. The statement goes
  // through the fixture's connection, so inside an open transaction the row belongs to that
  // transaction.
  void InsertGuest(std::int64_t id, StringView name) {
    connection_->Execute(u"INSERT INTO Guests (Id, Name) VALUES (:Id, :Name)",
                         {In(u"Id", Value::Integer(id)), In(u"Name", Value::Text(String(name)))});
  }

  // The schema statements are SQLite's own SQL (AUTOINCREMENT, several rows in one VALUES), so
  // they go through a second, native connection rather than through connection_'s dialect step.
  // That connection lives only for this call; connection_ then finds the tables in the same file.
  void CreateHotelSchema() {
    NativeConnection native(GetParam(), File());
    for (const String& statement : testing::HotelSchemaStatements()) native.Run(statement);
  }

  // Declared before connection_, so it is destroyed after it: members go in reverse order, and the
  // connection is gone before the folder is.
  TempFolder folder_;
  std::unique_ptr<Connection> connection_;
};

// The name generator for both suites, so each test's name ends in its configuration's name, such
// as /Embedded or /OdbcAsWritten.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& info) {
  return testing::ConfigurationName(info.param);
}

// ---------------------------------------------------------------------------
// Every configuration: plain statements that SQLite and SQL Server both take.

class DriverConformanceTest : public DriverTest {};

// Covers both ways a connection ends up open: the one SetUp opened, and a new one from the factory
// that stays unconnected until Open. A second Open on an open connection must leave it connected
// and without a transaction.
TEST_P(DriverConformanceTest, OpensAndCloses) {
  EXPECT_EQ(connection_->DriverName(), DriverOf(Configuration()));
  EXPECT_TRUE(connection_->Connected());
  EXPECT_FALSE(connection_->InTransaction());
  // After Close, Connected is false and every statement throws DbError.
  connection_->Close();
  EXPECT_FALSE(connection_->Connected());
  EXPECT_THROW(connection_->Execute(u"SELECT 1"), DbError);

  // A new connection from the factory, on the database that is there now.
  auto connection = NewConnection();
  EXPECT_EQ(connection->DriverName(), DriverOf(Configuration()));
  EXPECT_FALSE(connection->Connected());
  connection->Open(Params());
  EXPECT_TRUE(connection->Connected());
  EXPECT_FALSE(connection->InTransaction());
  connection->Open(Params());  // opening an open connection does nothing
  EXPECT_TRUE(connection->Connected());
  connection->Close();
  EXPECT_FALSE(connection->Connected());
  EXPECT_THROW(connection->Execute(u"SELECT 1"), DbError);
}

// The parameters come in the other order than their placeholders (:Name before :Id), so binding
// has to go by name, not by position. The text mixes accented Latin, a dash, CJK and a currency
// sign, so the bound text must match the stored one exactly for the WHERE to find row 2, whose
// column names and types come back as declared.
TEST_P(DriverConformanceTest, PreparedQueryBindsIntegerAndTextAndReadsThemBack) {
  CreateGuests();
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

TEST_P(DriverConformanceTest, LongTextsArriveWhole) {
  CreateGuests();
  String longName;
  // Cycles through the 26 capital letters: i = 27 gives 'B'. With the final Ö the text is 3001
  // UTF-16 units and ends in a non-ASCII one, so a text cut at a piece boundary, or one that lost
  // its last unit, does not compare equal.
  for (int i = 0; i < 3000; ++i) longName += static_cast<char16_t>(u'A' + i % 26);
  longName += u"Ö";
  InsertGuest(7, longName);
  const StatementResult r = connection_->Execute(u"SELECT Name FROM Guests WHERE Id = 7");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.rows[0][0].AsString(), longName);
}

// Three of the NULLs carry a declared field type and Rate carries none (kUnknown), so both kinds
// of NULL binding are covered. Each of the four columns must read back as NULL, not as zero or an
// empty text.
TEST_P(DriverConformanceTest, NullsGoInAndComeOutAsNull) {
  CreateGuests();
  connection_->Execute(
      u"INSERT INTO Guests (Id, Name, Arrival, Amount, Rate) VALUES (1, :Name, :Arrival, :Amount, :Rate)",
      {In(u"Name", Value(), FieldType::kText), In(u"Arrival", Value(), FieldType::kDateTime),
       In(u"Amount", Value(), FieldType::kCurrency), In(u"Rate", Value())});
  const StatementResult r = connection_->Execute(u"SELECT Name, Arrival, Amount, Rate FROM Guests WHERE Id = 1");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  for (const Value& v : r.rows.rows[0]) EXPECT_TRUE(v.IsNull());
}

TEST_P(DriverConformanceTest, DateTimesCurrencyAndFloatsRoundTrip) {
  CreateGuests();
  struct Case {
    TDateTime arrival;
    std::int64_t amountCount;
    double rate;
  };
  // In the first case the time of day is 2*3600 + 13*60 + 45 = 8025 s plus 0.123 s, as a fraction
  // of the day's 86,400 s, so milliseconds are exercised; 0.5 in the second is noon. Counts are in
  // Currency's units of 1/10,000: -12,345,600 is -1,234.56, and 1,234,567,890,123 is
  // 123,456,789.0123, both within DECIMAL(19,4). The last case has a zero rate and the smallest
  // positive count.
  const std::vector<Case> cases = {
      {tools::EncodeDate(2014, 11, 30) + (2 * 3600 + 13 * 60 + 45) / 86'400.0 + 0.123 / 86'400.0, -12'345'600, 0.25},
      {tools::EncodeDate(1999, 12, 31) + 0.5, 10'000, -1.5e10},
      // The SQLite ODBC driver passes doubles as text with 15 digits: the
      // rates have no more.
      {tools::EncodeDate(2024, 2, 29), 1'234'567'890'123, 3.14159265358979},
      {tools::EncodeDate(1900, 1, 1), 1, 0.0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The Id is the loop index, so ORDER BY Id reads the rows back in the cases' order.
    connection_->Execute(
        u"INSERT INTO Guests (Id, Arrival, Amount, Rate) VALUES (:Id, :Arrival, :Amount, :Rate)",
        {In(u"Id", Value::Integer(static_cast<std::int64_t>(i))), In(u"Arrival", Value::DateTime(c.arrival)),
         In(u"Amount", Value::Currency(tools::Currency::FromCount(c.amountCount))), In(u"Rate", Value::Float(c.rate))});
  }
  const StatementResult r = connection_->Execute(u"SELECT Arrival, Amount, Rate FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), cases.size());
  EXPECT_EQ(r.rows.types[0], FieldType::kDateTime);
  // The SQLite ODBC driver describes DECIMAL columns as text: as written,
  // the value reads as Currency all the same. Through the dialect step the
  // declared type makes it Currency, as in the embedded driver.
  EXPECT_EQ(r.rows.types[1],
            Configuration() == DriverConfiguration::kOdbcAsWritten ? FieldType::kText : FieldType::kCurrency);
  // The FLOAT column reads as kFloat in every configuration, as written or through the dialect
  // step.
  EXPECT_EQ(r.rows.types[2], FieldType::kFloat);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& row = r.rows.rows[i];
    // Date-times carry milliseconds: equal to a millisecond.
    EXPECT_NEAR(row[0].AsDateTime(), cases[i].arrival, 0.5 / 86'400'000.0) << i;
    // The amount is compared by its exact count, so a trip through a double that changed the last
    // digit of 1,234,567,890,123 fails here.
    EXPECT_EQ(row[1].AsCurrency().Count(), cases[i].amountCount) << i;
    // EXPECT_DOUBLE_EQ allows a difference of up to four units in the last place of the double.
    EXPECT_DOUBLE_EQ(row[2].AsFloat(), cases[i].rate) << i;
  }
}

// Inside the first transaction the connection sees its own uncommitted row (2 rows); after the
// rollback it is gone (1). The second transaction commits row 3, so the other connection reads
// rows 1 and 3, and the second of them is "committed".
TEST_P(DriverConformanceTest, RollbackUndoesAndCommitKeeps) {
  CreateGuests();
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
  auto other = Connect();
  const StatementResult r = other->Execute(u"SELECT Name FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), 2u);
  EXPECT_EQ(r.rows.rows[1][0], Value::Text(u"committed"));
}

TEST_P(DriverConformanceTest, CloseRollsBackAnOpenTransaction) {
  CreateGuests();
  // Each round inserts the same Id 1. A count of 0 after every reopen shows that the round before
  // was rolled back too, not only the current one.
  for (IsolationLevel level : {IsolationLevel::kReadUncommitted, IsolationLevel::kReadCommitted}) {
    // The level is traced by its integer value.
    SCOPED_TRACE(static_cast<int>(level));
    connection_->BeginTransaction(level);
    InsertGuest(1, u"never committed");
    connection_->Close();
    // Reopens the same connection object with the set-up's parameters; the table was created
    // before the transaction, so it is still there to be counted.
    connection_->Open(Params());
    EXPECT_EQ(CountGuests(), 0);
  }
}

// With no transaction begun, both ending calls throw DbError rather than doing nothing.
TEST_P(DriverConformanceTest, CommitWithoutTransactionFails) {
  EXPECT_THROW(connection_->Commit(), DbError);
  EXPECT_THROW(connection_->Rollback(), DbError);
}

// Of Ids 1 to 3, only 2 and 3 are greater than 1, so the update reports 2 rows and no result set.
// A DELETE that matches nothing reports 0, and a SELECT that matches nothing still has a result
// set: no rows, but its column names.
TEST_P(DriverConformanceTest, ReportsRowsAffected) {
  CreateGuests();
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

// The placeholder is :Missing and the only parameter is Other, so there is no value for it, and
// the error must name the placeholder. FAIL() returns from the test when no exception comes.
TEST_P(DriverConformanceTest, AParameterWithoutValueIsAnError) {
  CreateGuests();
  try {
    connection_->Execute(u"SELECT Id FROM Guests WHERE Id = :Missing", {In(u"Other", Value::Integer(1))});
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
  }
}

// Texts beyond ASCII come back exactly as they went in, whichever way they
// went in (bound or as literals) and are read (whole rows, field by field),
// in a narrow, a wide and a long text column, first or later, between NULLs,
// and longer than the piece a driver hands over at a time.
TEST_P(DriverConformanceTest, TextsBeyondAsciiComeBackExactly) {
  // V, N and T are a narrow, a wide and a long text column. The NULL columns Gap1 and Gap2 lie
  // between them and Id follows the first, so text columns are read both first and after other
  // columns and NULLs.
  connection_->Execute(
      u"CREATE TABLE Texts (V VARCHAR(8000), Id INTEGER, Gap1 VARCHAR(10), N NVARCHAR(4000), Gap2 VARCHAR(10), "
      u"T TEXT)");
  // Concatenates the piece the given number of times; zero times gives an empty text.
  const auto repeat = [](StringView piece, std::size_t times) {
    String text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  // In UTF-16 the 2046 'A's take 4092 bytes, so the ö is unit 2047 and the emoji's surrogate pair
  // takes units 2047 and 2048; the 3000-letter text ends far beyond the first piece. The last
  // entry repeats 7 UTF-16 units 800 times, 5600 units with a surrogate pair in each repeat.
  const std::vector<String> texts = {
      u"Hems\u00f6 AB",
      u"Fj\u00e4ll",
      u"Sk\u00e4rg\u00e5rd",
      u"\u00d6STRA \u00c5N \u00c4NG",
      u"Caf\u00e9 \u20ac 100",
      u"\u00f6",
      u"Smile \U0001F600 end",
      // Across the first piece of 4 096 bytes: the last unit of the first
      // piece a non-ASCII one, a surrogate pair split by it, far beyond it.
      repeat(u"A", 2046) + u"\u00f6" + u"B",
      repeat(u"A", 2046) + u"\U0001F600" + u"C",
      repeat(u"A", 3000) + u"\u00d6",
      repeat(u"\u00e5\u00e4\u00f6\u20ac\U0001F600x", 800),
  };
  // Bound, then as literals: the rows in the order of their Id.
  std::vector<std::pair<std::int64_t, String>> expected;
  // The gap columns get NULL literals, not parameters. The three text columns all take the same
  // bound value, so each text is stored three times per row.
  const String insert = u"INSERT INTO Texts (V, Id, Gap1, N, Gap2, T) VALUES (:V, :Id, NULL, :N, NULL, :T)";
  // The bound rows take Ids 0 to 10, the index of their text.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Value text = Value::Text(texts[i]);
    expected.emplace_back(static_cast<std::int64_t>(i), texts[i]);
    connection_->Execute(
        insert, {In(u"V", text), In(u"Id", Value::Integer(expected.back().first)), In(u"N", text), In(u"T", text)});
  }
  // The literal rows take Ids 100 and up, after all the bound ones, so ORDER BY Id returns them in
  // the order of expected. None of the texts holds a quote, so wrapping one in quotes needs no
  // escaping.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    expected.emplace_back(static_cast<std::int64_t>(100 + i), texts[i]);
    const String literal = u"'" + texts[i] + u"'";
    connection_->Execute(u"INSERT INTO Texts (V, Id, Gap1, N, Gap2, T) VALUES (" + literal + u", " +
                         FromAscii(std::to_string(expected.back().first)) + u", NULL, " + literal + u", NULL, " +
                         literal + u")");
  }
  const String select = u"SELECT V, Id, Gap1, N, Gap2, T FROM Texts ORDER BY Id";
  // The same SELECT is read three ways: Execute, Query, and a SqlQuery walked row by row. All
  // three must give the same texts; the first two are compared cell by cell below, the third by
  // field name.
  const StatementResult whole = connection_->Execute(select, {});
  const StatementResult fields = connection_->Query(select, {});
  SqlQuery query(connection_.get());
  query.AddSql(select);
  query.Open();
  // Loops over the two result tables; the trace names the one being checked by comparing their
  // addresses.
  for (const auto* read : {&whole.rows, &fields.rows}) {
    SCOPED_TRACE(read == &whole.rows ? "Execute" : "Query");
    ASSERT_EQ(read->RowCount(), expected.size());
    // Column 0 is the narrow VARCHAR(8000), and it must still read as text.
    EXPECT_EQ(read->types[0], FieldType::kText);
    for (std::size_t row = 0; row < read->RowCount(); ++row) {
      SCOPED_TRACE("Id " + std::to_string(expected[row].first));
      EXPECT_EQ(read->At(row, 1), Value::Integer(expected[row].first));
      // Columns 0, 3 and 5 are V, N and T.
      for (std::size_t column : {0u, 3u, 5u}) {
        EXPECT_EQ(read->At(row, column).AsString(), expected[row].second) << "column " << column;
      }
      EXPECT_TRUE(read->At(row, 2).IsNull());
      EXPECT_TRUE(read->At(row, 4).IsNull());
    }
  }
  // The loop's step both counts the row and moves the query, so Eof must be false before each
  // expected row and true right after the last.
  for (std::size_t row = 0; row < expected.size(); ++row, query.Next()) {
    SCOPED_TRACE("SqlQuery, Id " + std::to_string(expected[row].first));
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(u"V").AsString(), expected[row].second);
    EXPECT_EQ(query.FieldByName(u"N").AsString(), expected[row].second);
    EXPECT_EQ(query.FieldByName(u"T").AsString(), expected[row].second);
    EXPECT_TRUE(query.FieldByName(u"Gap1").IsNull());
  }
  EXPECT_TRUE(query.Eof());

  // Names beyond ASCII, as the statement gave them.
  const StatementResult named =
      connection_->Execute(u"SELECT V AS \"Namn \u00d6re\", N AS \"\u20ac\" FROM Texts WHERE Id = 0", {});
  // The aliases are quoted identifiers beyond ASCII; the column names must come back as the
  // statement wrote them, and the row of Id 0 holds the first text.
  EXPECT_EQ(named.rows.columns, (std::vector<String>{u"Namn \u00d6re", u"\u20ac"}));
  EXPECT_EQ(named.rows.rows.at(0).at(0).AsString(), texts[0]);
}

#if !defined(_WIN32)
// A host program may run in a UTF-8 locale (a Wine process always does).
// The driver manager then narrows a wide text for a driver without wide entry
// points through UCS-2, which keeps the BMP and breaks a surrogate pair: the
// connection must notice that when it connects, not at the first guest with
// an emoji in a literal.
TEST_P(DriverConformanceTest, TextsBeyondTheBmpComeBackExactlyInAUtf8Locale) {
  // setlocale with nullptr returns the current locale's name. It is copied into a std::string at
  // once, because a later setlocale call may overwrite the text it points to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  // Without a C.UTF-8 locale the test is skipped, not failed, and the locale stays as it was.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  // Restores the saved locale when the test leaves this scope, after success and after an early
  // return from a failed ASSERT alike, so later tests run in the locale they started in.
  struct Restore {
    std::string locale;
    ~Restore() { std::setlocale(LC_CTYPE, locale.c_str()); }
  } restore{before};
  // A new connection made after the locale change, since the check must happen when the connection
  // connects.
  auto connection = Connect();
  connection->Execute(u"CREATE TABLE Wide (Id INTEGER, V VARCHAR(100))");
  // Both texts hold characters outside the BMP, a surrogate pair each in UTF-16, and go in as
  // literals in the statement text, not as bound values.
  const String texts[] = {u"Smile \U0001F600 end", u"Hems\u00f6 \u20ac \U0001F3E8"};
  for (std::int64_t id = 0; id < 2; ++id) {
    connection->Execute(u"INSERT INTO Wide (Id, V) VALUES (" + FromAscii(std::to_string(id)) + u", '" + texts[id] +
                        u"')");
  }
  const StatementResult read = connection->Execute(u"SELECT V FROM Wide ORDER BY Id", {});
  ASSERT_EQ(read.rows.RowCount(), 2u);
  for (std::size_t row = 0; row < 2; ++row) EXPECT_EQ(read.rows.At(row, 0).AsString(), texts[row]);
}
#endif

// Every configuration of the build, each named by NameOf.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverConformanceTest, ::testing::ValuesIn(testing::DriverConfigurations()), NameOf);

// ---------------------------------------------------------------------------
// The configurations that take T-SQL through the dialect step: what SQL
// Server's session answers, the transaction count and savepoints, the lock
// time-out, registered procedures, and databases that are never created by
// an open.

class DialectConformanceTest : public DriverTest {};

// Open must not create a missing file, nor one in a missing folder. The error quotes the path the
// driver was given, the connection stays unconnected, and neither the file nor any of its -wal,
// -shm or -journal companions may appear. Only CreateOrOpen creates the file.
TEST_P(DialectConformanceTest, OpeningNeverCreatesTheDatabaseFile) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a missing file", folder_.Join("missing.db")},
      {"a file in a missing folder", folder_.Join("nowhere/hotel.db")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConnectionParams params = ParamsOf(c.file);
    auto connection = NewConnection();
    try {
      connection->Open(params);
      ADD_FAILURE() << "opened a database file that does not exist";
    } catch (const DbError& e) {
      // The name the driver was given: under Wine the driver-side path.
      EXPECT_EQ(std::string(e.what()), "The database file \"" + ToUtf8(*params.Get(u"Database")) + "\" does not exist");
    }
    EXPECT_FALSE(connection->Connected());
    // The empty suffix checks the database file itself; the other three are the companion files
    // SQLite can leave beside it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      EXPECT_FALSE(platform::testing::Exists(c.file + suffix)) << suffix;
    }
  }
  // The explicit way creates it, empty; from then on it opens.
  const ConnectionParams params = ParamsOf(cases[0].file);
  // CreateOrOpen on the first, missing path creates an empty database. Once it holds a table and
  // the creator is closed, a plain Open succeeds and finds the table with no rows.
  auto creator = NewConnection();
  creator->CreateOrOpen(params);
  EXPECT_TRUE(platform::testing::Exists(cases[0].file));
  creator->Execute(u"CREATE TABLE T (x INTEGER)");
  creator->Close();
  auto connection = NewConnection();
  connection->Open(params);
  EXPECT_EQ(Count(*connection, u"T"), 0);
}

TEST_P(DialectConformanceTest, AnOpenWithoutADatabaseFailsWithoutShowingThePassword) {
#if defined(__SANITIZE_ADDRESS__) || defined(RT_SANITIZED_BUILD)
  // The SQLite ODBC driver keeps what it parsed from a connect that fails and
  // is unloaded before the leak check can name it.
  if (Configuration() != DriverConfiguration::kEmbedded) GTEST_SKIP() << "the SQLite ODBC driver leaks here";
#endif
  // Every parameter but Database is copied, so the open fails for want of a database while the
  // password is still passed. No part of the error text may hold it.
  const ConnectionParams all = Params();
  ConnectionParams params;
  for (const auto& [name, value] : all.Items())
    if (name != u"Database") params.Set(name, value);
  auto connection = NewConnection();
  try {
    connection->Open(params);
    ADD_FAILURE() << "opened";
  } catch (const DbError& e) {
    // The password is searched for in UTF-8, the encoding of what(); npos means it is nowhere in
    // the message.
    EXPECT_EQ(std::string(e.what()).find(ToUtf8(testing::kTestPassword)), std::string::npos) << e.what();
  }
  EXPECT_FALSE(connection->Connected());
}

// Four texts that are not a whole number: empty, a unit after a space, a sign alone, and a unit
// joined to the digits. CreateOrOpen on a fresh file leaves the parameter as the only cause of
// failure; each attempt must give the same message and leave the connection unconnected.
TEST_P(DialectConformanceTest, ALockTimeOutParameterThatIsNoWholeNumberFailsTheOpen) {
  for (const char16_t* bad : {u"", u"2 s", u"-", u"12ms"}) {
    SCOPED_TRACE(ToUtf8(bad));
    ConnectionParams params = ParamsOf(folder_.Join("other.db"));
    params.Set(kLockTimeoutParam, bad);
    auto connection = NewConnection();
    try {
      connection->CreateOrOpen(params);
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), "The connection's LockTimeout parameter is not a whole number of milliseconds");
    }
    EXPECT_FALSE(connection->Connected());
  }
}

// Two values are bound as text under another declared type: s binds "3" as kInteger and reads back
// as the integer 3; d binds "-100" as kCurrency and reads back as the count -1,000,000 (-100 times
// 10,000). m's count 892,857 is 89.2857. Every column's field type follows its declared type, and
// n's NULL stays NULL.
TEST_P(DialectConformanceTest, DeclaredColumnTypesDecideTheFieldTypes) {
  connection_->Execute(
      u"CREATE TABLE T (i INTEGER, s SMALLINT, b BIT, m MONEY, d DECIMAL(19,4), t DATETIME, v NVARCHAR(20), "
      u"f FLOAT, n INT)");
  // 0.75 of a day after midnight is 18:00, the time the native read below finds in the stored
  // text.
  const TDateTime when = tools::EncodeDate(2014, 11, 30) + 0.75;
  connection_->Execute(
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
  const StatementResult r = connection_->Execute(u"SELECT * FROM T");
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
  // Dates are stored as text with milliseconds, whichever driver wrote them.
  NativeConnection native(Configuration(), File());
  const StatementResult raw = native.Run(u"SELECT typeof(t), t || '' FROM T");
  EXPECT_EQ(raw.rows.rows.at(0).at(0).AsString(), u"text");
  EXPECT_EQ(raw.rows.rows.at(0).at(1).AsString(), u"2014-11-30 18:00:00.000");
}

// One column per field type. Row 1 is written with declared types, row 2 as a typed NULL in each
// column, row 3 with no declared types. The integer is -(2^53 + 1) = -9,007,199,254,740,993, which
// a double cannot hold exactly, so any trip through a double changes it.
TEST_P(DialectConformanceTest, EveryFieldTypeGoesInAndComesOutAndSoDoesItsNull) {
  connection_->Execute(
      u"CREATE TABLE Every (Id INTEGER, I BIGINT, F FLOAT, C DECIMAL(19,4), S NVARCHAR(50), D DATETIME, B BIT, "
      u"X VARBINARY(50))");
  // 23*3600 + 59*60 + 58 = 86,398 s plus 0.25 s, as a fraction of the day's 86,400 s.
  const TDateTime when = tools::EncodeDate(2024, 2, 29) + (23 * 3600 + 59 * 60 + 58) / 86'400.0 + 0.25 / 86'400.0;
  // The length 7 is passed explicitly because the bytes begin with a zero byte, at which a C
  // string would end.
  const std::string bytes("\x00\x01\xfe\xff rt", 7);
  // The currency count -123,456,789 is -12,345.6789, the four decimals DECIMAL(19,4) keeps; -0.125
  // is exact in binary.
  const std::vector<Value> values = {
      Value::Integer(-9'007'199'254'740'993),
      Value::Float(-0.125),
      Value::Currency(tools::Currency::FromCount(-123'456'789)),
      Value::Text(u"Åsa Öberg – 日本 €"),
      Value::DateTime(when),
      Value::Boolean(true),
      Value::Blob(bytes),
  };
  const std::vector<FieldType> types = {FieldType::kInteger, FieldType::kFloat,    FieldType::kCurrency,
                                        FieldType::kText,    FieldType::kDateTime, FieldType::kBoolean,
                                        FieldType::kBlob};
  const std::vector<String> names = {u"I", u"F", u"C", u"S", u"D", u"B", u"X"};
  const String insert = u"INSERT INTO Every (Id, I, F, C, S, D, B, X) VALUES (:Id, :I, :F, :C, :S, :D, :B, :X)";
  // The values, then a NULL of each type.
  std::vector<Param> params = {In(u"Id", Value::Integer(1))};
  std::vector<Param> nulls = {In(u"Id", Value::Integer(2))};
  for (std::size_t i = 0; i < values.size(); ++i) {
    params.push_back(In(names[i], values[i], types[i]));
    nulls.push_back(In(names[i], Value(), types[i]));
  }
  EXPECT_EQ(connection_->Execute(insert, params).rowsAffected, 1);
  EXPECT_EQ(connection_->Execute(insert, nulls).rowsAffected, 1);
  // Also with no type but the value's own.
  for (Param& p : params) p.type = FieldType::kUnknown;
  params[0].value = Value::Integer(3);
  EXPECT_EQ(connection_->Execute(insert, params).rowsAffected, 1);

  const StatementResult r = connection_->Execute(u"SELECT I, F, C, S, D, B, X FROM Every ORDER BY Id");
  EXPECT_EQ(r.rows.columns, names);
  EXPECT_EQ(r.rows.types, types);
  ASSERT_EQ(r.rows.rows.size(), 3u);
  // Rows 0 and 2 are Ids 1 and 3, the typed and the untyped insert. Both must give the same types
  // and values.
  for (std::size_t row : {0u, 2u}) {
    SCOPED_TRACE(row);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Value& v = r.rows.rows[row][i];
      EXPECT_EQ(v.Type(), types[i]) << ToUtf8(names[i]);
      // Date-times are compared to half a millisecond because they are stored to the millisecond.
      // Every other type must be exactly equal, the blob's zero byte included.
      if (types[i] == FieldType::kDateTime) {
        EXPECT_NEAR(v.AsDateTime(), when, 0.5 / 86'400'000.0);
      } else {
        EXPECT_EQ(v, values[i]) << ToUtf8(names[i]);
      }
    }
  }
  // Row 1 is Id 2, the row of typed NULLs.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(r.rows.rows[1][i].IsNull()) << ToUtf8(names[i]);
}

// The statement is built from two AddSql calls, and its parameter is set by name before Open. Only
// account 3740 has AccountType 7. Field names match without regard to case ("accounttext"), and a
// NULL field reads as an empty text or 0 through the conversions while IsNull stays true.
TEST_P(DialectConformanceTest, QueriesReadFieldsByName) {
  CreateHotelSchema();
  Connection* c = connection_.get();
  SqlQuery q(c);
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

  SqlQuery items(c);
  items.AddSql(u"SELECT * FROM Transactions WITH ( NOLOCK )");
  items.AddSql(u" WHERE ( InvoiceBillNumber = :BillNo");
  items.AddSql(u" AND ( Payment NOT IN (1, 2)))");
  items.ParamByName(u"BillNo").value = Value::Integer(100);
  items.Open();
  // Of bill 100's three transactions, Payment NOT IN (1, 2) drops the one with Payment 1, leaving
  // two. The first row's price 100.00 is the count 1,000,000, and its INTEGER Pieces reads as the
  // text "2".
  EXPECT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(items.FieldByName(u"PriceOverWrite").AsCurrency().Count(), 1000000);
  EXPECT_EQ(items.FieldByName(u"Pieces").AsString(), u"2");

  SqlQuery update(c);
  update.AddSql(u"UPDATE Transactions SET Pieces = Pieces + 1 WHERE InvoiceBillNumber = :BillNo");
  update.ParamByName(u"BillNo").value = Value::Integer(100);
  // All three transactions belong to bill 100, so ExecSQL reports 3 rows changed.
  EXPECT_EQ(update.ExecSQL(), 3);
}

// Each Count(*Connect()) uses a connection that lasts only for that expression and shows what is
// committed: 0 while the outer transaction is open, 2 after its commit. The rollback round inserts
// 3 and 4 and removes both; of 5 and 6 only 5 is committed, giving 3 in the end.
TEST_P(DialectConformanceTest, TransactionsNestAsOnTheServer) {
  CreateGuests();
  // Reads @@trancount through connection_, so it reports the depth of that connection's session.
  const auto tranCount = [&] { return Scalar(*connection_, u"SELECT @@trancount").AsInteger(); };
  // A BEGIN inside a transaction only counts up, a COMMIT then only counts down.
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"outer");
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_EQ(tranCount(), 2);
  InsertGuest(2, u"inner");
  connection_->Commit();
  EXPECT_EQ(tranCount(), 1);
  EXPECT_TRUE(connection_->InTransaction());
  EXPECT_EQ(Count(*Connect(), u"Guests"), 0);  // nothing committed yet
  connection_->Commit();
  EXPECT_EQ(tranCount(), 0);
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count(*Connect(), u"Guests"), 2);

  // A ROLLBACK at any depth ends the whole transaction.
  connection_->BeginTransaction(IsolationLevel::kReadCommitted);
  InsertGuest(3, u"outer");
  // A BEGIN TRANSACTION sent as a statement also counts up, so the Rollback call that follows has
  // to end both levels at once.
  connection_->Execute(u"BEGIN TRANSACTION");
  InsertGuest(4, u"inner");
  EXPECT_EQ(tranCount(), 2);
  connection_->Rollback();
  EXPECT_EQ(tranCount(), 0);
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(CountGuests(), 2);

  // The statements do what the calls do.
  connection_->Execute(u"BEGIN TRANSACTION");
  InsertGuest(5, u"by statement");
  EXPECT_TRUE(connection_->InTransaction());
  connection_->Execute(u"COMMIT TRANSACTION");
  EXPECT_FALSE(connection_->InTransaction());
  connection_->Execute(u"BEGIN TRANSACTION");
  InsertGuest(6, u"rolled back by statement");
  connection_->Execute(u"ROLLBACK TRANSACTION");
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count(*Connect(), u"Guests"), 3);
}

// The comment at the start is part of the statement sent, and the session still answers
// @@trancount with its own count. The process id only has to be above 50.
TEST_P(DialectConformanceTest, TranCountAndProcessIdComeFromTheSession) {
  const auto tranCount = [&] {
    return Scalar(*connection_, u"/*TPSQLConnection.TransactionCount*/SELECT @@trancount").AsInteger();
  };
  EXPECT_EQ(tranCount(), 0);
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_EQ(tranCount(), 1);
  connection_->Commit();
  EXPECT_EQ(tranCount(), 0);
  const std::int64_t spid = Scalar(*connection_, u"/*TPSQLConnection.SetSPID*/SELECT @@spid").AsInteger();
  EXPECT_GT(spid, 50);
}

// Level0 is saved after row 1 and Level1 after row 2. Rolling back to Level1 removes only row 3,
// so 2 rows remain and the transaction stays open at depth 1, and the commit keeps rows 1 and 2.
// Saving a point does not raise @@trancount.
TEST_P(DialectConformanceTest, NestedSavepointsRollBackOnlyTheirPart) {
  connection_->Execute(u"CREATE TABLE N (x INTEGER)");
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  EXPECT_TRUE(connection_->InTransaction());
  connection_->Execute(u"INSERT INTO N VALUES (1)");
  connection_->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  connection_->Execute(u"INSERT INTO N VALUES (2)");
  connection_->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level1");
  connection_->Execute(u"INSERT INTO N VALUES (3)");
  EXPECT_EQ(Scalar(*connection_, u"SELECT @@trancount").AsInteger(), 1);
  connection_->Execute(SavepointRollback(u"Level1"));
  EXPECT_EQ(Count(*connection_, u"N"), 2);
  EXPECT_EQ(Scalar(*connection_, u"SELECT @@trancount").AsInteger(), 1);
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count(*connection_, u"N"), 2);
}

// The isolation level and the lock time-out are set by statement first; they must not disturb the
// transaction that follows. Rolling back to Level0 removes guest 2, keeps guest 1 and leaves the
// transaction open for the commit.
TEST_P(DialectConformanceTest, SavepointRollbackKeepsWhatCameBefore) {
  CreateGuests();
  connection_->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  connection_->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000");
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"kept");
  connection_->Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  InsertGuest(2, u"undone");
  connection_->Execute(SavepointRollback(u"Level0"));
  EXPECT_TRUE(connection_->InTransaction());
  connection_->Commit();
  const StatementResult r = connection_->Execute(u"SELECT Name FROM Guests ORDER BY Id");
  ASSERT_EQ(r.rows.rows.size(), 1u);
  EXPECT_EQ(r.rows.rows[0][0], Value::Text(u"kept"));
}

// Each failure is checked for its native code and a piece of its text. @@ERROR is read after some
// of them: 50000 after SQLite's own failure, 0 right after that because the @@ERROR SELECT itself
// succeeded, and the server's numbers after the session's own failures. The roll-back to an
// unknown savepoint needs an open transaction, which the Rollback call then ends.
TEST_P(DialectConformanceTest, FailuresCarryTheServersErrorNumbers) {
  CreateGuests();
  const auto error = [&] { return Scalar(*connection_, u"SELECT @@ERROR").AsInteger(); };
  // ADD_FAILURE does not return, so expectFailure always comes back to the test, whether or not
  // the work threw.
  const auto expectFailure = [&](const std::function<void()>& work, int code, const std::string& text) {
    try {
      work();
      ADD_FAILURE() << "no error: " << text;
    } catch (const DbError& e) {
      EXPECT_EQ(e.NativeCode(), code) << e.what();
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  };
  EXPECT_EQ(error(), 0);
  // SQLite's own failures have no number of the server's; they quote the
  // statement, and @@ERROR is the number of a user's error.
  const String missingTable = u"SELECT * FROM NoSuchTable";
  expectFailure([&] { connection_->Execute(missingTable); }, 0, "no such table: NoSuchTable");
  // The same statement fails a second time so that the quote of the statement is checked apart
  // from SQLite's own text.
  expectFailure([&] { connection_->Execute(missingTable); }, 0, ToUtf8(missingTable));
  EXPECT_EQ(error(), 50000);
  EXPECT_EQ(error(), 0);  // a SELECT that succeeded
  expectFailure([&] { connection_->Commit(); }, 3902, "The COMMIT TRANSACTION request has no corresponding BEGIN");
  expectFailure([&] { connection_->Rollback(); }, 3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN");
  expectFailure([&] { connection_->Execute(u"SAVE TRANSACTION Level0"); }, 628,
                "Cannot issue SAVE TRANSACTION when there is no active transaction.");
  EXPECT_EQ(error(), 628);
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  expectFailure([&] { connection_->Execute(SavepointRollback(u"Nowhere")); }, 6401, "Cannot roll back Nowhere.");
  EXPECT_EQ(error(), 6401);
  connection_->Rollback();
  std::vector<Param> none;
  expectFailure([&] { connection_->CallProcedure(u"dbo.NoSuchProcedure", none); }, 2812,
                "Could not find stored procedure 'dbo.NoSuchProcedure'.");
}

// Both inserts go through connection_; AUTOINCREMENT gives them Ids 1 and 2, and @@IDENTITY is the
// last of them. The other connection has inserted nothing, so its @@IDENTITY is NULL. @@rowcount
// follows each statement: 2 after the update of both rows, 1 after a SELECT of one row.
TEST_P(DialectConformanceTest, IdentityAndRowCountOfTheConnection) {
  CreateHotelSchema();
  auto& c = connection_;
  auto other = Connect();
  c->Execute(u"INSERT INTO PersonnelLogInfo (spid, pid) VALUES (1, 2)");
  c->Execute(u"INSERT INTO PersonnelLogInfo (spid, pid) VALUES (3, 4)");
  EXPECT_EQ(Scalar(*c, u"SELECT @@IDENTITY").AsInteger(), 2);
  // Another connection's inserts are not this one's identity.
  EXPECT_TRUE(Scalar(*other, u"SELECT @@IDENTITY").IsNull());
  EXPECT_EQ(c->Execute(u"UPDATE PersonnelLogInfo SET pid = 9").rowsAffected, 2);
  EXPECT_EQ(Scalar(*c, u"SELECT @@rowcount").AsInteger(), 2);
  // A SELECT's row count is its rows.
  EXPECT_EQ(c->Execute(u"SELECT Id FROM PersonnelLogInfo WHERE Id = 1").rows.rows.size(), 1u);
  EXPECT_EQ(Scalar(*c, u"SELECT @@rowcount").AsInteger(), 1);
}

// A connection keeps its process id from one statement to the next, and two connections have
// different ones. DBCC INPUTBUFFER, read on b, gives a's last statement; closing and reopening a
// gives it a new id.
TEST_P(DialectConformanceTest, ProcessIdsAndTheInputBuffer) {
  auto& a = connection_;
  auto b = Connect();
  const auto spidA = Scalar(*a, u"SELECT @@spid").AsInteger();
  EXPECT_EQ(Scalar(*a, u"SELECT @@spid").AsInteger(), spidA);
  const auto spidB = Scalar(*b, u"SELECT @@spid").AsInteger();
  EXPECT_NE(spidA, spidB);
  a->Execute(u"SELECT 42 AS Answer");
  SqlQuery q(b.get());
  q.AddSql(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + FromAscii(std::to_string(spidA)) + u")");
  q.Open();
  EXPECT_EQ(q.FieldByName(u"EventInfo").AsString(), u"SELECT 42 AS Answer");
  // A reconnect is a new process.
  a->Close();
  a->Open(Params());
  EXPECT_NE(Scalar(*a, u"SELECT @@spid").AsInteger(), spidA);
}

// SavepointRollback's batch looks for "2000" in @@version; without it, the batch's first branch is
// the one that runs.
TEST_P(DialectConformanceTest, SessionValuesOfTheConnection) {
  const String version = Scalar(*connection_, u"SELECT @@version").AsString();
  EXPECT_NE(version.find(u"SQLite"), String::npos);
  EXPECT_EQ(version.find(u"2000"), String::npos);  // the savepoint roll-back's test of the server's edition
}

// ScopedEnv puts the FakeEnv in place while it lives, so getdate() must return env.now to the
// millisecond, which the formatted text shows as .500.
TEST_P(DialectConformanceTest, ServerTimeFollowsThePlatformClock) {
  platform::testing::FakeEnv env;
  env.now = platform::LocalTime{2014, 11, 30, 23, 59, 59, 500};
  platform::ScopedEnv scoped(env);
  SqlQuery q(connection_.get());
  q.AddSql(u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()");
  q.Open();
  EXPECT_EQ(FormatSqlDateTime(q.Fields(0).AsDateTime(), true), u"2014-11-30 23:59:59.500");
}

// After its UPDATE, the holder's open transaction holds the write lock. The waiter, with a 100 ms
// time-out, must fail both an update and an insert with the lock time-out's number 1222, which
// @@ERROR then reports. Its read is not blocked and sees 1, the committed value, not the holder's
// 2; after the commit its update goes through.
TEST_P(DialectConformanceTest, AWriterWaitsNoLongerThanTheLockTimeOut) {
  auto& holder = connection_;
  holder->Execute(u"CREATE TABLE N (x INTEGER)");
  holder->Execute(u"INSERT INTO N VALUES (1)");
  auto waiter = Connect();
  waiter->Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 100");

  holder->BeginTransaction(IsolationLevel::kReadUncommitted);
  holder->Execute(u"UPDATE N SET x = 2");
  for (const char16_t* write : {u"UPDATE N SET x = 3", u"INSERT INTO N VALUES (4)"}) {
    SCOPED_TRACE(ToUtf8(write));
    try {
      waiter->Execute(write);
      ADD_FAILURE() << "the write lock was not held";
    } catch (const DbError& e) {
      // SQL Server's text first (the embedded driver gives nothing else:
      // tests/db/sqlite), its number with it.
      EXPECT_EQ(std::string(e.what()).rfind(kLockTimeoutMessage, 0), 0u) << e.what();
      EXPECT_EQ(e.NativeCode(), 1222);
    }
    EXPECT_EQ(Scalar(*waiter, u"SELECT @@ERROR").AsInteger(), 1222);
  }
  // Readers are not blocked, and see the last committed value.
  EXPECT_EQ(Scalar(*waiter, u"SELECT x FROM N").AsInteger(), 1);
  holder->Commit();
  EXPECT_EQ(waiter->Execute(u"UPDATE N SET x = 3").rowsAffected, 1);
}

// The waiter's 20 s time-out is far longer than the 300 ms after which the other thread commits,
// so the insert must wait and then succeed. The failure text is caught and kept, so a DbError
// cannot skip the join, and the thread is joined before the checks.
TEST_P(DialectConformanceTest, AWriterWaitsForALockThatComesFreeWithinTheTimeOut) {
  CreateGuests();
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(1, u"first");
  auto other = Connect();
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

// A transaction that has only read must not keep another connection from writing: with a 100 ms
// time-out, the writer's DELETE (of no rows, the table being empty) and its insert both succeed.
TEST_P(DialectConformanceTest, AReadingTransactionDoesNotBlockWriters) {
  CreateHotelSchema();
  auto& reader = connection_;
  auto writer = Connect();
  writer->Execute(u"SET LOCK_TIMEOUT 100");
  reader->BeginTransaction(IsolationLevel::kReadUncommitted);
  reader->Execute(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = 7");
  EXPECT_EQ(writer->Execute(u"DELETE PersonnelLogInfo").rowsAffected, 0);
  EXPECT_EQ(writer->Execute(u"INSERT INTO PersonnelLogInfo (spid) VALUES (5)").rowsAffected, 1);
}

// Another program holds the file before the waiter connects: one case sets exclusive locking mode
// and writes, the other switches to the rollback journal and begins an exclusive transaction. The
// open must fail with 1222 after the LockTimeout parameter's 300 ms. Once the holder is gone the
// waiter opens; only the first case committed its row, so the counts are 1 and 0.
TEST_P(DialectConformanceTest, ADatabaseLockedBeforeTheConnectFailsInTheConnectionsLockTimeOut) {
  const struct {
    const char* name;
    const char* file;
    bool wal;
  } locks[] = {
      {"exclusive locking mode and a write, WAL", "locked-wal.db", true},
      {"BEGIN EXCLUSIVE, rollback journal", "locked-journal.db", false},
  };
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.name);
    // Another program holds the whole file: the connect cannot even read it.
    const std::string file = folder_.Join(lock.file);
    auto holder = std::make_unique<NativeConnection>(Configuration(), file);
    holder->Run(u"CREATE TABLE N (x INTEGER)");
    if (lock.wal) {
      holder->Run(u"PRAGMA locking_mode = EXCLUSIVE");
      holder->Run(u"INSERT INTO N VALUES (1)");
    } else {
      holder->Run(u"PRAGMA journal_mode = DELETE");
      holder->Run(u"BEGIN EXCLUSIVE");
    }
    ConnectionParams params = ParamsOf(file);
    params.Set(kLockTimeoutParam, u"300");
    auto waiter = NewConnection();
    const auto start = std::chrono::steady_clock::now();
    try {
      waiter->Open(params);
      ADD_FAILURE() << "opened a locked database";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(kLockTimeoutMessage, 0), 0u) << e.what();
      EXPECT_EQ(e.NativeCode(), 1222);
    }
    // It waited for the lock, as long as the lock time-out: not failing at
    // the first try, not the 10 s the set-up waits without one.
    const std::int64_t waited = MillisecondsSince(start);
    // At least 250 ms, a little below the 300 ms time-out, and under 5000 ms, half the set-up's 10
    // s wait.
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 5000);
    EXPECT_FALSE(waiter->Connected());

    // Destroying the NativeConnection destroys its connection; the Open below must then succeed.
    holder.reset();
    waiter->Open(params);
    EXPECT_EQ(Count(*waiter, u"N"), lock.wal ? 1 : 0);
  }
}

// The waiter opens with a 300 ms LockTimeout and sends no SET LOCK_TIMEOUT, yet its first blocked
// insert must wait that long. After SET LOCK_TIMEOUT 1000 the next one waits at least 900 ms. The
// holder's rollback at the end releases the lock.
TEST_P(DialectConformanceTest, TheLockTimeOutParameterHoldsFromTheConnectUntilSetLockTimeOut) {
  CreateGuests();
  ConnectionParams params = Params();
  params.Set(kLockTimeoutParam, u"300");
  auto waiter = NewConnection();
  waiter->Open(params);
  connection_->BeginTransaction(IsolationLevel::kReadUncommitted);
  InsertGuest(2, u"holds the write lock");
  // Connected, the first statement waits as long, before any SET LOCK_TIMEOUT.
  auto start = std::chrono::steady_clock::now();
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

// Registers the procedure through a static call on Session, not on the connection. The call names
// dbo.TestCounter and still reaches the procedure registered as TestCounter. The procedure adds 5
// to the counter's 10 and writes 15 into params[2], the output; both statements take the same
// parameter list. After unregistering, the call throws.
TEST_P(DialectConformanceTest, RegisteredProceduresRunOnTheDatabase) {
  connection_->Execute(u"CREATE TABLE Counter (Name VARCHAR(20), Value INTEGER)");
  connection_->Execute(u"INSERT INTO Counter VALUES ('Bill', 10)");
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
  EXPECT_EQ(connection_->CallProcedure(u"dbo.TestCounter", params), 0);
  EXPECT_EQ(params[2].value.AsInteger(), 15);
  dialect::Session::UnregisterProcedure(u"TestCounter");
  EXPECT_THROW(connection_->CallProcedure(u"dbo.TestCounter", params), DbError);
}

// The procedure runs on the calling connection's session: the test's own CountGuests sees its
// insert, and its COUNT(*) puts 1 into the output parameter. The return value 7 comes back from
// CallProcedure.
TEST_P(DialectConformanceTest, ProceduresRunOnTheConnectionsSession) {
  CreateGuests();
  dialect::Session::RegisterProcedure(u"TestAddGuest", [](dialect::Session& session, std::vector<Param>& params) {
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
  EXPECT_EQ(connection_->CallProcedure(u"dbo.TestAddGuest", params), 7);
  dialect::Session::UnregisterProcedure(u"TestAddGuest");
  EXPECT_EQ(params[1].value.AsInteger(), 1);
  EXPECT_EQ(CountGuests(), 1);
}

// A procedure that answers with rows: opened, the first result set comes
// back with the return value and the outputs; called, the rows are dropped;
// a procedure it calls sends its rows nowhere.
TEST_P(DialectConformanceTest, AnOpenedProcedureGivesTheFirstRowsItSends) {
  CreateGuests();
  connection_->Execute(u"INSERT INTO Guests (Id, Name) VALUES (1, 'Anna'), (2, 'Per'), (3, 'Eva')");
  dialect::Session::RegisterProcedure(u"TestInner", [](dialect::Session& session, std::vector<Param>&) {
    session.SendRows(session.Execute(u"SELECT 'inner' AS Who", {}));
    return std::int64_t{0};
  });
  dialect::Session::RegisterProcedure(u"TestGuestsFrom", [](dialect::Session& session, std::vector<Param>& params) {
    std::vector<Param> none;
    session.CallProcedure(u"TestInner", none);
    session.SendRows(session.Execute(u"SELECT Id, Name FROM Guests WHERE Id >= :From ORDER BY Id", params));
    session.SendRows(session.Execute(u"SELECT 'second' AS Ignored", {}));
    for (Param& p : params)
      if (p.direction == ParamDirection::kOutput) p.value = Value::Integer(42);
    return std::int64_t{3};
  });
  dialect::Session::RegisterProcedure(u"TestSilent",
                                      [](dialect::Session&, std::vector<Param>&) { return std::int64_t{0}; });
  std::vector<Param> params = {In(u"From", Value::Integer(2)),
                               Param{u"Out", FieldType::kInteger, ParamDirection::kOutput, Value()},
                               Param{u"Result", FieldType::kInteger, ParamDirection::kResult, Value()}};
  const StatementResult opened = connection_->OpenProcedure(u"dbo.TestGuestsFrom", params);
  ASSERT_TRUE(opened.hasRows);
  EXPECT_EQ(opened.rows.columns, (std::vector<String>{u"Id", u"Name"}));
  ASSERT_EQ(opened.rows.RowCount(), 2u);
  EXPECT_EQ(opened.rows.At(0, 1), Value::Text(u"Per"));
  EXPECT_EQ(opened.rows.At(1, 0), Value::Integer(3));
  EXPECT_EQ(params[1].value, Value::Integer(42));
  EXPECT_EQ(params[2].value, Value::Integer(3));

  // The output is cleared first, so the 42 below shows that CallProcedure fills it again while
  // dropping the rows.
  params[1].value = Value();
  EXPECT_EQ(connection_->CallProcedure(u"TestGuestsFrom", params), 3);
  EXPECT_EQ(params[1].value, Value::Integer(42));

  std::vector<Param> none;
  // A procedure that sends no rows opens without a result set.
  EXPECT_FALSE(connection_->OpenProcedure(u"TestSilent", none).hasRows);
  for (const char16_t* name : {u"TestInner", u"TestGuestsFrom", u"TestSilent"})
    dialect::Session::UnregisterProcedure(name);
  // Once unregistered, the procedure can no longer be opened.
  EXPECT_THROW(connection_->OpenProcedure(u"TestGuestsFrom", params), DbError);
}

// Every statement shape the export and the session classes send: its exact
// SQLite text, and what it does on a real database.
Param IntParam(StringView name, std::int64_t v) {
  return Param{String(name), FieldType::kInteger, ParamDirection::kInput, Value::Integer(v)};
}
Param TextParam(StringView name, StringView v) {
  return Param{String(name), FieldType::kText, ParamDirection::kInput, Value::Text(String(v))};
}

// One T-SQL statement and what the dialect step must make of it: the exact SQLite text, or an
// empty text when the session answers the command itself, and what running it gives on the hotel
// schema.
struct StatementCase {
  const char* what;
  String tsql;
  String sqlite;  // empty for a command the session answers
  std::vector<Param> params;
  bool rows;              // gives a result set
  std::int64_t count;     // rows returned, or rows affected (-1: none)
  const char16_t* first;  // the first row's first value as text, when checked
};

// The cases run in order on one database, so later ones see earlier effects: the generated insert
// makes PersonnelLogInfo row 1, which the identity case reads; the generated update changes one
// account, which the row count case reads as 1; the DELETE without FROM then removes that one row.
// Session values such as @@trancount and @@Identity become numbered placeholders (?1).
TEST_P(DialectConformanceTest, EachStatementRewritesExactlyAndRuns) {
  CreateHotelSchema();
  // Some expected values traced: the top case sorts departments by number, descending, so PK 2
  // comes first; the concatenation turns the NULL first name into '' and the result starts with a
  // space; LEN ignores the trailing spaces (2) and CHARINDEX finds b at 2, so 4; only transaction
  // 1 falls in the period.
  const StatementCase cases[] = {
      {"session isolation",
       u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
       u"",
       {},
       false,
       -1,
       nullptr},
      {"session lock time-out",
       u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000",
       u"",
       {},
       false,
       -1,
       nullptr},
      {"difference account",
       u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff\r\n AND MarkAsDeleted = '0'",
       u"SELECT * FROM Accounts WHERE AccountType = ?1\r\n AND MarkAsDeleted = '0'",
       {IntParam(u"atDiff", 7)},
       true,
       1,
       u"3740"},
      {"invoice item rows",
       u"SELECT * FROM Transactions WITH ( NOLOCK )\r\n WHERE ( InvoiceBillNumber = :BillNo\r\n AND ( ShowOnBillFlag = "
       u"1 )\r\n AND ( MovedDeleted = 0 )\r\n AND ( Payment NOT IN (1, 2)))",
       u"SELECT * FROM Transactions\r\n WHERE ( InvoiceBillNumber = ?1\r\n AND ( ShowOnBillFlag = 1 )\r\n AND ( "
       u"MovedDeleted = 0 )\r\n AND ( Payment NOT IN (1, 2)))",
       {IntParam(u"BillNo", 100)},
       true,
       1,
       u"1"},
      {"transaction count",
       u"/*TBaseQuery.TransactionCount*/SELECT @@trancount",
       u"/*TBaseQuery.TransactionCount*/SELECT ?1",
       {},
       true,
       1,
       u"0"},
      {"night audit running",
       u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0",
       u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals WHERE NightAuditRunning>0",
       {},
       true,
       1,
       u"1"},
      {"generated select",
       u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Accounts WITH (NOLOCK) \r\nWHERE AccountType=:AccountType",
       u"/*TExtQuery.CreateSQL*/ SELECT * FROM Accounts \r\nWHERE AccountType=?1",
       {IntParam(u"AccountType", 1)},
       true,
       1,
       u"3000"},
      {"row lock",
       u"SELECT * FROM dbo.Accounts WITH (UPDLOCK,ROWLOCK) WHERE AccountType=:AccountType",
       u"SELECT * FROM Accounts WHERE AccountType=?1",
       {IntParam(u"AccountType", 7)},
       true,
       1,
       u"3740"},
      {"count",
       u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM Accounts WITH (NOLOCK) ",
       u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM Accounts ",
       {},
       true,
       1,
       u"2"},
      {"top",
       u"SELECT TOP 1 * FROM Departments WITH (NOLOCK) ORDER BY Departments.DepartmentNumber DESC",
       u"SELECT * FROM Departments ORDER BY Departments.DepartmentNumber DESC LIMIT 1",
       {},
       true,
       1,
       u"2"},
      {"option fast",
       u"SELECT AccountNumber FROM dbo.Accounts WITH (NOLOCK) ORDER BY AccountNumber OPTION (FAST 10)",
       u"SELECT AccountNumber FROM Accounts ORDER BY AccountNumber",
       {},
       true,
       2,
       u"3000"},
      {"setting value",
       u"/*THotelSetupFX.GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=12",
       u"/*THotelSetupFX.GetValue*/SELECT KeyValue FROM HotelSetup WHERE HotelSetUpNumber=12",
       {},
       true,
       1,
       u"Tarnholme"},
      {"text concatenation",
       u"SELECT (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
       u"ISNULL(Customer.LastName, ''))) AS FullName FROM Customer WITH (NOLOCK)",
       u"SELECT (CAST(IFNULL(Customer.FirstName, '') AS VARCHAR) || ' ' || CAST(IFNULL(Customer.LastName, '') AS "
       u"VARCHAR)) AS FullName FROM Customer",
       {},
       true,
       1,
       u" Svensson"},
      {"period",
       u"SELECT COUNT(*) FROM Transactions T WITH (NOLOCK) WHERE T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 "
       u"00:00:00:000') AND CONVERT(DATETIME, '20141130 10:30:00:000')",
       u"SELECT COUNT(*) FROM Transactions T WHERE T.DateStamp BETWEEN '2014-11-30 00:00:00.000' AND '2014-11-30 "
       u"10:30:00.000'",
       {},
       true,
       1,
       u"1"},
      {"date as yyyymmdd",
       u"SELECT CONVERT(CHAR(8), T.DateStamp, 112) FROM Transactions T WHERE TransactionNumber = 1",
       u"SELECT strftime('%Y%m%d', T.DateStamp) FROM Transactions T WHERE TransactionNumber = 1",
       {},
       true,
       1,
       u"20141130"},
      {"unicode literal",
       u"SELECT COUNT(*) FROM Accounts WHERE AccountText = N'\u00d6resavrundning'",
       u"SELECT COUNT(*) FROM Accounts WHERE AccountText = '\u00d6resavrundning'",
       {},
       true,
       1,
       u"1"},
      {"convert to bit",
       u"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)",
       u"SELECT *, CAST(0 AS BIT) AS PerHotel FROM HotelSetup",
       {},
       true,
       1,
       u"12"},
      {"length and position",
       u"SELECT LEN('ab  ') + CHARINDEX('b', 'abc')",
       u"SELECT LENGTH(RTRIM('ab  ')) + INSTR('abc', 'b')",
       {},
       true,
       1,
       u"4"},
      {"generated insert",
       u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.PersonnelLogInfo WITH (ROWLOCK) "
       u"(spid,pid,TerminalName) VALUES (:spid,:pid,:TerminalName)",
       u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO PersonnelLogInfo (spid,pid,TerminalName) VALUES "
       u"(?1,?2,?3)",
       {IntParam(u"spid", 51), IntParam(u"pid", 4711), TextParam(u"TerminalName", u"KASSA1")},
       false,
       1,
       nullptr},
      {"identity",
       u"/*TBaseQuery.GetIdentity*/ SELECT @@Identity",
       u"/*TBaseQuery.GetIdentity*/ SELECT ?1",
       {},
       true,
       1,
       u"1"},
      {"generated update",
       u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Accounts SET AccountText=:AccountText\r\nWHERE "
       u"AccountNumber=:AccountNumber",
       u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE Accounts SET AccountText=?1\r\nWHERE AccountNumber=?2",
       {TextParam(u"AccountText", u"Rum"), TextParam(u"AccountNumber", u"3000")},
       false,
       1,
       nullptr},
      {"row count",
       u"/*TBaseQuery.GetRowCount*/ SELECT @@rowcount",
       u"/*TBaseQuery.GetRowCount*/ SELECT ?1",
       {},
       true,
       1,
       u"1"},
      {"generated delete",
       u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.Terminals WITH (ROWLOCK)\r\nWHERE TerminalNumber=:TerminalNumber",
       u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM Terminals\r\nWHERE TerminalNumber=?1",
       {IntParam(u"TerminalNumber", 1)},
       false,
       1,
       nullptr},
      {"delete without FROM",
       u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo",
       u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE FROM PersonnelLogInfo",
       {},
       false,
       1,
       nullptr},
      {"update of nothing",
       u"UPDATE Accounts SET Code = 'X' WHERE AccountType = 99",
       u"UPDATE Accounts SET Code = 'X' WHERE AccountType = 99",
       {},
       false,
       0,
       nullptr},
      {"error status",
       u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID",
       u"/*TDbProcess.SelectErrorStatus*/SELECT ?1, ?2",
       {},
       true,
       1,
       u"0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Translate is checked on its own for the exact text; Execute then runs the original T-SQL
    // through the connection, so both the rewrite and the session's answers are exercised.
    const dialect::Translation t = dialect::Translate(c.tsql);
    EXPECT_EQ(t.IsCommand(), c.sqlite.empty());
    if (!t.IsCommand()) {
      EXPECT_EQ(ToUtf8(t.sql), ToUtf8(c.sqlite));
    }
    const StatementResult r = connection_->Execute(c.tsql, c.params);
    EXPECT_EQ(r.hasRows, c.rows);
    // For a result set the count is the rows returned, otherwise rowsAffected; the session's
    // commands are expected to give -1.
    EXPECT_EQ(c.rows ? static_cast<std::int64_t>(r.rows.rows.size()) : r.rowsAffected, c.count);
    if (c.first != nullptr && !r.rows.rows.empty()) {
      EXPECT_EQ(ToUtf8(r.rows.rows[0][0].AsString()), ToUtf8(c.first));
    }
  }
}

// A column without a declared type (a union's, an expression's) takes each
// row's own value: the SQLite ODBC driver types such a column by its first
// row, and a later fraction or text must not be cut to that type.
TEST_P(DialectConformanceTest, AnUntypedColumnKeepsEveryRowsValue) {
  // The second column has no declared type. Its values are an integer, a fraction, a negative
  // number, a text, a NULL and 9,000,000,000, which is above 2^31 - 1 = 2,147,483,647 and needs 64
  // bits. Each row must come back with its own type and value.
  const StatementResult r = connection_->Execute(
      u"SELECT 1 AS k, 95 AS v UNION ALL SELECT 2, 20.3571 UNION ALL SELECT 3, -7 UNION ALL SELECT 4, 'R1' "
      u"UNION ALL SELECT 5, NULL UNION ALL SELECT 6, 9000000000 ORDER BY k");
  const std::vector<Value> expected = {
      Value::Integer(95),           Value::Float(20.3571), Value::Integer(-7), Value::Text(u"R1"), Value(),
      Value::Integer(9'000'000'000)};
  ASSERT_EQ(r.rows.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.rows.rows[i][1], expected[i]) << "row " << i + 1;
}

// The statement reads master..syslockinfo, which the dialect cannot run; the error must quote the
// T-SQL as it was sent.
TEST_P(DialectConformanceTest, StatementsTheDialectCannotRunFailQuotingThem) {
  const String tsql = u"/*TDbProcess.SelectProcessInfo*/SELECT spid FROM master..syslockinfo  WITH (NOLOCK)";
  try {
    connection_->Execute(tsql);
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find(ToUtf8(tsql)), std::string::npos) << e.what();
  }
}

// The configurations without kOdbcAsWritten: the embedded driver where it is built, and the ODBC
// driver through the dialect step.
INSTANTIATE_TEST_SUITE_P(Drivers, DialectConformanceTest, ::testing::ValuesIn(testing::DialectConfigurations()),
                         NameOf);

// ---------------------------------------------------------------------------
// The factory above the drivers.

TEST(DriverFactoryTest, NamesEveryDriverOfTheBuildWithoutRegardToCase) {
  // Each driver name is turned to upper case and must still be found, and DriverName gives it back
  // in the case DriverOf has.
  for (DriverConfiguration configuration : testing::DriverConfigurations()) {
    const String name = DriverOf(configuration);
    String upper;
    // A lowercase ASCII letter moves down 32 code points to its capital: 'o' (111) becomes 'O'
    // (79). Other characters stay as they are.
    for (char16_t ch : name) upper += (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
    const auto connection = CreateConnection(upper);
    EXPECT_EQ(connection->DriverName(), name);
    EXPECT_FALSE(connection->Connected());
  }
#if !defined(RT_DB_WITH_SQLITE)
  // In a build without the embedded driver, asking for it fails with the same message an unknown
  // name gets.
  try {
    CreateConnection(u"sqlite");
    ADD_FAILURE() << "a build without the embedded driver made one";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "Database driver 'sqlite': driver not built");
  }
#endif
}

// A name no driver has gives DbError, with the name quoted in the message.
TEST(DriverFactoryTest, UnknownDriversAreNotBuilt) {
  try {
    CreateConnection(u"oracle");
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "Database driver 'oracle': driver not built");
  }
}

}  // namespace
}  // namespace rt::db
