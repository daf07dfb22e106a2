/*
 * Tests Translate, which turns one T-SQL statement or batch into SQLite text. Parameters and
 * server values are replaced by numbered ?N markers, and their names are listed in order for the
 * session to bind. It also records which catalogue views a statement reads and whether it inserts.
 * It recognises session commands such as transactions, savepoints and lock timeout, and refuses
 * anything it cannot run with a DbError quoting the statement. A process-wide registry of
 * functions is inlined into each call, and ToPositionalMarkers is a lighter pass that only swaps
 * :name for ?.
 */
#include "db/dialect/translate.h"

#include <gtest/gtest.h>

#include "db/dialect/catalogue.h"
#include "db/error.h"

namespace rt::db::dialect {
namespace {

// Each entry in markers is the name or server value behind ?1, ?2 and so on, in order. A name that
// occurs twice is listed twice.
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
    // The table-bound query's statements.
    {"table-bound insert",
     u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.T WITH (ROWLOCK) (B,A) VALUES (:B,:A)",
     u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO T (B,A) VALUES (?1,?2)",
     {u"B", u"A"}},
    {"table-bound delete",
     u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.T WITH (ROWLOCK)\r\nWHERE Id=:Id",
     u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM T\r\nWHERE Id=?1",
     {u"Id"}},
    {"table-bound update",
     u"UPDATE dbo.T SET A=:A\r\n,B=:B\r\nWHERE Id=:Id",
     u"UPDATE T SET A=?1\r\n,B=?2\r\nWHERE Id=?3",
     {u"A", u"B", u"Id"}},
    {"table-bound select for update",
     u"SELECT * FROM dbo.T WITH (UPDLOCK,ROWLOCK) \r\nWHERE dbo.T.Col = :Col\r\nORDER BY dbo.T.Col DESC\r\nOPTION (FAST "
     u"10)",
     u"SELECT * FROM T \r\nWHERE T.Col = ?1\r\nORDER BY T.Col DESC",
     {u"Col"}},
    {"table-bound select past locks",
     u"SELECT * FROM dbo.T WITH (READPAST,READCOMMITTED) \r\nWHERE IsNull(dbo.T.Col, :Col) = :Col AND NOT dbo.T.B IS "
     u"NULL",
     u"SELECT * FROM T \r\nWHERE IFNULL(T.Col, ?1) = ?2 AND NOT T.B IS NULL",
     {u"Col", u"Col"}},
    {"table-bound select without locks",
     u"SELECT * FROM dbo.T WITH (NOLOCK) \r\nWHERE dbo.T.Col = :Col AND NOT dbo.T.Col IS NULL\r\nOPTION (FAST 10)",
     u"SELECT * FROM T \r\nWHERE T.Col = ?1 AND NOT T.Col IS NULL",
     {u"Col"}},
    {"mapping field of text",
     u"/*TExtQuery.AddMappingFieldStr*/ SELECT *,SPACE(4095) AS TABLE_MAPPING FROM dbo.T WITH (NOLOCK) ",
     u"/*TExtQuery.AddMappingFieldStr*/ SELECT *,printf('%*s', 4095, '') AS TABLE_MAPPING FROM T ",
     {}},
    {"mapping field",
     u"/*TExtQuery.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.T WITH (NOLOCK) ",
     u"/*TExtQuery.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM T ",
     {}},
    {"table-bound count",
     u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM T WITH (NOLOCK) ",
     u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM T ",
     {}},
    // The server's catalogue views become the session's TEMP tables.
    {"object catalogue",
     u"/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = :ObjectName AND xtype "
     u"= :ObjectType",
     u"/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM rt_sysobjects WHERE name = ?1 AND xtype = ?2",
     {u"ObjectName", u"ObjectType"}},
    {"catalogue with its schema and qualified columns",
     u"SELECT dbo.syscolumns.name FROM dbo.syscolumns JOIN [sys].[sysobjects] o ON o.id = dbo.syscolumns.id",
     u"SELECT rt_syscolumns.name FROM rt_syscolumns JOIN rt_sysobjects o ON o.id = rt_syscolumns.id",
     {}},
    {"process catalogue",
     u"/*TDbProcess.SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid\r\n, LTRIM(RTRIM((select name "
     u"from master..sysdatabases  WITH (NOLOCK) where dbid = master..sysprocesses.dbid))) as DatabaseName\r\nfrom "
     u"master..sysprocesses  WITH (NOLOCK)\r\nwhere spid in (\r\nselect blocked\r\nfrom master.dbo.sysprocesses  "
     u"WITH (NOLOCK)\r\nwhere blocked <> 0 and spid = 52)",
     u"/*TDbProcess.SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid\r\n, LTRIM(RTRIM((select name "
     u"from rt_sysdatabases where dbid = rt_sysprocesses.dbid))) as DatabaseName\r\nfrom rt_sysprocesses\r\nwhere "
     u"spid in (\r\nselect blocked\r\nfrom rt_sysprocesses\r\nwhere blocked <> 0 and spid = 52)",
     {}},
    {"a column or alias called like a view stays",
     u"SELECT o.sysobjects, 1 AS sysobjects, 'sysobjects' FROM A o",
     u"SELECT o.sysobjects, 1 AS sysobjects, 'sysobjects' FROM A o",
     {}},
    {"a variable set to a parameter stands for it wherever the statement names it",
     u"/*TPersonelDepartmentsXtabFX.GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = "
     u":UserIDNumber\r\nSELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN "
     u"PersonelDepartmentsXTab PDX WITH (NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber AND (@UserIdNumber = 0 OR "
     u"P.UserIdNumber = @userIDnumber)INNER JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department",
     u"/*TPersonelDepartmentsXtabFX.GetHotelNumbersFromUserIDNumber*/SELECT DISTINCT C.HotelNumber FROM Personel P "
     u"INNER JOIN PersonelDepartmentsXTab PDX ON PDX.UserIDNumber = P.UserIDNumber AND (?1 = 0 OR P.UserIdNumber = "
     u"?2)INNER JOIN Departments D ON D.PK_Department = PDX.FK_Department",
     {u"UserIDNumber", u"UserIDNumber"}},
    {"variables set to literals, a server value and nothing",
     u"DECLARE @a INT, @b VARCHAR(10), @c DATETIME, @d INT\r\nSET @a = -5 SET @b = 'x''y' SET @c = GETDATE() "
     u"SET @a = 7\r\nUPDATE A SET x = @a, y = @b, z = @c, w = @d WHERE id = :Id",
     u"UPDATE A SET x = 7, y = 'x''y', z = ?1, w = NULL WHERE id = ?2",
     {u"GETDATE()", u"Id"}},
};

// Every case must be plain SQL, not a session command. The text is compared as UTF-8 so failures
// print readably. In the variable batch, SET @a = -5 and later SET @a = 7 leave 7, and @d, never
// set, becomes NULL.
TEST(TranslateTest, RewritesEveryStatementShapeExactly) {
  for (const auto& c : kRewrites) {
    SCOPED_TRACE(c.what);
    const Translation t = Translate(c.tsql);
    EXPECT_FALSE(t.IsCommand());
    EXPECT_EQ(ToUtf8(t.sql), ToUtf8(c.sqlite));
    // For example, "x = :p OR y = :P" gives ?1 and ?2 with markers p and P; repeated or
    // case-variant names are never merged.
    EXPECT_EQ(t.markers, c.markers);
  }
}

// views is a bit set of the kCatalogue flags.
struct CatalogueCase {
  const char* what;
  String tsql;
  std::uint8_t views;
};

// A view name inside a literal counts for nothing. The dbo., master.. and master.dbo. prefixes,
// brackets and any letter case still count.
const CatalogueCase kCatalogueCases[] = {
    {"no catalogue", u"SELECT * FROM Accounts WHERE name = 'sysobjects'", 0},
    {"objects", u"SELECT COUNT(*) FROM dbo.sysobjects", kCatalogueObjects},
    {"objects of master", u"SELECT COUNT(*) FROM master..sysobjects", kCatalogueObjects},
    {"columns and objects", u"SELECT c.name FROM syscolumns c JOIN sysobjects o ON o.id = c.id",
     kCatalogueObjects | kCatalogueColumns},
    {"processes and databases",
     u"SELECT p.spid FROM master..sysprocesses p JOIN master.dbo.sysdatabases d ON d.dbid = p.dbid",
     kCatalogueProcesses | kCatalogueDatabases},
    {"bracketed", u"SELECT COUNT(*) FROM [SysObjects]", kCatalogueObjects},
};

TEST(TranslateTest, MarksTheCatalogueViewsAStatementReads) {
  for (const auto& c : kCatalogueCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Translate(c.tsql).catalogue, c.views);
  }
}

