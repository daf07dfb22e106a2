#include "db/dialect/translate.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace rt::db::dialect {
namespace {

struct Rewrite {
  const char* what;
  String tsql;
  String sqlite;
  std::vector<String> markers;
};

// The statements the export and the session classes send, and the shapes the
// generated queries take, each with its exact SQLite text.
const Rewrite kRewrites[] = {
    {"difference account",
     u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff\r\n AND MarkAsDeleted = '0'",
     u"SELECT * FROM Accounts WHERE AccountType = ?1\r\n AND MarkAsDeleted = '0'",
     {u"atDiff"}},
    {"invoice item rows",
     u"SELECT * FROM Transactions WITH ( NOLOCK )\r\n WHERE ( InvoiceBillNumber = :BillNo\r\n AND ( ShowOnBillFlag = 1 )"
     u"\r\n AND ( MovedDeleted = 0 )\r\n AND ( Payment NOT IN (1, 2)))",
     u"SELECT * FROM Transactions\r\n WHERE ( InvoiceBillNumber = ?1\r\n AND ( ShowOnBillFlag = 1 )"
     u"\r\n AND ( MovedDeleted = 0 )\r\n AND ( Payment NOT IN (1, 2)))",
     {u"BillNo"}},
    {"process id", u"/*TSQLQuery.SetSPID*/SELECT @@spid", u"/*TSQLQuery.SetSPID*/SELECT ?1", {u"@@SPID"}},
    {"server time",
     u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()",
     u"/*TSQLQuery.GetServerDateTime*/ SELECT ?1",
     {u"GETDATE()"}},
    {"transaction count",
     u"/*TBaseQuery.TransactionCount*/SELECT @@trancount",
     u"/*TBaseQuery.TransactionCount*/SELECT ?1",
     {u"@@TRANCOUNT"}},
    {"identity",
     u"/*TBaseQuery.GetIdentity*/ SELECT @@Identity",
     u"/*TBaseQuery.GetIdentity*/ SELECT ?1",
     {u"@@IDENTITY"}},
    {"row count",
     u"/*TBaseQuery.GetRowCount*/ SELECT @@rowcount",
     u"/*TBaseQuery.GetRowCount*/ SELECT ?1",
     {u"@@ROWCOUNT"}},
    {"error status",
     u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID",
     u"/*TDbProcess.SelectErrorStatus*/SELECT ?1, ?2",
     {u"@@ERROR", u"@@SPID"}},
    {"night audit running",
     u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0",
     u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals WHERE NightAuditRunning>0",
     {}},
    {"generated select",
     u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Accounts WITH (NOLOCK) \r\nWHERE AccountType=:AccountType",
     u"/*TExtQuery.CreateSQL*/ SELECT * FROM Accounts \r\nWHERE AccountType=?1",
     {u"AccountType"}},
    {"row lock hints",
     u"SELECT * FROM dbo.Accounts WITH (UPDLOCK,ROWLOCK) WHERE AccountType=:AccountType",
     u"SELECT * FROM Accounts WHERE AccountType=?1",
     {u"AccountType"}},
    {"read past hints", u"SELECT * FROM dbo.Accounts WITH (READPAST,READCOMMITTED) ", u"SELECT * FROM Accounts ", {}},
    {"generated insert",
     u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.PersonnelLogInfo WITH (ROWLOCK) (spid,pid) VALUES "
     u"(:spid,:pid)",
     u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO PersonnelLogInfo (spid,pid) VALUES (?1,?2)",
     {u"spid", u"pid"}},
    {"generated update",
     u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Accounts SET AccountText=:AccountText\r\n"
     u",Code=:Code\r\nWHERE AccountNumber=:AccountNumber",
     u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE Accounts SET AccountText=?1\r\n,Code=?2\r\n"
     u"WHERE AccountNumber=?3",
     {u"AccountText", u"Code", u"AccountNumber"}},
    {"generated delete",
     u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.Accounts WITH (ROWLOCK)\r\nWHERE AccountNumber=:AccountNumber",
     u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM Accounts\r\nWHERE AccountNumber=?1",
     {u"AccountNumber"}},
    {"delete without FROM",
     u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo",
     u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE FROM PersonnelLogInfo",
     {}},
    {"count",
     u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM Accounts WITH (NOLOCK) ",
     u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM Accounts ",
     {}},
    {"option fast",
     u"SELECT * FROM dbo.Accounts WITH (NOLOCK) ORDER BY AccountNumber OPTION (FAST 10)",
     u"SELECT * FROM Accounts ORDER BY AccountNumber",
     {}},
    {"top",
     u"SELECT TOP 1 * FROM Departments WITH (NOLOCK) ORDER BY Departments.DepartmentNumber DESC",
     u"SELECT * FROM Departments ORDER BY Departments.DepartmentNumber DESC LIMIT 1",
     {}},
    {"top in a subquery",
     u"SELECT * FROM A WHERE x IN (SELECT TOP (5) y FROM B ORDER BY y) AND z = 1",
     u"SELECT * FROM A WHERE x IN (SELECT y FROM B ORDER BY y LIMIT (5)) AND z = 1",
     {}},
    {"hint glued to the next word",
     u"SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on "
     u"CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and DateStamp<=:DateStamp",
     u"SELECT Product FROM CurrencyRate INNER JOIN CountryCurrencyXTab on "
     u"CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and DateStamp<=?1 LIMIT 1",
     {u"DateStamp"}},
    {"setting value",
     u"/*THotelSetupFX.GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=12",
     u"/*THotelSetupFX.GetValue*/SELECT KeyValue FROM HotelSetup WHERE HotelSetUpNumber=12",
     {}},
    {"text concatenation",
     u"SELECT (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, "
     u"''))) AS FullName FROM Customer WITH (NOLOCK)",
     u"SELECT (CAST(IFNULL(Customer.FirstName, '') AS VARCHAR) || ' ' || CAST(IFNULL(Customer.LastName, '') AS "
     u"VARCHAR)) AS FullName FROM Customer",
     {}},
    {"numbers still add", u"SELECT Amount + 1 FROM CashBox", u"SELECT Amount + 1 FROM CashBox", {}},
    {"convert to bit",
     u"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)",
     u"SELECT *, CAST(0 AS BIT) AS PerHotel FROM HotelSetup",
     {}},
    {"period",
     u"WHERE T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, "
     u"'20141130 23:59:59:997')",
     u"WHERE T.DateStamp BETWEEN '2014-11-30 00:00:00.000' AND '2014-11-30 23:59:59.997'",
     {}},
    {"date as yyyymmdd",
     u"SELECT CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate FROM Transactions T",
     u"SELECT strftime('%Y%m%d', T.DateStamp) AS GroupDate FROM Transactions T",
     {}},
    {"unicode literal",
     u"SELECT * FROM Accounts WHERE AccountText = N'\u00d6resavrundning'",
     u"SELECT * FROM Accounts WHERE AccountText = '\u00d6resavrundning'",
     {}},
    {"length and position",
     u"SELECT LEN(Name), CHARINDEX('a', Name) FROM Countries",
     u"SELECT LENGTH(RTRIM(Name)), INSTR(Name, 'a') FROM Countries",
     {}},
    {"parameter used twice",
     u"SELECT * FROM A WHERE x = :p OR y = :P",
     u"SELECT * FROM A WHERE x = ?1 OR y = ?2",
     {u"p", u"P"}},
    {"literals, names and comments untouched",
     u"SELECT 'WITH (NOLOCK)' AS t, [dbo.x], \"TOP 1\", 'a:b' FROM A -- WITH (NOLOCK) dbo.x\r\n/* ISNULL( :p */",
     u"SELECT 'WITH (NOLOCK)' AS t, [dbo.x], \"TOP 1\", 'a:b' FROM A -- WITH (NOLOCK) dbo.x\r\n/* ISNULL( :p */",
     {}},
    {"colon written twice", u"SELECT '12' || '::' AS t, 1 AS x::y", u"SELECT '12' || '::' AS t, 1 AS x:y", {}},
    {"hint after a line comment",
     u"DELETE FROM Accounts -- old rows\r\nWITH (ROWLOCK) WHERE AccountNumber = :n",
     u"DELETE FROM Accounts -- old rows\r\n WHERE AccountNumber = ?1",
     {u"n"}},
    {"bare hint after a line comment",
     u"SELECT * FROM Accounts --\n(NOLOCK) WHERE AccountType = 7",
     u"SELECT * FROM Accounts --\n WHERE AccountType = 7",
     {}},
    {"unicode literal right after a literal", u"SELECT 'a'N'b'", u"SELECT 'a' 'b'", {}},
    {"server value right before a number", u"SELECT GETDATE()4", u"SELECT ?1 4", {u"GETDATE()"}},
};

TEST(TranslateTest, RewritesEveryStatementShapeExactly) {
  for (const auto& c : kRewrites) {
    SCOPED_TRACE(c.what);
    const Translation t = Translate(c.tsql);
    EXPECT_FALSE(t.IsCommand());
    EXPECT_EQ(ToUtf8(t.sql), ToUtf8(c.sqlite));
    EXPECT_EQ(t.markers, c.markers);
  }
}

TEST(TranslateTest, MarksInsertsForTheIdentity) {
  EXPECT_TRUE(Translate(u"/*X.Y*/ INSERT INTO A (x) VALUES (1)").inserts);
  EXPECT_FALSE(Translate(u"/*X.Y*/ UPDATE A SET x = 1").inserts);
}

struct CommandCase {
  const char* what;
  String tsql;
  CommandKind kind;
  std::int64_t number;
  String name;
  bool onlyInTransaction;
};

const String kRollbackBatch =
    u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\rSELECT @Version = @@version\r"
    u"SELECT @IX =CHARINDEX('2000', @Version)\rIF @IX = 0\rBEGIN\r  IF (SELECT @@trancount) >= 1 AND XACT_STATE() "
    u"<> -1 Rollback Transaction Level2\rEND\r  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level2";

const CommandCase kCommands[] = {
    {"lock time-out", u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000", CommandKind::kSetLockTimeout,
     2000, u"", false},
    {"no lock time-out", u"/*TPSQLConnection.SetLockTimeOut*/SET LOCK_TIMEOUT -1", CommandKind::kSetLockTimeout, -1,
     u"", false},
    {"savepoint", u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0",
     CommandKind::kSaveTransaction, 0, u"Level0", true},
    {"plain savepoint", u"SAVE TRAN [Level 1];", CommandKind::kSaveTransaction, 0, u"Level 1", false},
    {"savepoint roll-back batch", kRollbackBatch, CommandKind::kRollbackToSavepoint, 0, u"Level2", true},
    {"begin", u"BEGIN TRANSACTION", CommandKind::kBeginTransaction, 0, u"", false},
    {"commit", u"COMMIT TRAN", CommandKind::kCommitTransaction, 0, u"", false},
    {"roll back all", u"ROLLBACK", CommandKind::kRollbackTransaction, 0, u"", false},
    {"roll back a savepoint", u"ROLLBACK TRANSACTION Level1", CommandKind::kRollbackToSavepoint, 0, u"Level1", false},
    {"input buffer", u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (57)", CommandKind::kInputBuffer, 57, u"", false},
};

TEST(TranslateTest, RecognisesSessionCommands) {
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.what);
    const Translation t = Translate(c.tsql);
    ASSERT_TRUE(t.IsCommand());
    EXPECT_EQ(t.command.kind, c.kind);
    EXPECT_EQ(t.command.number, c.number);
    EXPECT_EQ(t.command.name, c.name);
    EXPECT_EQ(t.command.onlyInTransaction, c.onlyInTransaction);
  }
}

