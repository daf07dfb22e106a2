/*
 * Tests the Session, which takes T-SQL text, translates it and passes the resulting SQLite text
 * and bound values to a SqliteRunner. The session also answers some questions itself: transaction
 * count, savepoints, lock timeout, isolation level, last error, row count, identity and a process
 * id for each session. RecordingRunner keeps every text and value list it is handed, so each test
 * can check both what the session answers and exactly what reaches SQLite. Registered procedures,
 * functions and the process catalogue are shared by every session in the process, so tests that
 * register something take it back again.
 */
#include "db/dialect/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "db/error.h"
#include "platform/testing/fake_env.h"
#include "tools/date_helpers.h"

namespace rt::db::dialect {
namespace {

// Records the SQLite text it is given. A SELECT answers with one row of its
// bound values (so "SELECT ?1" shows the value the session bound); INSERT
// changes one row.
class RecordingRunner : public SqliteRunner {
 public:
  // Records the call before any failure, so a statement that throws still shows up in sent and
  // bound. Exact texts are matched first and the generic SELECT branch comes after them, because
  // "SELECT last_insert_rowid()" also contains SELECT. A text containing both SELECT and INSERT
  // gets the SELECT answer.
  StatementResult RunSqlite(StringView sql, const std::vector<Value>& values) override {
    sent.emplace_back(sql);
    bound.push_back(values);
    // The failure is one-shot: the flag is cleared before throwing, so the next statement runs
    // normally.
    if (failNext) {
      failNext = false;
      throw DbError(failMessage, failCode);
    }
    StatementResult r;
    if (sql == u"SELECT last_insert_rowid()") {
      r.hasRows = true;
      r.rows.rows = {{Value::Integer(lastRowId)}};
    } else if (sql == u"SELECT sqlite_version()") {
      r.hasRows = true;
      r.rows.rows = {{Value::Text(u"3.40.1")}};
    } else if (sql.find(u"SELECT") != StringView::npos) {
      r.hasRows = true;
      for (std::size_t i = 0; i < rowsPerSelect; ++i) r.rows.rows.push_back(values);
    } else if (sql.find(u"INSERT") != StringView::npos) {
      r.rowsAffected = 1;
    }
    return r;
  }
  // Stays empty until a test sets it; ATransactionSqliteEndedIsForgotten sets it to false so the
  // session drops its count and savepoints.
  std::optional<bool> SqliteInTransaction() override { return inTransaction; }