// printf pads an empty string to width n, so SPACE(n) gives n blanks. SPACE with no argument, or
// with two, is refused.
TEST(TranslateTest, SpaceRunsOnSqliteAsBlanks) {
  // The rewrite's function is SQLite's own; its spelling is checked above,
  // the count it gives on a database in the catalogue tests.
  const Translation t = Translate(u"SELECT SPACE(:n) AS s");
  EXPECT_EQ(ToUtf8(t.sql), "SELECT printf('%*s', ?1, '') AS s");
  EXPECT_THROW(Translate(u"SELECT SPACE() AS s"), DbError);
  EXPECT_THROW(Translate(u"SELECT SPACE(1, 2) AS s"), DbError);
}

// The flag is set for an INSERT and not for an UPDATE, even with a comment before the keyword.
TEST(TranslateTest, MarksInsertsForTheIdentity) {
  EXPECT_TRUE(Translate(u"/*X.Y*/ INSERT INTO A (x) VALUES (1)").inserts);
  EXPECT_FALSE(Translate(u"/*X.Y*/ UPDATE A SET x = 1").inserts);
}

// number carries the lock timeout or the spid, and name the savepoint. onlyInTransaction marks the
// guarded "IF (SELECT @@trancount) >= 1" forms, which the session skips outside a transaction.
struct CommandCase {
  const char* what;
  String tsql;
  CommandKind kind;
  std::int64_t number;
  String name;
  bool onlyInTransaction;
};

