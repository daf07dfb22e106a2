/*
 * Tests the query classes against a connection and session state that the test scripts. The
 * connection records every statement and procedure name, answers from a lambda and throws queued
 * failures in turn. Each test sets answers, failures and liveness first, then checks what was
 * executed, how often the state reconnected and what the capturing log received. The cases cover
 * state binding on the base query, reconnect rules after a failed open, and process tracing and
 * connection listing. They also cover parameter passing, logging, masking and reconnects of the
 * stored-procedure wrapper, and the in-memory list of validation errors. A fake environment counts
 * sleeps and advances its clock instead of waiting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/error.h"
#include "framework/queries/base_query.h"
#include "framework/queries/db_process.h"
#include "framework/queries/ext_stored_proc.h"
#include "framework/queries/validate_data_set.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/file_log.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ReadOnlyScriptedState;
using testing::ScriptedConnection;
using testing::ScriptedState;

// --- State binding ---

TEST(BaseQueryStateTest, AGivenStateIsBoundAndTheWriteModeFollowsIt) {
  ScriptedState readOnly;
  // The third argument makes this state read-only; the second state below is set up writeable.
  readOnly.SetupConnection(u"1", TNameValueList(), true, 2000);
  ScriptedState writeable;
  writeable.SetupConnection(u"2", TNameValueList(), false, 2000);

  TBaseQuery query(nullptr, &readOnly);
  EXPECT_EQ(query.State(), &readOnly);
  EXPECT_EQ(query.SQLConnection(), &readOnly.connection);
  // GetMetadata follows the bound state's write mode: false on the read-only state, and true once
  // the query moves to the writeable one.
  EXPECT_FALSE(query.GetMetadata());

  query.SQL().Add(u"SELECT 1");
  // Preparing before the switch shows that SetState prepares the statement again on the new
  // connection instead of dropping the prepared flag.
  query.Prepare();
  query.SetState(&writeable);
  EXPECT_EQ(query.SQLConnection(), &writeable.connection);
  EXPECT_TRUE(query.GetMetadata());
  EXPECT_TRUE(query.Prepared());  // prepared again on the new connection

  // Clearing the state only forgets the pointer; the query keeps the last connection it was given.
  query.SetState(nullptr);
  EXPECT_EQ(query.State(), nullptr);
  EXPECT_EQ(query.SQLConnection(), &writeable.connection);  // forgetting the state changes nothing else
}

TEST(BaseQueryStateTest, AFailedAttachReconnectsADeadStateOnceAndIsNotReportedOnALiveOne) {
  ScriptedState dead;
  // A dead state whose connection hand-out throws: the constructor's attach is expected to
  // reconnect it exactly once. The scripted Reconnect clears attachFails, so the second hand-out
  // succeeds and the query gets the connection.
  dead.alive = false;
  dead.attachFails = true;
  TBaseQuery query(nullptr, &dead);
  EXPECT_EQ(dead.reconnects, 1);
  EXPECT_EQ(query.SQLConnection(), &dead.connection);

  ScriptedState alive;
  // On a live state the same attach failure triggers no reconnect and is not raised. The query
  // keeps the state but has no connection.
  alive.attachFails = true;
  TBaseQuery other(nullptr, &alive);
  EXPECT_EQ(alive.reconnects, 0);
  EXPECT_EQ(other.State(), &alive);
  EXPECT_EQ(other.SQLConnection(), nullptr);
}

TEST(BaseQueryStateTest, AConnectionAttachedDirectlyTakesTheWriteModeOfTheBoundState) {
  ScriptedState state;
  state.SetupConnection(u"1", TNameValueList(), false, 2000);
  ScriptedConnection other;
  TBaseQuery query(nullptr, &state);
  // A connection set directly replaces the state's connection but keeps the bound state. The write
  // mode still comes from that state, which is writeable here.
  query.SetSQLConnection(&other);
  EXPECT_EQ(query.SQLConnection(), &other);
  EXPECT_EQ(query.State(), &state);
  EXPECT_TRUE(query.GetMetadata());
}

// --- TExtSQLQuery ---

TEST(ExtSQLQueryTest, AFailedOpenReconnectsTheStateUnlessLockedOrReadOnlyAndRaisesAgain) {
  // A nativeCode of 0 means the failure carries no native number, so only the message text can
  // mark it as a lock time-out.
  struct Case {
    std::string message;
    bool readOnly;
    int reconnects;
    int nativeCode = 0;
  };
  // Expected reconnects per row: a network error or an ordinary SQL error on a writeable state
  // reconnects once. A lock time-out, by its message or only by its native number, causes no
  // reconnect, and a read-only state never reconnects.
  const Case cases[] = {
      {db::kNetworkErrorMessage, false, 1},
      {"Invalid column name 'Foo'.", false, 1},
      {db::kLockTimeoutMessage, false, 0},
      {db::kNetworkErrorMessage, true, 0},
      // A driver's own wording of a lock time-out: its native number tells.
      {"[ODBC Driver] The lock could not be granted in time.", false, 0, 1222},
      {"Invalid column name 'Foo'.", false, 1, 207},
  };
  for (const Case& c : cases) {
    // ReadOnlyScriptedState registers itself in a pool as the shared read-only default state,
    // which is how the query is expected to recognise it as read-only.
    std::unique_ptr<ScriptedState> state =
        c.readOnly ? std::make_unique<ReadOnlyScriptedState>() : std::make_unique<ScriptedState>();
    state->connection.failures.push_back({c.message, c.nativeCode});
    TExtSQLQuery query(nullptr, state.get());
    query.SQL().Add(u"SELECT 1");
    try {
      query.Open();
      ADD_FAILURE() << c.message << " should be raised again";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(state->reconnects, c.reconnects) << c.message;
    // Every case runs exactly one statement: whether or not the state reconnected, the open is not
    // retried, and the original message is raised again.
    EXPECT_EQ(state->connection.executed.size(), 1u) << "never retried";
  }
}

// --- TDbProcess ---

class DbProcessTest : public ::testing::Test {
 protected:
  platform::testing::FakeEnv env;
  // Installing the fake environment for the fixture's lifetime makes the process's sleeps count
  // calls and advance the fake clock.
  platform::ScopedEnv scoped{env};
  ScriptedState state;
};

// The exact text expected for spid 77, with CRLF line breaks; the tests compare the whole
// statement, so any change to its spacing or tag fails them.
constexpr char16_t kProcessInfoFor77[] =
    u"/*TDbProcess.SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, LTRIM(RTRIM(hostname)) AS "
    u"Terminal\r\n"
    u", LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = master..sysprocesses.dbid))) "
    u"as DatabaseName\r\n"
    u", LTRIM(RTRIM(program_name)) AS Program\r\n"
    u"from master..sysprocesses  WITH (NOLOCK)\r\n"
    u"where spid in (\r\n"
    u"select blocked\r\n"
    u"from master..sysprocesses  WITH (NOLOCK)\r\n"
    u"where blocked <> 0 and spid = 77)";

TEST_F(DbProcessTest, AProcessThatBlocksNobodyIsAskedTenTimes200MillisecondsApart) {
  // Every attempt gets the five columns and no rows, so the trace never finds a blocker.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"spid", u"hpid", u"Terminal", u"DatabaseName", u"Program"}, {});
  };
  TDbProcess process(nullptr, &state);
  // With no answer, all ten attempts run and 0 attempts are left. There are 9 sleeps because none
  // follows the last attempt, so the fake clock moves 9 × 200 = 1800 ms past a fresh FakeEnv's
  // start.
  EXPECT_EQ(process.TraceProcessInfo(77), 0);
  ASSERT_EQ(state.connection.executed.size(), 10u);
  for (const String& sql : state.connection.executed) EXPECT_EQ(sql, kProcessInfoFor77);
  EXPECT_EQ(env.sleepCalls, 9);
  EXPECT_EQ(env.now.MillisecondsSinceMidnight() - platform::testing::FakeEnv().now.MillisecondsSinceMidnight(),
            9 * 200);
  // The query stays open on the last, empty result.
  EXPECT_TRUE(process.Active());
}

TEST_F(DbProcessTest, TheTraceStopsAtTheFirstAnswerAndGivesTheAttemptsLeft) {
  int asked = 0;
  // Only the third call answers with a row, so the trace should stop there.
  state.connection.answer = [&](StringView, const std::vector<db::Param>&) {
    ++asked;
    std::vector<std::vector<db::Value>> rows;
    if (asked == 3)
      rows.push_back({db::Value::Integer(64), db::Value::Text(u"4711"), db::Value::Text(u"RECEPTION1"),
                      db::Value::Text(u"Hotel"), db::Value::Text(u"FrontDesk")});
    return ScriptedConnection::Rows({u"spid", u"hpid", u"Terminal", u"DatabaseName", u"Program"}, std::move(rows));
  };
  TDbProcess process(nullptr, &state);
  // Three attempts out of ten leave 7, with two sleeps between them. The answering row stays
  // current, so its fields can be read afterwards.
  EXPECT_EQ(process.TraceProcessInfo(77), 7);
  EXPECT_EQ(env.sleepCalls, 2);
  EXPECT_EQ(process.FieldByName(u"Terminal").AsString(), u"RECEPTION1");
}

TEST_F(DbProcessTest, TheErrorStatusIsReadAndRememberedOrMinusOneOnFailure) {
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    // The columns have no names, so the status is expected to be read by position: first the error
    // number, then the spid.
    return ScriptedConnection::Rows({u"", u""}, {{db::Value::Integer(1222), db::Value::Integer(64)}});
  };
  ScriptedState other;
  // The process is bound to another state; passing a state to GetErrorStatus rebinds the process
  // to it, as State() shows below.
  TDbProcess process(nullptr, &other);
  EXPECT_EQ(process.GetErrorStatus(&state), 1222);
  EXPECT_EQ(process.Error(), 1222);
  EXPECT_EQ(process.SPId(), 64);
  EXPECT_EQ(process.State(), &state);
  EXPECT_EQ(state.connection.executed.at(0), u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID");

  // A failing status query yields -1 instead of raising.
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  EXPECT_EQ(process.GetErrorStatus(&state), -1);
}

TEST_F(DbProcessTest, TheConnectionsOfADatabaseLeaveOutTheStatesOwnProcess) {
  TDbProcess process(nullptr, &state);
  // The spid 51 in the expected text is what ScriptedState::SPID reports, so the list leaves out
  // the caller's own process. The quoted name is bound as a parameter and never appears in the SQL
  // text.
  process.SelectAllConnections(u"Hotel'; DROP TABLE x --");
  const String text = process.SQLText();
  EXPECT_NE(text.find(u"p.spid <> 51"), String::npos);
  EXPECT_EQ(text.find(u"DROP TABLE"), String::npos);  // the name is a parameter
  EXPECT_EQ(process.ParamByName(u"DatabaseName").value, db::Value::Text(u"Hotel'; DROP TABLE x --"));
}

// --- TExtStoredProc ---

class CapturingLog : public TFileLog {
 public:
  // One record per delivered message: its type, the method current at delivery, and the message
  // itself, which the entry owns.
  struct Entry {
    TLogEntryType type;
    String method;
    std::unique_ptr<TLogMessage> message;
  };
  std::vector<Entry> entries;
  // The dynamic_cast on a reference throws std::bad_cast if an entry holds another message type,
  // and at() throws for an index past the end.
  const TParameterList& At(std::size_t i) const { return dynamic_cast<const TParameterList&>(*entries.at(i).message); }

 protected:
  // Keeps each message in memory instead of writing it; the integer argument is ignored.
  void Deliver(TLogEntryType entryType, int, std::unique_ptr<TLogMessage> message) override {
    entries.push_back({entryType, CurrentMethod(), std::move(message)});
  }
};

class ExtStoredProcTest : public ::testing::Test {
 protected:
  // The log is a fixture member, so TearDown removes it as the shared log before the fixture
  // destroys it.
  void SetUp() override { InstallSharedFileLog(&log); }
  void TearDown() override { InstallSharedFileLog(nullptr); }

  static db::Param MakeParam(const char16_t* name, db::ParamDirection direction, db::Value value) {
    db::Param param;
    param.name = name;
    param.direction = direction;
    param.value = std::move(value);
    return param;
  }

  platform::testing::FakeEnv env;
  platform::ScopedEnv scoped{env};
  CapturingLog log;
  ScriptedState state;
};

TEST_F(ExtStoredProcTest, ACallPassesItsParametersAndLogsThemWhenTraced) {
  // With the last argument true, the procedure starts prepared, in schema dbo, with reconnect
  // enabled and no start time recorded.
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, true);
  EXPECT_EQ(proc.SchemaName(), u"dbo");
  EXPECT_TRUE(proc.ReconnectEnabled());
  EXPECT_TRUE(proc.Prepared());
  EXPECT_EQ(proc.ExecuteStart(), 0);
  proc.Params().push_back(MakeParam(u"Counter", db::ParamDirection::kInput, db::Value::Text(u"Invoice")));
  proc.Params().push_back(MakeParam(u"Next", db::ParamDirection::kOutput, db::Value()));
  // Stands in for the server: it fills the output parameter at index 1 and returns 0.
  state.connection.procedure = [](std::vector<db::Param>& params) {
    params[1].value = db::Value::Integer(1001);
    return std::int64_t{0};
  };

  EXPECT_EQ(proc.ExecProc(), 0);
  // Looking up "next" finds the parameter named "Next", so parameter names are matched without
  // regard to case.
  EXPECT_EQ(proc.ParamByName(u"next").value, db::Value::Integer(1001));
  EXPECT_EQ(state.connection.procedures, std::vector<String>{u"GetNextNumber"});
  EXPECT_TRUE(log.entries.empty()) << "nothing is logged without the trace";
  EXPECT_GT(proc.ExecuteEnd(), 0);

  // Once the trace is on, the call logs one "Input param" entry for the input and one "Output
  // param" entry for the output: two entries for these two parameters.
  proc.SetTraceEnabled(true);
  proc.ExecProc();
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].type, TLogEntryType::letDebug);
  EXPECT_EQ(log.At(0).Text, u"Input param");
  EXPECT_EQ(log.entries[0].method, u"TExtStoredProc.ExecProc");
  EXPECT_EQ(log.At(0).Style, TParamPrintStyle::ppsBasic);
  EXPECT_EQ(log.At(0).ParamNameArray, (TParamNameArray{u"Parameter", u"Value"}));
  EXPECT_EQ(log.At(0).ConstArray.at(0).Get<TVarKind::vtUnicodeString>(), u"Counter");
  EXPECT_EQ(log.At(1).Text, u"Output param");
  EXPECT_EQ(log.At(1).ConstArray.at(0).Get<TVarKind::vtUnicodeString>(), u"Next");
}

TEST_F(ExtStoredProcTest, ATracedCallLogsSecretParametersMasked) {
  TExtStoredProc proc(nullptr, u"SetLogin", &state, false);
  proc.SetTraceEnabled(true);
  proc.Params().push_back(MakeParam(u"UserName", db::ParamDirection::kInput, db::Value::Text(u"night")));
  proc.Params().push_back(MakeParam(u"Password", db::ParamDirection::kInput, db::Value::Text(u"s3cret")));
  // An input-output parameter is logged twice, once as input and once as output.
  proc.Params().push_back(MakeParam(u"OldPwd", db::ParamDirection::kInputOutput, db::Value::Text(u"old5ecret")));
  proc.ExecProc();

  // Three input lines (UserName, Password, OldPwd), one output line (OldPwd).
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_EQ(log.At(0).ConstArray.at(0).Get<TVarKind::vtUnicodeString>(), u"UserName");
  EXPECT_EQ(std::get<String>(log.At(0).ConstArray.at(1).Get<TVarKind::vtVariant>()), u"night");
  struct Expected {
    std::size_t entry;
    const char16_t* name;
  };
  // Password and OldPwd are expected as "*****" in every log line, while UserName keeps its value.
  for (const Expected e : {Expected{1, u"Password"}, Expected{2, u"OldPwd"}, Expected{3, u"OldPwd"}}) {
    EXPECT_EQ(log.At(e.entry).ConstArray.at(0).Get<TVarKind::vtUnicodeString>(), e.name);
    EXPECT_EQ(log.At(e.entry).ConstArray.at(1).Get<TVarKind::vtUnicodeString>(), u"*****") << ToUtf8(e.name);
  }
  // The procedure itself still gets the real values.
  EXPECT_EQ(proc.ParamByName(u"Password").value, db::Value::Text(u"s3cret"));
}

TEST_F(ExtStoredProcTest, AFailureIsLoggedAndRaisedWithTheClassName) {
  // Being in a transaction makes TransactionCount 1, which the error entry logs as TranCount. The
  // failure is not a network error and the state is alive, so no reconnect is expected.
  state.inTransaction = true;
  state.connection.failures.push_back("Procedure GetNextNumber expects parameter '@Counter'.");
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  try {
    proc.ExecProc();
    FAIL() << "the failure should be raised";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TExtStoredProc.ExecProc Exception: Procedure GetNextNumber expects parameter '@Counter'.\rLast SQL:");
  }
  EXPECT_EQ(state.reconnects, 0) << "a live state is not reconnected";
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].type, TLogEntryType::letError);
  EXPECT_EQ(log.At(0).Text, u"Error Calling SP");
  EXPECT_EQ(log.At(0).Style, TParamPrintStyle::ppsBasic2);
  EXPECT_EQ(log.At(0).ParamNameArray, (TParamNameArray{u"ProcName", u"TranCount", u"E"}));
  EXPECT_EQ(log.At(0).ConstArray.at(0).Get<TVarKind::vtUnicodeString>(), u"GetNextNumber");
  EXPECT_EQ(log.At(0).ConstArray.at(1).Get<TVarKind::vtInteger>(), 1);
}

TEST_F(ExtStoredProcTest, ABrokenConnectionOutsideATransactionIsReconnectedAndCalledAgain) {
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  state.alive = false;
  // One queued network failure on a dead state outside a transaction: the state is reconnected and
  // the procedure called a second time, which succeeds because the queue is then empty. Nothing is
  // logged.
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  EXPECT_EQ(proc.ExecProc(), 0);
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(state.connection.procedures.size(), 2u);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(ExtStoredProcTest, ABrokenConnectionInsideATransactionIsReportedAfterTheReconnect) {
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  state.alive = false;
  // The same failure inside a transaction reconnects the state but does not repeat the call. The
  // raised message wraps the broken-connection text around the driver's message.
  state.inTransaction = true;
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  try {
    proc.ExecProc();
    FAIL() << "the broken transaction must be reported";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TExtStoredProc.ExecProc Exception: TExtStoredProc.ExecProc: Broken connection (Command "
              u"failed)\rGeneral network error. Check your network documentation.\rLast SQL:");
  }
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(state.connection.procedures.size(), 1u) << "not called again";
}

TEST_F(ExtStoredProcTest, WithReconnectDisabledABrokenConnectionFailsTheCall) {
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  // With reconnect disabled, the network failure is raised and the dead state is left as it is.
  proc.SetReconnectEnabled(false);
  state.alive = false;
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  EXPECT_THROW(proc.ExecProc(), EGeneralError);
  EXPECT_EQ(state.reconnects, 0);
}

TEST_F(ExtStoredProcTest, ACallWithoutAStateIsReportedNotDropped) {
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  // Without a state there is no connection, and the call raises instead of returning quietly.
  proc.SetState(nullptr);
  EXPECT_EQ(proc.SQLConnection(), nullptr);
  EXPECT_THROW(proc.ExecProc(), EGeneralError);
}

TEST_F(ExtStoredProcTest, AnOpenedProcedureKeepsItsRowsAndFailsAsTheCallDoes) {
  TExtStoredProc proc(nullptr, u"DeleteOldCustomers", &state, false);
  proc.Params().push_back(MakeParam(u"DeletedFrom", db::ParamDirection::kInput, db::Value::Integer(3)));
  // Checks the bound input value and answers with two rows, the second all NULL.
  state.connection.procedureRows = [](std::vector<db::Param>& params) {
    EXPECT_EQ(params.at(0).value, db::Value::Integer(3));
    return ScriptedConnection::Rows({u"Deleted", u"TotalRowsAffected"},
                                    {{db::Value::Integer(2), db::Value::Integer(9)}, {db::Value(), db::Value()}});
  };
  EXPECT_FALSE(proc.Active());
  // Reading a field before Open raises a DbError.
  EXPECT_THROW(proc.FieldByName(u"Deleted"), db::DbError) << "closed";
  proc.Open();
  ASSERT_TRUE(proc.Active());
  EXPECT_EQ(proc.RecordCount(), 2u);
  EXPECT_EQ(proc.FieldByName(u"deleted"), db::Value::Integer(2));
  EXPECT_EQ(proc.FieldByName(u"TotalRowsAffected"), db::Value::Integer(9));
  proc.Next();
  EXPECT_FALSE(proc.Eof());
  EXPECT_TRUE(proc.FieldByName(u"Deleted").IsNull());
  proc.Next();
  EXPECT_TRUE(proc.Eof());
  // Past the last row a field reads as NULL, while a column missing from the result raises with
  // the message below.
  EXPECT_TRUE(proc.FieldByName(u"Deleted").IsNull()) << "past the last row";
  try {
    proc.FieldByName(u"TimeSpent");
    FAIL() << "a column the rows lack";
  } catch (const db::DbError& e) {
    EXPECT_STREQ(e.what(), "Field 'TimeSpent' not found");
  }

  // A broken connection outside a transaction: reconnected and opened again.
  state.alive = false;
  // The reconnect rule for calls also holds for Open: the dead state is reconnected once and the
  // rows read again.
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  proc.Open();
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(proc.FieldByName(u"Deleted"), db::Value::Integer(2));
  EXPECT_TRUE(log.entries.empty());

  // A call that answers with no result set, and a failing call: closed,
  // logged and raised with the operation's name.
  state.alive = true;
  // With no row answer, OpenProcedure returns an empty result, which Open reports as having no
  // result set.
  state.connection.procedureRows = nullptr;
  const struct {
    const char* what;
    std::optional<std::string> failure;
    const char16_t* message;
  } cases[] = {
      {"no result set", std::nullopt,
       u"TExtStoredProc.Open Exception: Stored procedure 'DeleteOldCustomers' answered with no result set\rLast "
       u"SQL:"},
      {"the server's error", "Could not find stored procedure 'DeleteOldCustomers'.",
       u"TExtStoredProc.Open Exception: Could not find stored procedure 'DeleteOldCustomers'.\rLast SQL:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.entries.clear();
    // Only the second case queues a failure; each case must close the procedure, log once under
    // TExtStoredProc.Open and raise.
    if (c.failure) state.connection.failures.push_back(*c.failure);
    try {
      proc.Open();
      ADD_FAILURE() << "opened";
    } catch (const EGeneralError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_FALSE(proc.Active());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].method, u"TExtStoredProc.Open");
    EXPECT_EQ(log.At(0).Text, u"Error Calling SP");
  }
}

TEST_F(ExtStoredProcTest, TheTraceRunsOnlyWhenEnabled) {
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  // With the trace off, the call returns 0, creates no trace object and sends nothing.
  EXPECT_EQ(proc.TraceProcessInfo(proc, true), 0);
  EXPECT_EQ(proc.Trace(), nullptr);
  EXPECT_TRUE(state.connection.executed.empty());
}

TEST_F(ExtStoredProcTest, WithoutALockTimeOutTheTraceOnlyReadsTheErrorStatus) {
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    // An error status of 0 means no lock time-out, so the trace only reads the status and the spid
    // 64.
    return ScriptedConnection::Rows({u"", u""}, {{db::Value::Integer(0), db::Value::Integer(64)}});
  };
  TExtStoredProc proc(nullptr, u"GetNextNumber", &state, false);
  proc.SetTraceEnabled(true);
  // The trace object belongs to the procedure and takes the spid from the status query. No thread
  // is started and no procedure is called.
  EXPECT_EQ(proc.TraceProcessInfo(proc, false), 0);
  ASSERT_NE(proc.Trace(), nullptr);
  EXPECT_EQ(proc.Trace()->Owner(), &proc);
  EXPECT_EQ(proc.Trace()->SPId(), 64);
  EXPECT_EQ(proc.Trace()->Thread(), nullptr);
  EXPECT_EQ(state.connection.executed, std::vector<String>{u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID"});
  EXPECT_TRUE(state.connection.procedures.empty()) << "no call without a lock time-out";
}

// --- TValidateDataSet ---

TEST(ValidateDataSetTest, AnErrorIsKeptOnceAndFoundByItsValues) {
  TValidateDataSet errors;
  errors.ErrorAdd(u"Customers", 3, 17, u"Name;Address");
  // The same data set, record and code is kept only once; the later fields text is dropped and the
  // first one stays.
  errors.ErrorAdd(u"Customers", 3, 17, u"Other");
  ASSERT_EQ(errors.RecordCount(), 1);
  EXPECT_EQ(errors.Fields(), u"Name;Address");
  errors.ErrorAdd(u"Customers", 3, 18, u"Phone");
  errors.ErrorAdd(u"Customers", 4, 17, u"Name");
  errors.ErrorAdd(u"Invoices", 3, 17, u"Amount");
  // Four distinct rows remain, and adding a row makes it the current one.
  EXPECT_EQ(errors.RecordCount(), 4);
  // The newest row is the current one.
  EXPECT_EQ(errors.DataSetName(), u"Invoices");

  // A successful ErrorExist moves the current row to the match, so its fields, record number and
  // code can be read.
  EXPECT_TRUE(errors.ErrorExist(u"Customers", 3, 18));
  EXPECT_EQ(errors.Fields(), u"Phone");
  EXPECT_EQ(errors.RecordNo(), 3);
  EXPECT_EQ(errors.ErrorCode(), 18);
  // Names are compared with case, and ErrorsExist matches on name and record only, whatever the
  // code.
  EXPECT_FALSE(errors.ErrorExist(u"customers", 3, 18)) << "the match is exact";
  EXPECT_FALSE(errors.ErrorExist(u"Customers", 5, 17));
  EXPECT_TRUE(errors.ErrorsExist(u"Customers", 4));
  EXPECT_FALSE(errors.ErrorsExist(u"Invoices", 4));
}

TEST(ValidateDataSetTest, DeletingAllErrorsOfARowCountsThemAndLeavesTheOthers) {
  TValidateDataSet errors;
  errors.ErrorAdd(u"Customers", 3, 17, u"Name");
  errors.ErrorAdd(u"Customers", 3, 18, u"Phone");
  errors.ErrorAdd(u"Customers", 4, 17, u"Name");
  errors.ErrorAdd(u"O'Brien", 3, 17, u"Name");
  // ErrorDeleteAll returns how many rows it removed: 0 for a record with no errors, 2 for record
  // 3, leaving the other two rows.
  EXPECT_EQ(errors.ErrorDeleteAll(u"Customers", 5), 0);
  EXPECT_EQ(errors.ErrorDeleteAll(u"Customers", 3), 2);
  EXPECT_EQ(errors.RecordCount(), 2);
  EXPECT_FALSE(errors.ErrorsExist(u"Customers", 3));
  EXPECT_TRUE(errors.ErrorsExist(u"Customers", 4));
  // A name containing a quote is deleted like any other.
  EXPECT_EQ(errors.ErrorDeleteAll(u"O'Brien", 3), 1);
  EXPECT_EQ(errors.RecordCount(), 1);
}

TEST(ValidateDataSetTest, RequiredFieldsMustHaveValuesAndLongTextsAreCut) {
  TValidateDataSet errors;
  try {
    // An empty data set name or empty fields raise, and nothing is added.
    errors.ErrorAdd(u"", 1, 1, u"Name");
    FAIL() << "an empty data set name must be refused";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"Field 'DataSetName' must have a value");
  }
  EXPECT_THROW(errors.ErrorAdd(u"Customers", 1, 1, u""), EGeneralError);
  EXPECT_EQ(errors.RecordCount(), 0);

  // The data set name is cut to 64 characters and the fields text to 255.
  errors.ErrorAdd(String(70, u'N'), 1, 1, String(300, u'F'));
  EXPECT_EQ(errors.DataSetName(), String(64, u'N'));
  EXPECT_EQ(errors.Fields(), String(255, u'F'));
}

TEST(ValidateDataSetTest, AnEmptyListHasNoCurrentRow) {
  // An empty list is at Eof, and its current-row fields read as empty text and 0.
  TValidateDataSet errors;
  EXPECT_TRUE(errors.Eof());
  EXPECT_EQ(errors.DataSetName(), u"");
  EXPECT_EQ(errors.RecordNo(), 0);
  EXPECT_FALSE(errors.ErrorsExist(u"Customers", 1));
}

}  // namespace
}  // namespace rt::framework
