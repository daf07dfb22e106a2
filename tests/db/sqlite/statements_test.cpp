// Every statement shape the export and the session classes send: its exact
// SQLite text, and what it does on a real embedded database.

#include <gtest/gtest.h>

#include "db/dialect/translate.h"
#include "db/error.h"
#include "tests/db/sqlite/sqlite_test_db.h"

namespace rt::db {
namespace {

using dialect::Translate;

// Builds an input parameter of a fixed type. The cases list parameters in the order their :names
// first appear in the text, which is also the order of ?1, ?2 and ?3 in the rewritten statement,
// as in the generated insert.
Param IntParam(StringView name, std::int64_t v) {
  return Param{String(name), FieldType::kInteger, ParamDirection::kInput, Value::Integer(v)};
}
Param TextParam(StringView name, StringView v) {
  return Param{String(name), FieldType::kText, ParamDirection::kInput, Value::Text(String(v))};
}

// One statement to check. An empty sqlite text marks a statement that Translate must report as a
// command rather than rewrite. The count is compared with the number of rows returned when rows is
// true, and with rowsAffected otherwise. The first value is compared as text only when it is not
// null and rows came back.
struct StatementCase {
  const char* what;
  String tsql;
  String sqlite;  // empty for a command the session answers
  std::vector<Param> params;
  bool rows;              // gives a result set
  std::int64_t count;     // rows returned, or rows affected (-1: none)
  const char16_t* first;  // the first row's first value as text, when checked
};

// Each test gets a fresh database in its own temporary folder, filled by CreateHotelSchema. The
// cases' expected rows and counts rest on what that schema holds.
class StatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = testing::OpenDatabase(folder);
    testing::CreateHotelSchema(*connection);
  }
  // Members are destroyed in reverse order, so connection is destroyed before folder.
  platform::testing::TempFolder folder;
  std::unique_ptr<SqliteConnection> connection;
};

// All cases run in order on one connection, and later ones depend on earlier ones. The generated
// insert adds the PersonnelLogInfo row that "delete without FROM" later removes (count 1). The
// identity and row-count cases expect 1 right after the insert and update before them. Terminal 1
// is counted by "night audit running" before "generated delete" removes it. Reordering the rows
// changes these counts.
TEST_F(StatementsTest, EachStatementRewritesExactlyAndRuns) {
  // Rewrites shown here: table hints and dbo. are dropped, :name becomes ?n, TOP 1 becomes a
  // trailing LIMIT 1, OPTION (FAST 10) goes, CONVERT becomes CAST, ISNULL becomes IFNULL, and +
  // between texts becomes ||. CHARINDEX becomes INSTR with its arguments swapped, and LEN becomes
  // LENGTH of RTRIM. Worked: LENGTH(RTRIM('ab  ')) = 2, plus INSTR('abc', 'b') = 2, gives 4. Style
  // 112 becomes strftime('%Y%m%d'), and DELETE gains FROM.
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
  // A case is a command exactly when its expected SQLite text is empty. Only non-commands have
  // their rewrite compared, as UTF-8 so a mismatch prints readably.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const dialect::Translation t = Translate(c.tsql);
    EXPECT_EQ(t.IsCommand(), c.sqlite.empty());
    if (!t.IsCommand()) {
      EXPECT_EQ(ToUtf8(t.sql), ToUtf8(c.sqlite));
    }
    // The original text, not the rewrite, goes to Execute, so the connection translates it itself.
    // Session variables such as @@trancount and @@ERROR become ?1 or ?2 though these cases pass no
    // parameters. Their values therefore come from the connection: the transaction count reads 0
    // outside any transaction.
    const StatementResult r = connection->Execute(c.tsql, c.params);
    EXPECT_EQ(r.hasRows, c.rows);
    // One expectation covers both kinds. "update of nothing" expects 0 rows affected, and the
    // session commands expect -1.
    EXPECT_EQ(c.rows ? static_cast<std::int64_t>(r.rows.rows.size()) : r.rowsAffected, c.count);
    // The empty check keeps [0][0] in range when a case wrongly returns no rows; the count check
    // above already reports that.
    if (c.first != nullptr && !r.rows.rows.empty()) {
      EXPECT_EQ(ToUtf8(r.rows.rows[0][0].AsString()), ToUtf8(c.first));
    }
  }
}

// The connection must answer @@spid from its own Session, and its @@version text must name SQLite.
TEST_F(StatementsTest, SessionValuesOfTheRealConnection) {
  const std::int64_t spid =
      connection->Execute(u"/*TSQLQuery.SetSPID*/SELECT @@spid").rows.rows.at(0).at(0).AsInteger();
  EXPECT_EQ(spid, connection->Session().Spid());
  const String version = connection->Execute(u"SELECT @@version").rows.rows.at(0).at(0).AsString();
  EXPECT_NE(version.find(u"SQLite"), String::npos);
  EXPECT_EQ(version.find(u"2000"), String::npos);  // the savepoint roll-back's test of the server's edition
}

// A statement over master..sysprocesses cannot run on this database. Execute must throw a DbError
// whose message contains the whole original text. ADD_FAILURE records it if Execute returns
// normally instead.
TEST_F(StatementsTest, StatementsTheDialectCannotRunFailQuotingThem) {
  const String tsql = u"/*TDbProcess.SelectProcessInfo*/SELECT spid FROM master..sysprocesses  WITH (NOLOCK)";
  try {
    connection->Execute(tsql);
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find(ToUtf8(tsql)), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rt::db