// The same batch the session test uses. Both roll-backs must name the same savepoint for it to be
// read as one command.
const String kRollbackBatch =
    u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\rSELECT @Version = @@version\r"
    u"SELECT @IX =CHARINDEX('2000', @Version)\rIF @IX = 0\rBEGIN\r  IF (SELECT @@trancount) >= 1 AND XACT_STATE() "
    u"<> -1 Rollback Transaction Level2\rEND\r  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level2";

// The savepoint name loses its brackets and the trailing semicolon. ROLLBACK with a name rolls
// back to that savepoint; without one it rolls back the whole transaction.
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

// Keywords match regardless of case.
TEST(TranslateTest, RecognisesIsolationLevels) {
  const Translation t =
      Translate(u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  ASSERT_EQ(t.command.kind, CommandKind::kSetIsolationLevel);
  EXPECT_EQ(t.command.level, IsolationLevel::kReadUncommitted);
  EXPECT_EQ(Translate(u"set transaction isolation level serializable").command.level, IsolationLevel::kSerializable);
}

// Each refused text must appear in the error message, so a failure can be traced to the statement
// that caused it.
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
      // Catalogue views and other databases the embedded database has no answer for.
      u"/*X.Y*/SELECT name FROM sys.objects WHERE type = 'U'",
      // Batches of variables other than values set before one statement.
      u"DECLARE @a INT SET @a = (SELECT MAX(Id) FROM A) SELECT @a",
      u"DECLARE @a INT SET @a = :x + 1 SELECT * FROM A WHERE Id = @a",
      u"DECLARE @a INT SET @b = 1 SELECT * FROM A",
      u"DECLARE @a INT, @a INT SELECT 1",
      u"DECLARE @a INT SELECT @a = 1",
      u"DECLARE @a INT UPDATE A SET @a = x, y = 1",
      u"DECLARE @a INT SET @a = 1 IF @a = 1 SELECT 1",
      u"DECLARE @a INT SET @a = 1 SELECT * FROM A WHERE Id = @b",
      u"DECLARE @a INT SET @a = 1",
      u"DECLARE @a VARCHAR(10 SET @a = 1 SELECT 1",
      u"SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS",
      u"SELECT name FROM sysindexes",
      u"SELECT name FROM dbo.systypes",
      u"SELECT loginname FROM master..syslogins",
      u"SELECT name FROM master.dbo.Accounts",
      u"SELECT COUNT(*) FROM sysobjects o JOIN sys.columns c ON c.object_id = o.id",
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

// Functions of the database that the step writes out in place of each call.
class RegisteredFunctionsTest : public ::testing::Test {
 protected:
  // Argument names are registered with or without @ and matched regardless of case, so VatOf's
  // "Id" answers to @ID. AddTwice calls Twice, Today takes no arguments, and Loop calls itself.
  void SetUp() override {
    RegisterFunction(u"Twice", {u"@x"}, u"@x * 2");
    RegisterFunction(u"VatOf", {u"Id"}, u"(SELECT ISNULL(Vat, 0) FROM dbo.T WITH (NOLOCK) WHERE Id = @ID)");
    RegisterFunction(u"AddTwice", {u"@a", u"@b"}, u"dbo.Twice(@a) + @b");
    RegisterFunction(u"Today", {}, u"CONVERT(CHAR(8), GETDATE(), 112)");
    RegisterFunction(u"Loop", {u"@a"}, u"dbo.Loop(@a) + 1");
  }
  // The registry is process-wide, so every function registered here is removed after each test.
  void TearDown() override {
    for (StringView name : {u"Twice", u"VatOf", u"AddTwice", u"Today", u"Loop"}) UnregisterFunction(name);
  }
};

// Each argument and the whole body are wrapped in parentheses, so Twice(Price) becomes ((Price) *
// 2) and precedence holds. The inlined body is translated with the rest of the statement, which
// drops hints and schemas and adds markers. Another schema, literals and comments stay unchanged,
// and an unknown dbo. name loses only its schema.
TEST_F(RegisteredFunctionsTest, EachCallBecomesTheBodyWithItsArguments) {
  const Rewrite cases[] = {
      {"schema-qualified", u"SELECT dbo.Twice(Price) AS P FROM A", u"SELECT ((Price) * 2) AS P FROM A", {}},
      {"bracketed, other letter case", u"SELECT [dbo].[TWICE]( 3 ) FROM A", u"SELECT ((3) * 2) FROM A", {}},
      {"unqualified", u"SELECT Twice(:p)", u"SELECT ((?1) * 2)", {u"p"}},
      {"a call in an argument", u"SELECT dbo.Twice(dbo.Twice(x))", u"SELECT ((((x) * 2)) * 2)", {}},
      {"a call in the body, arguments with commas",
       u"SELECT dbo.AddTwice(ROUND(a, 2), b) FROM A",
       u"SELECT ((((ROUND(a, 2))) * 2) + (b)) FROM A",
       {}},
      {"the body translated with the statement",
       u"SELECT dbo.VatOf(T2.Id) FROM T2 WITH (NOLOCK)",
       u"SELECT ((SELECT IFNULL(Vat, 0) FROM T WHERE Id = (T2.Id))) FROM T2",
       {}},
      {"no arguments", u"SELECT dbo.Today()", u"SELECT (strftime('%Y%m%d', ?1))", {u"GETDATE()"}},
      {"another schema, a literal and a comment stay",
       u"SELECT other.Twice(1), 'dbo.Twice(1)' /*Twice(1)*/",
       u"SELECT other.Twice(1), 'dbo.Twice(1)' /*Twice(1)*/",
       {}},
      {"a name nobody registered goes on to SQLite", u"SELECT dbo.Thrice(1)", u"SELECT Thrice(1)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Translation t = Translate(c.tsql);
    EXPECT_EQ(ToUtf8(t.sql), ToUtf8(c.sqlite));
    EXPECT_EQ(t.markers, c.markers);
  }
}

// Each error message must give both the reason and the statement.
TEST_F(RegisteredFunctionsTest, WrongCallsAreRefusedWithTheStatement) {
  const struct {
    String tsql;
    const char* why;
  } cases[] = {
      {u"SELECT dbo.Twice(1, 2)", "takes 1 arguments, not 2"},
      {u"SELECT dbo.Twice()", "takes 1 arguments, not 0"},
      {u"SELECT dbo.Today(1)", "takes 0 arguments, not 1"},
      {u"SELECT dbo.Loop(1)", "the function Loop calls itself"},
      {u"SELECT dbo.Twice(1", "unbalanced parentheses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.tsql));
    try {
      Translate(c.tsql);
      ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(ToUtf8(c.tsql)), std::string::npos) << e.what();
    }
  }
}

// A body with an undeclared variable or an open literal is refused and not stored. Registering an
// existing name replaces it and raises FunctionsVersion. Unregistering ignores letter case and
// raises the version only when something was removed.
TEST_F(RegisteredFunctionsTest, RegistrationsAreCheckedCountedAndTakenBack) {
  EXPECT_THROW(RegisterFunction(u"Bad", {u"@a"}, u"@a + @b"), DbError);
  EXPECT_THROW(RegisterFunction(u"Bad", {}, u"'open"), DbError);
  EXPECT_EQ(ToUtf8(Translate(u"SELECT Bad(1)").sql), "SELECT Bad(1)") << "a refused body is not kept";

  const std::uint64_t before = FunctionsVersion();
  RegisterFunction(u"Twice", {u"@x"}, u"@x + @x");
  EXPECT_GT(FunctionsVersion(), before);
  EXPECT_EQ(ToUtf8(Translate(u"SELECT Twice(y)").sql), "SELECT ((y) + (y))") << "replaced";
  const std::uint64_t replaced = FunctionsVersion();
  UnregisterFunction(u"twice");
  EXPECT_GT(FunctionsVersion(), replaced);
  EXPECT_EQ(ToUtf8(Translate(u"SELECT Twice(y)").sql), "SELECT Twice(y)");
  const std::uint64_t gone = FunctionsVersion();
  UnregisterFunction(u"Twice");
  EXPECT_EQ(FunctionsVersion(), gone) << "nothing to take back";
}

// Only :name outside literals becomes ?; hints and the rest of the text are kept as written, and
// names are listed in order.
TEST(TranslateTest, PositionalMarkersLeaveTheRestAsWritten) {
  const PositionalText p = ToPositionalMarkers(u"SELECT * FROM A WITH (NOLOCK) WHERE x = :X AND y = ':no' AND z=:Z");
  EXPECT_EQ(ToUtf8(p.sql), "SELECT * FROM A WITH (NOLOCK) WHERE x = ? AND y = ':no' AND z=?");
  EXPECT_EQ(p.names, (std::vector<String>{u"X", u"Z"}));
}

}  // namespace
}  // namespace rt::db::dialect