  std::vector<String> sent;
  std::vector<std::vector<Value>> bound;  // the values of each text sent
  std::optional<bool> inTransaction;
  // The number of copies of the bound values returned for a generic SELECT; GetRowCount relies on
  // setting it to 3.
  std::size_t rowsPerSelect = 1;
  // Returned for last_insert_rowid, which is what the session reports as @@identity after an
  // INSERT.
  std::int64_t lastRowId = 0;
  bool failNext = false;
  std::string failMessage;
  int failCode = 0;
};

// at() throws if there is no row, but EXPECT_TRUE has already recorded the failure, which keeps
// the test output readable.
Value Ask(Session& session, StringView tsql) {
  const StatementResult r = session.Execute(tsql, {});
  EXPECT_TRUE(r.hasRows);
  return r.rows.rows.at(0).at(0);
}

// A batch that checks the server version and then rolls back to Level2 in both branches, with \r
// between statements; the session treats the whole batch as a single guarded roll-back to that
// savepoint.
const String kRollbackLevel2 =
    u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\rSELECT @Version = @@version\r"
    u"SELECT @IX =CHARINDEX('2000', @Version)\rIF @IX = 0\rBEGIN\r  IF (SELECT @@trancount) >= 1 AND XACT_STATE() "
    u"<> -1 Rollback Transaction Level2\rEND\r  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level2";

// Savepoints nest inside one BEGIN without raising @@trancount. Each guarded save sends its own
// SAVEPOINT, and Commit clears them all.
TEST(SessionTest, NestedSavepointsKeepTheTransactionCountAtOne) {
  RecordingRunner runner;
  Session session(runner);
  session.BeginTransaction(IsolationLevel::kReadUncommitted);
  for (int level = 0; level < 3; ++level)
    session.Execute(u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level" +
                        FromAscii(std::to_string(level)),
                    {});
  // The session answers @@trancount itself by binding its count to ?1; the runner echoes that
  // bound value back as the row.
  EXPECT_EQ(Ask(session, u"/*TBaseQuery.TransactionCount*/SELECT @@trancount").AsInteger(), 1);
  EXPECT_EQ(session.Savepoints(), (std::vector<String>{u"Level0", u"Level1", u"Level2"}));

  // Rolling back to Level2 keeps the transaction open, so the count stays 1.
  session.Execute(kRollbackLevel2, {});
  EXPECT_EQ(runner.sent.back(), u"ROLLBACK TO SAVEPOINT \"Level2\"");
  EXPECT_EQ(session.TranCount(), 1);

  session.Commit();
  EXPECT_EQ(runner.sent.back(), u"COMMIT");
  EXPECT_EQ(session.TranCount(), 0);
  EXPECT_TRUE(session.Savepoints().empty());
  // BeginTransaction with read uncommitted sends only a plain BEGIN, and the count query reaches
  // SQLite as "SELECT ?1".
  const std::vector<String> expected = {u"BEGIN",
                                        u"SAVEPOINT \"Level0\"",
                                        u"SAVEPOINT \"Level1\"",
                                        u"SAVEPOINT \"Level2\"",
                                        u"/*TBaseQuery.TransactionCount*/SELECT ?1",
                                        u"ROLLBACK TO SAVEPOINT \"Level2\"",
                                        u"COMMIT"};
  EXPECT_EQ(runner.sent, expected);
}

// Outside a transaction, guarded forms are dropped before reaching SQLite. An unguarded SAVE
// TRANSACTION throws with native code 628 instead.
TEST(SessionTest, GuardedSavepointStatementsDoNothingOutsideATransaction) {
  RecordingRunner runner;
  Session session(runner);
  session.Execute(u"IF (SELECT @@trancount) >= 1 Save Transaction Level0", {});
  session.Execute(kRollbackLevel2, {});
  EXPECT_TRUE(runner.sent.empty());
  try {
    session.Execute(u"SAVE TRANSACTION Level0", {});
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_EQ(e.NativeCode(), 628);
  }
}

// The transaction is open, so the guard passes; the roll-back then fails with 6401 because Level2
// was never saved.
TEST(SessionTest, RollingBackAnUnknownSavepointFails) {
  RecordingRunner runner;
  Session session(runner);
  session.Execute(u"BEGIN TRAN", {});
  try {
    session.Execute(kRollbackLevel2, {});
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_EQ(e.NativeCode(), 6401);
  }
}

// Only the outermost BEGIN and the final COMMIT or ROLLBACK reach SQLite. Inner levels only move
// the count: 2 after two BEGINs, 1 after one COMMIT, and 0 after ROLLBACK, which ends every level.
// With the count at 0, Commit and Rollback both throw.
TEST(SessionTest, TransactionsCountLikeTheServer) {
  RecordingRunner runner;
  Session session(runner);
  session.Execute(u"BEGIN TRANSACTION", {});
  session.Execute(u"BEGIN TRANSACTION", {});
  EXPECT_EQ(session.TranCount(), 2);
  session.Execute(u"COMMIT TRANSACTION", {});
  EXPECT_EQ(session.TranCount(), 1);
  EXPECT_EQ(runner.sent, (std::vector<String>{u"BEGIN"}));
  session.Execute(u"ROLLBACK", {});
  EXPECT_EQ(session.TranCount(), 0);
  EXPECT_EQ(runner.sent.back(), u"ROLLBACK");
  EXPECT_THROW(session.Commit(), DbError);
  EXPECT_THROW(session.Rollback(), DbError);
}

// The session asks the runner whether SQLite still holds a transaction. A false answer resets its
// count to 0 and forgets the savepoints.
TEST(SessionTest, ATransactionSqliteEndedIsForgotten) {
  RecordingRunner runner;
  Session session(runner);
  session.BeginTransaction(IsolationLevel::kReadCommitted);
  session.Execute(u"SAVE TRAN Level0", {});
  runner.inTransaction = false;
  EXPECT_EQ(session.TranCount(), 0);
  EXPECT_TRUE(session.Savepoints().empty());
}

// Start sends busy_timeout 2147483647, the largest 32-bit signed value, for the lock timeout of
// -1. SET LOCK_TIMEOUT 2000 becomes busy_timeout 2000, and -1 returns to the largest value.
TEST(SessionTest, LockTimeOutBecomesTheBusyTimeout) {
  RecordingRunner runner;
  Session session(runner);
  session.Start();
  EXPECT_EQ(session.LockTimeout(), -1);
  session.Execute(u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000", {});
  EXPECT_EQ(session.LockTimeout(), 2000);
  session.Execute(u"SET LOCK_TIMEOUT -1", {});
  const std::vector<String> expected = {u"PRAGMA busy_timeout = 2147483647", u"PRAGMA busy_timeout = 2000",
                                        u"PRAGMA busy_timeout = 2147483647"};
  EXPECT_EQ(runner.sent, expected);
  // The isolation command only changes what Isolation() reports; sent is not checked after it.
  session.Execute(u"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", {});
  EXPECT_EQ(session.Isolation(), IsolationLevel::kReadUncommitted);
}

// Before any statement, @@identity is NULL. After the INSERT, the session reports the 42 that the
// runner gives for last_insert_rowid.
TEST(SessionTest, ErrorRowCountAndIdentityOfTheLastStatement) {
  RecordingRunner runner;
  Session session(runner);
  EXPECT_TRUE(Ask(session, u"SELECT @@identity").IsNull());

  runner.lastRowId = 42;
  session.Execute(u"INSERT INTO PersonnelLogInfo (spid) VALUES (:spid)",
                  {Param{u"SPID", FieldType::kInteger, ParamDirection::kInput, Value::Text(u"7")}});
  EXPECT_EQ(Ask(session, u"/*TBaseQuery.GetIdentity*/ SELECT @@Identity").AsInteger(), 42);

  // Three echoed rows make the next @@rowcount read 3. The count goes back to 1 before Ask,
  // because Ask's own SELECT goes through the same runner.
  runner.rowsPerSelect = 3;
  session.Execute(u"SELECT * FROM Accounts", {});
  runner.rowsPerSelect = 1;
  EXPECT_EQ(Ask(session, u"/*TBaseQuery.GetRowCount*/ SELECT @@rowcount").AsInteger(), 3);

  // The failed UPDATE leaves its code 1222 as @@ERROR for the next statement, which also reads
  // @@SPID in the same row.
  runner.failNext = true;
  runner.failMessage = kLockTimeoutMessage;
  runner.failCode = 1222;
  EXPECT_THROW(session.Execute(u"UPDATE Accounts SET Code = 'x'", {}), DbError);
  const StatementResult status = session.Execute(u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID", {});
  EXPECT_EQ(status.rows.rows.at(0).at(0).AsInteger(), 1222);
  EXPECT_EQ(status.rows.rows.at(0).at(1).AsInteger(), session.Spid());
  // The status query before it succeeded, so @@ERROR is 0 again; every statement replaces the last
  // error.
  EXPECT_EQ(Ask(session, u"SELECT @@ERROR").AsInteger(), 0);
}

// Names match regardless of case (:billno finds BillNo) and values are converted to the declared
// type. The text "2014-11-30" is bound as the DateTime that EncodeDate gives, and the runner
// echoes it back.
TEST(SessionTest, ParametersAreBoundByNameAndDeclaredType) {
  RecordingRunner runner;
  Session session(runner);
  const std::vector<Param> params = {
      Param{u"DateStamp", FieldType::kDateTime, ParamDirection::kInput, Value::Text(u"2014-11-30")},
      Param{u"BillNo", FieldType::kInteger, ParamDirection::kInput, Value::Integer(5)},
  };
  const StatementResult r = session.Execute(u"SELECT :billno, :DATESTAMP", params);
  EXPECT_EQ(r.rows.rows.at(0).at(0), Value::Integer(5));
  EXPECT_EQ(r.rows.rows.at(0).at(1), Value::DateTime(tools::EncodeDate(2014, 11, 30)));
  // A marker with no matching parameter throws and names the marker as written.
  try {
    session.Execute(u"SELECT :Other", params);
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "No value for parameter 'Other'");
  }
}

// ScopedEnv installs the fake clock for this scope, and GETDATE() is bound from it, including the
// 250 milliseconds.
TEST(SessionTest, ServerTimeComesFromThePlatformClock) {
  platform::testing::FakeEnv env;
  env.now = platform::LocalTime{2014, 11, 30, 23, 15, 0, 250};
  platform::ScopedEnv scoped(env);
  RecordingRunner runner;
  Session session(runner);
  const Value now = Ask(session, u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()");
  EXPECT_EQ(FormatSqlDateTime(now.AsDateTime(), true), u"2014-11-30 23:15:00.250");
}

// Spids differ between sessions and are above 50. DBCC INPUTBUFFER on another session's spid
// returns one row whose third column, EventInfo, holds that session's last statement.
TEST(SessionTest, ProcessIdsAreStableAndTheInputBufferShowsTheLastStatement) {
  RecordingRunner runner1;
  RecordingRunner runner2;
  Session first(runner1);
  std::int64_t firstSpid = first.Spid();
  {
    Session second(runner2);
    EXPECT_NE(second.Spid(), firstSpid);
    EXPECT_GT(firstSpid, 50);
    first.Execute(u"SELECT * FROM Accounts WHERE Code = 'A'", {});
    const StatementResult r = second.Execute(
        u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + FromAscii(std::to_string(firstSpid)) + u")", {});
    ASSERT_EQ(r.rows.rows.size(), 1u);
    ASSERT_EQ(r.rows.columns.at(2), u"EventInfo");
    EXPECT_EQ(r.rows.rows[0][2].AsString(), u"SELECT * FROM Accounts WHERE Code = 'A'");
    // Runs after the INPUTBUFFER check, because this query itself becomes first's last statement.
    EXPECT_EQ(Ask(first, u"SELECT @@spid").AsInteger(), firstSpid);
    const std::int64_t secondSpid = second.Spid();
    // Keeps the spid of the session that is about to be destroyed, so the checks below refer to a
    // closed process.
    firstSpid = secondSpid;
  }
  // The second session is gone, and so is its record.
  EXPECT_FALSE(Session::LastStatementOf(firstSpid).has_value());
  EXPECT_THROW(first.Execute(u"DBCC INPUTBUFFER (" + FromAscii(std::to_string(firstSpid)) + u")", {}), DbError);
}

// The runner's message gets " - statement: " and the untranslated T-SQL appended. With the
// runner's code left at 0, @@ERROR then reads 50000.
TEST(SessionTest, FailuresSqliteReportsQuoteTheStatement) {
  RecordingRunner runner;
  Session session(runner);
  runner.failNext = true;
  runner.failMessage = "no such table: Nowhere";
  try {
    session.Execute(u"/*X.Y*/SELECT * FROM Nowhere WITH (NOLOCK)", {});
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "no such table: Nowhere - statement: /*X.Y*/SELECT * FROM Nowhere WITH (NOLOCK)");
  }
  EXPECT_EQ(Ask(session, u"SELECT @@ERROR").AsInteger(), 50000);
}

// The procedure registry is process-wide. The lookup ignores brackets, the dbo schema and letter
// case, and the callback receives the calling session, so it can read its spid. Output parameters
// are written back into the caller's vector.
TEST(SessionTest, RegisteredProceduresRunOnTheCallingSession) {
  RecordingRunner runner;
  Session session(runner);
  Session::RegisterProcedure(u"TestNextNumber", [](Session& s, std::vector<Param>& params) -> std::int64_t {
    params.at(1).value = Value::Integer(params.at(0).value.AsInteger() + s.Spid());
    return 0;
  });
  std::vector<Param> params = {Param{u"Increase", FieldType::kInteger, ParamDirection::kInput, Value::Integer(1)},
                               Param{u"Identity", FieldType::kInteger, ParamDirection::kOutput, Value()}};
  EXPECT_EQ(session.CallProcedure(u"[dbo].[testnextnumber]", params), 0);
  EXPECT_EQ(params[1].value.AsInteger(), 1 + session.Spid());
  // Once unregistered, a call fails with native code 2812.
  Session::UnregisterProcedure(u"TestNextNumber");
  try {
    session.CallProcedure(u"dbo.TestNextNumber", params);
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_EQ(e.NativeCode(), 2812);
  }
}

// A catalogue TEMP table is refilled, starting with DELETE FROM temp.<table>, only when the
// statement names that view outside a literal. Otherwise the statement is the only text sent.
TEST(SessionTest, OnlyAStatementThatNamesTheCatalogueFillsIt) {
  RecordingRunner runner;
  Session session(runner, u"hotel.db");
  const struct {
    const char* what;
    String tsql;
    std::vector<StringView> filled;  // the TEMP tables written before the statement
  } cases[] = {
      {"an ordinary statement", u"/*X.Y*/SELECT * FROM Accounts WITH (NOLOCK)", {}},
      {"a name in a literal", u"SELECT COUNT(*) FROM Accounts WHERE AccountText = 'sysobjects'", {}},
      {"objects", u"SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = :N", {u"rt_sysobjects"}},
      {"columns", u"SELECT COUNT(*) FROM syscolumns WHERE name = :N", {u"rt_syscolumns"}},
      {"processes and databases",
       u"SELECT p.spid FROM master..sysprocesses p JOIN master..sysdatabases d ON d.dbid = p.dbid WHERE d.name = :N",
       {u"rt_sysprocesses", u"rt_sysdatabases"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runner.sent.clear();
    session.Execute(c.tsql, {Param{u"N", FieldType::kText, ParamDirection::kInput, Value::Text(u"x")}});
    ASSERT_FALSE(runner.sent.empty());
    // The statement itself comes last; what comes before it fills the views.
    std::vector<String> before(runner.sent.begin(), runner.sent.end() - 1);
    for (StringView table : c.filled) {
      const bool deleted = std::any_of(before.begin(), before.end(),
                                       [&](const String& sql) { return sql == u"DELETE FROM temp." + String(table); });
      EXPECT_TRUE(deleted) << ToUtf8(table);
    }
    if (c.filled.empty()) {
      // The streamed message is only evaluated on failure, when before is not empty, so front() is
      // only read then.
      EXPECT_TRUE(before.empty()) << ToUtf8(before.front());
    }
  }
}

// All three sessions share one runner. Each call to processRows clears its records, runs a
// sysprocesses SELECT on second, and collects the spid and dbid bound to every INSERT into
// temp.rt_sysprocesses.
TEST(SessionTest, TheProcessCatalogueListsEveryOpenSessionOnItsDatabase) {
  RecordingRunner runner;
  auto first = std::make_unique<Session>(runner, u"first.db");
  Session second(runner, u"second.db");
  Session third(runner, u"first.db");
  const auto processRows = [&] {
    runner.sent.clear();
    runner.bound.clear();
    second.Execute(u"SELECT spid FROM master..sysprocesses", {});
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;  // spid, dbid
    for (std::size_t i = 0; i < runner.sent.size(); ++i)
      if (runner.sent[i].find(u"INSERT INTO temp.rt_sysprocesses") != String::npos)
        rows.emplace_back(runner.bound[i].at(0).AsInteger(), runner.bound[i].at(1).AsInteger());
    return rows;
  };
  auto rows = processRows();
  // Captures rows by reference, so after rows is reassigned below it looks up the refreshed list.
  const auto dbidOf = [&](std::int64_t spid) {
    for (const auto& [s, d] : rows)
      if (s == spid) return d;
    return std::int64_t{-1};
  };
  EXPECT_NE(dbidOf(first->Spid()), -1);
  // first and third open the same file name, so they must get the same dbid; second's file gets a
  // different one.
  EXPECT_EQ(dbidOf(first->Spid()), dbidOf(third.Spid())) << "one file, one database";
  EXPECT_NE(dbidOf(first->Spid()), dbidOf(second.Spid()));
  const std::int64_t firstSpid = first->Spid();
  // Destroying the session removes it from the process catalogue that the next refill reads.
  first.reset();
  rows = processRows();
  EXPECT_EQ(dbidOf(firstSpid), -1) << "a closed session is no process";
  EXPECT_NE(dbidOf(third.Spid()), -1);
}

// The same text is executed three times, so any translation the session keeps must follow the
// function registry each time. Unregistered, dbo.Halve passes through without its schema;
// registered, it is inlined; removed again, it passes through.
TEST(SessionTest, AFunctionRegisteredLaterReachesTextsTranslatedBefore) {
  RecordingRunner runner;
  Session session(runner);
  const String tsql = u"SELECT dbo.Halve(Price) FROM Ware";
  session.Execute(tsql, {});
  RegisterFunction(u"Halve", {u"@p"}, u"@p / 2");
  session.Execute(tsql, {});
  UnregisterFunction(u"Halve");
  session.Execute(tsql, {});
  EXPECT_EQ(runner.sent, (std::vector<String>{u"SELECT Halve(Price) FROM Ware", u"SELECT ((Price) / 2) FROM Ware",
                                              u"SELECT Halve(Price) FROM Ware"}));
}

// The parameter named "Id" is listed as "@Id", and output parameters get isoutparam 1. Bound
// column 0 is the name and column 3 is isoutparam.
TEST(SessionTest, ProcedureParametersAreRegisteredWithTheirAt) {
  RecordingRunner runner;
  Session session(runner);
  Session::RegisterProcedure(u"dbo.TestCatalogueProc",
                             {{u"Id", ParamDirection::kInput}, {u"@Result", ParamDirection::kOutput}},
                             [](Session&, std::vector<Param>&) -> std::int64_t { return 0; });
  runner.sent.clear();
  runner.bound.clear();
  session.Execute(u"SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON o.id = c.id", {});
  std::vector<String> objects;
  std::vector<std::pair<String, std::int64_t>> parameters;  // name, isoutparam
  for (std::size_t i = 0; i < runner.sent.size(); ++i) {
    if (runner.sent[i].find(u"INSERT INTO temp.rt_sysobjects") != String::npos && !runner.bound[i].empty())
      objects.push_back(runner.bound[i].at(0).AsString());
    if (runner.sent[i].find(u"INSERT INTO temp.rt_syscolumns") != String::npos && !runner.bound[i].empty())
      parameters.emplace_back(runner.bound[i].at(0).AsString(), runner.bound[i].at(3).AsInteger());
  }
  // Unregistering without the dbo prefix finds the procedure. It happens before the checks, so the
  // shared registry is clean even if a check fails.
  Session::UnregisterProcedure(u"TestCatalogueProc");
  EXPECT_NE(std::find(objects.begin(), objects.end(), u"TestCatalogueProc"), objects.end());
  EXPECT_EQ(parameters, (std::vector<std::pair<String, std::int64_t>>{{u"@Id", 0}, {u"@Result", 1}}));
}

}  // namespace
}  // namespace rt::db::dialect