TEST(TranslateTest, RecognisesIsolationLevels) {
  const Translation t =
      Translate(u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  ASSERT_EQ(t.command.kind, CommandKind::kSetIsolationLevel);
  EXPECT_EQ(t.command.level, IsolationLevel::kReadUncommitted);
  EXPECT_EQ(Translate(u"set transaction isolation level serializable").command.level, IsolationLevel::kSerializable);
}

TEST(TranslateTest, RefusesWhatItCannotRunAndQuotesTheStatement) {
  const String refused[] = {
      u"/*TIdentityFX.GetNextNumber*/DECLARE @Identity INT\r\nEXEC dbo.GetNextNumber :TableName, :Increase, "
      u"@Identity OUTPUT\r\nSELECT @Identity",
      u"SELECT @x",
      u"SELECT TOP 10 PERCENT * FROM A",
      u"SELECT @@SERVERNAME",
      u"SET NOCOUNT ON",
      u"SELECT 'abc",
      u"SELECT CONVERT(DATETIME, Name) FROM A",
      u"SELECT CONVERT(VARCHAR, DateStamp, 104) FROM A",
      // A savepoint roll-back naming two different savepoints is not the session's batch.
      u"DECLARE @Version VARCHAR(60), @IX INT SELECT @Version = @@version SELECT @IX =CHARINDEX('2000', @Version) "
      u"IF @IX = 0 BEGIN IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction A END "
      u"ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction B",
  };
  for (const auto& tsql : refused) {
    SCOPED_TRACE(ToUtf8(tsql));
    try {
      Translate(tsql);
      ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(ToUtf8(tsql)), std::string::npos) << e.what();
    }
  }
}

TEST(TranslateTest, PositionalMarkersLeaveTheRestAsWritten) {
  const PositionalText p = ToPositionalMarkers(u"SELECT * FROM A WITH (NOLOCK) WHERE x = :X AND y = ':no' AND z=:Z");
  EXPECT_EQ(ToUtf8(p.sql), "SELECT * FROM A WITH (NOLOCK) WHERE x = ? AND y = ':no' AND z=?");
  EXPECT_EQ(p.names, (std::vector<String>{u"X", u"Z"}));
}

}  // namespace
}  // namespace rt::db::dialect
