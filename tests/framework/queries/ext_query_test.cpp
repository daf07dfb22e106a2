/*
 * Tests the extended query's error classification, its recovery on open, its component naming
 * under owners, its life cycle and defaults, its identity and row-count lookups, and two helpers:
 * the statement line list and the field-name list. Each test runs the query against a scripted
 * state. That state's connection replays queued failures in order, records every executed text and
 * its bound parameters, and answers with scripted rows or an affected count. Recovery tests queue
 * one or two failures so that the first execute fails and the retry either succeeds or fails
 * again. They then count executes and reconnects to show how many attempts were made.
 */
#include "framework/queries/ext_query.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/error.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ReadOnlyScriptedState;
using testing::ScriptedConnection;
using testing::ScriptedState;

// The lock time-out and network texts come from db so that the scripted failures carry exactly the
// phrases the classifier matches.
constexpr const char* kLockTimeOut = db::kLockTimeoutMessage;
constexpr const char* kNetworkError = db::kNetworkErrorMessage;
// The classification table below maps this text to code 1201 whatever the state's liveness.
constexpr const char* kLoginFailed = "Login failed for user 'night'.";

// Wraps a brace list so that whole hint sets can be compared in one expectation.
TSQLTableHintSet Hints(std::initializer_list<TSQLTableHint> hints) { return TSQLTableHintSet(hints); }

// --- Error classification and recovery ---

TEST(ExtQueryErrorCodeTest, TheMessageDecidesTheCodeAndOtherwiseTheStatesLiveness) {
  // The two states differ only in liveness, which decides the code when the message matches no
  // known phrase.
  ScriptedState alive;
  ScriptedState dead;
  dead.alive = false;
  struct Case {
    const char16_t* message;
    TXState* state;
    int code;
  };
  // Each row pairs a message and a state with the expected code. Known phrases give 1222, 1205,
  // 1200 or 1201 even on a dead state. An unknown message gives 0 on a live state, -1 on a dead
  // one, and 0 when no state is passed.
  const Case cases[] = {
      {u"Lock request time out period exceeded.", &dead, 1222},
      {u"Transaction (Process ID 53) was deadlocked ... (a deadlock was detected)", &dead, 1205},
      {u"[DBNETLIB]General network error. Check your network documentation.", &alive, 1200},
      {u"[DBNETLIB]SQL Server does not exist or access denied.", &alive, 1200},
      {u"Communication link failure: Connection failure", &alive, 1200},
      {u"Login failed for user 'night'.", &dead, 1201},
      // The first match wins: a lock time-out that mentions a network error.
      {u"Lock request time out after General network error", &alive, 1222},
      {u"Invalid column name 'Foo'.", &alive, 0},
      {u"Invalid column name 'Foo'.", &dead, -1},
      {u"Invalid column name 'Foo'.", nullptr, 0},
      // Case matters, as in the server's own texts.
      {u"lock request time out", &alive, 0},
  };
  for (const Case& c : cases) {
    // The message is converted to UTF-8 so that a failing case prints the text it was given.
    EXPECT_EQ(TExtQuery::ErrorCodeOf(c.message, c.state), c.code) << ToUtf8(c.message);
  }
}

// Checks the overload that takes a db::DbError, which carries the driver's native number next to
// its message.
TEST(ExtQueryErrorCodeTest, TheDriversNativeNumberDecidesBeforeTheMessage) {
  ScriptedState alive;
  ScriptedState dead;
  dead.alive = false;
  struct Case {
    const char* message;
    int nativeCode;
    TXState* state;
    int code;
  };
  // Only the numbers 1222, 1205, 1200 and 1201 are recognised directly. With 0, 50000 or 207 the
  // message is tried next, and then the state, so 207 on a dead state falls through to -1.
  const Case cases[] = {
      // Numbers the recovery knows, whatever the driver's words.
      {"The lock could not be granted in time.", 1222, &alive, 1222},
      {"Chosen as the victim.", 1205, &alive, 1205},
      {"The link to the server broke.", 1200, &alive, 1200},
      {"Access refused.", 1201, &alive, 1201},
      // The number wins over a message that says something else.
      {"General network error while waiting for a lock", 1222, &alive, 1222},
      // Other numbers, and none: the message decides, then the state.
      {"Lock request time out period exceeded.", 0, &alive, 1222},
      {"Lock request time out period exceeded.", 50000, &alive, 1222},
      {"Invalid column name 'Foo'.", 207, &alive, 0},
      {"Invalid column name 'Foo'.", 207, &dead, -1},
  };
  for (const Case& c : cases) {
    // Builds a DbError from each message and native number pair, so the same overload is exercised
    // for every row.
    EXPECT_EQ(TExtQuery::ErrorCodeOf(db::DbError(c.message, c.nativeCode), c.state), c.code) << c.message;
  }
  // A failure that is not the database's: its message decides.
  EXPECT_EQ(TExtQuery::ErrorCodeOf(std::runtime_error("Lock request time out"), &alive), 1222);
}

// Gives each open test one scripted state and one query bound to it with no owner. The constructor
// adds a SELECT so that tests can call Open at once.
class ExtQueryOpenTest : public ::testing::Test {
 protected:
  ExtQueryOpenTest() { query.SQL().Add(u"SELECT * FROM Accounts"); }
  ScriptedConnection& connection() { return state.connection; }

  ScriptedState state;
  // Members are initialised in declaration order, so the state exists before the query takes its
  // address and is destroyed after the query.
  TExtQuery query{nullptr, &state};
};

// A lock time-out while the row-lock hint is set leads to one retry without that hint. Open
// returns false to report that the hints were changed, read-committed survives, and no reconnect
// is made: two executes, zero reconnects.
TEST_F(ExtQueryOpenTest, ALockTimeOutWithTheRowLockIsRetriedOnceWithoutIt) {
  connection().failures.push_back(kLockTimeOut);
  EXPECT_FALSE(query.Open(Hints({TSQLTableHint::sthRowLock, TSQLTableHint::sthReadCommitted})));
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.TableHintSet(), Hints({TSQLTableHint::sthReadCommitted}));
  EXPECT_EQ(connection().executed.size(), 2u);
  EXPECT_EQ(state.reconnects, 0);
}

TEST_F(ExtQueryOpenTest, ALockTimeOutKnownOnlyByItsNativeNumberIsRecoveredAlike) {
  // Only the native number 1222 marks this failure as a lock time-out; the text contains no known
  // phrase.
  connection().failures.push_back({"The lock could not be granted in time.", 1222});
  EXPECT_FALSE(query.Open(Hints({TSQLTableHint::sthRowLock, TSQLTableHint::sthReadCommitted})));
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.TableHintSet(), Hints({TSQLTableHint::sthReadCommitted}));
  EXPECT_EQ(connection().executed.size(), 2u);
}

// With no failure queued the statement runs once, the hints stay as given and Open reports true.
TEST_F(ExtQueryOpenTest, AnOpenThatSucceedsKeepsTheHintsAndReportsTrue) {
  EXPECT_TRUE(query.Open(Hints({TSQLTableHint::sthRowLock})));
  EXPECT_EQ(query.TableHintSet(), Hints({TSQLTableHint::sthRowLock}));
  EXPECT_EQ(connection().executed.size(), 1u);
}

// Without the row-lock hint there is nothing to drop, so the original DbError escapes after one
// execute and the query stays closed.
TEST_F(ExtQueryOpenTest, ALockTimeOutWithoutTheRowLockPropagatesUnchanged) {
  connection().failures.push_back(kLockTimeOut);
  try {
    query.Open(Hints({TSQLTableHint::sthNoLock}));
    FAIL() << "the lock time-out should propagate";
  } catch (const db::DbError& e) {
    EXPECT_STREQ(e.what(), kLockTimeOut);
  }
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(connection().executed.size(), 1u);
}

// The network text classifies as 1200, which leads to one reconnect and one retry; the retry
// consumes no queued failure and succeeds.
TEST_F(ExtQueryOpenTest, ANetworkErrorReconnectsAndRetriesOnceWhenReconnectIsEnabled) {
  connection().failures.push_back(kNetworkError);
  query.Open();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(connection().executed.size(), 2u);
}

TEST_F(ExtQueryOpenTest, ANetworkErrorPropagatesWhenReconnectIsDisabled) {
  // Turning reconnect off makes the 1200 failure propagate as is, after one execute and no
  // reconnect.
  query.SetReconnectEnabled(false);
  connection().failures.push_back(kNetworkError);
  try {
    query.Open();
    FAIL() << "the network error should propagate";
  } catch (const db::DbError& e) {
    EXPECT_STREQ(e.what(), kNetworkError);
  }
  EXPECT_EQ(state.reconnects, 0);
  EXPECT_EQ(connection().executed.size(), 1u);
}

// An unknown message on a dead state classifies as -1, and that code also leads to a reconnect and
// one retry.
TEST_F(ExtQueryOpenTest, AnyOtherErrorOnADeadStateReconnectsAndRetries) {
  state.alive = false;
  connection().failures.push_back("Invalid object name 'Accounts'.");
  query.Open();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(connection().executed.size(), 2u);
}

// Codes 1201, 1205 and 0 lead to no retry: each message escapes after one execute with no
// reconnect.
TEST_F(ExtQueryOpenTest, LoginFailuresDeadlocksAndErrorsOnALiveStateAreNotRetried) {
  const std::string messages[] = {kLoginFailed, db::kDeadlockMessage, "Invalid object name 'Accounts'."};
  for (const std::string& message : messages) {
    // A fresh state and query for each message keep the execute and reconnect counts at zero at
    // the start of every case.
    ScriptedState fresh;
    // The login and deadlock cases on a dead state: their codes still forbid a retry.
    fresh.alive = message == "Invalid object name 'Accounts'.";
    fresh.connection.failures.push_back(message);
    TExtQuery q(nullptr, &fresh);
    q.SQL().Add(u"SELECT 1");
    try {
      q.Open();
      ADD_FAILURE() << message << " should propagate";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(fresh.reconnects, 0) << message;
    EXPECT_EQ(fresh.connection.executed.size(), 1u) << message;
  }
}

// The first failure, a network error, triggers the reconnect, and the second failure hits the
// retry. The second failure is then wrapped in an EMorvaneException instead of escaping as a
// DbError.
TEST_F(ExtQueryOpenTest, AFailedRecoveryRaisesTheRecoveryMessageWithTheDefinitionsValues) {
  TTableDef accounts(u"Accounts");
  accounts.Add(u"AccountType", TFieldType::ftInteger, 0, false, true, false, 0, 0, u"", u"", u"", u"");
  query.SetTableDef(&accounts);
  query.TableDef()->SetValues(u"AccountType", Variant(7));
  connection().failures.push_back(kNetworkError);
  connection().failures.push_back("Invalid object name 'Accounts'.");
  try {
    query.Open();
    FAIL() << "the recovery should fail";
  } catch (const EMorvaneException& e) {
    // The message joins a fixed prefix, the table definition's assigned values and the first
    // failure's code with the retry's text, separated by carriage returns.
    EXPECT_EQ(e.Message(), u"TExtQuery.SetActive: (After recovery attempt)\rParams: " +
                               query.TableDef()->GetAssignedFieldValues() +
                               u"\rOriginal SQL Error (code=1200): Invalid object name 'Accounts'.");
    EXPECT_NE(query.TableDef()->GetAssignedFieldValues().find(u"AccountType=7"), String::npos);
  }
  EXPECT_EQ(state.reconnects, 1);
}

TEST_F(ExtQueryOpenTest, ARefusedReconnectIsReportedAsAFailedRecovery) {
  // When the reconnect itself throws, the retry is never run, so only one execute is recorded.
  state.reconnectFails = true;
  connection().failures.push_back(kNetworkError);
  try {
    query.Open();
    FAIL() << "the recovery should fail";
  } catch (const EMorvaneException& e) {
    // Params is empty because no table definition is set. The reconnect's own message takes the
    // place of the SQL error text, still under code 1200.
    EXPECT_EQ(e.Message(),
              u"TExtQuery.SetActive: (After recovery attempt)\rParams: \rOriginal SQL Error (code=1200): "
              u"TScriptedState.Reconnect: Reconnect refused");
  }
  EXPECT_EQ(connection().executed.size(), 1u);
}

// The caller's lines reach the connection joined by CR LF and unchanged: the default NoLock hint
// is not added to the text.
TEST_F(ExtQueryOpenTest, TheCallersOwnTextOpensExactlyAsWrittenWithItsParameter) {
  query.SQL().Clear();
  query.SQL().Add(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff");
  query.SQL().Add(u" AND MarkAsDeleted = '0'");
  // The parameter is found by its name in the text and is bound once, with the integer value set
  // here.
  query.ParamByName(u"atDiff").value = db::Value::Integer(7);
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"AccountNumber", u"Code"}, {{db::Value::Text(u"3740"), db::Value()}});
  };
  query.Open();
  ASSERT_EQ(connection().executed.size(), 1u);
  EXPECT_EQ(connection().executed[0],
            u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff\r\n AND MarkAsDeleted = '0'");
  ASSERT_EQ(connection().boundParams[0].size(), 1u);
  EXPECT_EQ(connection().boundParams[0][0].value, db::Value::Integer(7));
  EXPECT_FALSE(query.Eof());
  // The lookup uses a lower-case name against the returned column AccountNumber and still finds
  // the field, so field names match without regard to case.
  EXPECT_EQ(query.FieldByName(u"accountnumber").AsString(), u"3740");
  EXPECT_TRUE(query.FieldByName(u"Code").IsNull());
  EXPECT_FALSE(query.SqlChanged());
}

// The caller's handler receives the query itself. It runs once when the opened query lands on its
// first row, once when Next moves to the second row, and not when Next runs past the end.
TEST_F(ExtQueryOpenTest, TheCallersAfterScrollHandlerRunsBehindTheQuerysOwn) {
  int scrolls = 0;
  query.SetAfterScroll([&](TBaseQuery& dataSet) {
    EXPECT_EQ(&dataSet, &query);
    ++scrolls;
  });
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Id"}, {{db::Value::Integer(1)}, {db::Value::Integer(2)}});
  };
  query.Open();
  EXPECT_EQ(scrolls, 1);
  query.Next();
  query.Next();  // past the end: no row to scroll to
  EXPECT_EQ(scrolls, 2);
  EXPECT_TRUE(query.Eof());
}

// --- Naming ---

class T : public TExtQuery {
 public:
  // Passes "T" as the base for the component name; the naming test below shows that this base
  // yields "Dummy".
  explicit T(TComponent* AOwner, TXState* AState) : TExtQuery(AOwner, AState, u"T") {}
  String ClassName() const override { return u"T"; }
};

class TNightAuditQuery : public TExtQuery {
 public:
  // Passes its own class name as the base, which the naming test turns into NightAuditQuery.
  explicit TNightAuditQuery(TComponent* AOwner, TXState* AState) : TExtQuery(AOwner, AState, u"TNightAuditQuery") {}
  String ClassName() const override { return u"TNightAuditQuery"; }
};

// The leading T is dropped from the base and a counter starting at 1 is appended from the second
// query on. The owner counts every query it holds.
TEST(ExtQueryNamingTest, QueriesOfOneOwnerGetTheClassNameWithoutTAndThenNumbers) {
  ScriptedState state;
  TComponent owner;
  auto* first = new TExtQuery(&owner, &state);
  auto* second = new TExtQuery(&owner, &state);
  auto* third = new TExtQuery(&owner, &state);
  EXPECT_EQ(first->Name(), u"ExtQuery");
  EXPECT_EQ(second->Name(), u"ExtQuery1");
  EXPECT_EQ(third->Name(), u"ExtQuery2");
  EXPECT_EQ((new TNightAuditQuery(&owner, &state))->Name(), u"NightAuditQuery");
  EXPECT_EQ(owner.ComponentCount(), 4);

  // A freed query leaves its owner and its name is free again.
  delete first;
  // Deleting a query removes it from its owner, so the next query takes the plain name again
  // instead of ExtQuery3.
  EXPECT_EQ(owner.ComponentCount(), 3);
  EXPECT_EQ((new TExtQuery(&owner, &state))->Name(), u"ExtQuery");
}

// Dropping the leading T from "T" would leave nothing, so Dummy is used as the base, with the same
// counter after it.
TEST(ExtQueryNamingTest, AClassNamedTGivesDummy) {
  ScriptedState state;
  TComponent owner;
  auto* first = new T(&owner, &state);
  auto* second = new T(&owner, &state);
  EXPECT_EQ(first->Name(), u"Dummy");
  EXPECT_EQ(second->Name(), u"Dummy1");
}

// The form owns both the frame and a component named "extquery". A query under the frame therefore
// clashes with a name one level up and becomes ExtQuery1.
TEST(ExtQueryNamingTest, NamesAreUniqueUpTheOwnerChain) {
  ScriptedState state;
  TComponent form;
  auto* taken = new TComponent(&form);
  taken->SetName(u"extquery");  // names compare without regard to case
  auto* frame = new TComponent(&form);
  auto* query = new TExtQuery(frame, &state);
  EXPECT_EQ(query->Name(), u"ExtQuery1");
  // Without an owner only the query's own components count.
  TExtQuery loose(nullptr, &state);
  // A query with no owner has no siblings to clash with, so it keeps the plain name.
  EXPECT_EQ(loose.Name(), u"ExtQuery");
}

// A second CreateTrace call hands back the same trace. The trace is owned by the query and shares
// its state, so destroying the owner frees the query and, through it, the trace.
TEST(ExtQueryNamingTest, TheOwnerFreesItsQueriesAndTheirTraceQueries) {
  ScriptedState state;
  auto owner = std::make_unique<TComponent>();
  auto* query = new TExtQuery(owner.get(), &state);
  TDbProcess& trace = query->CreateTrace();
  EXPECT_EQ(&query->CreateTrace(), &trace);
  EXPECT_EQ(query->ComponentCount(), 1);
  EXPECT_EQ(trace.Owner(), query);
  EXPECT_EQ(trace.State(), &state);
  owner.reset();  // the sanitizer build would report a leak or a double free here
}

// --- Life cycle and options ---

TEST(ExtQueryLifeCycleTest, ANewQueryHasTheInitialValues) {
  // Records every default of a new query: closed, NoLock hints, parameter select mode, reconnect
  // on, no trace, no table definition, and the statement marked as changed.
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  EXPECT_EQ(query.State(), &state);
  EXPECT_EQ(query.SQLConnection(), &state.connection);
  EXPECT_FALSE(query.ActiveExt());
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.TableHintSet(), Hints({TSQLTableHint::sthNoLock}));
  EXPECT_EQ(query.SelectMode(), TSelectModeSet({TSelectMode::smParam}));
  EXPECT_EQ(query.OptionFast(), 0);
  EXPECT_TRUE(query.ReconnectEnabled());
  EXPECT_FALSE(query.TraceEnabled());
  EXPECT_EQ(query.Trace(), nullptr);
  EXPECT_EQ(query.TableDef(), nullptr);
  EXPECT_TRUE(query.SqlChanged());
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlNone);
  EXPECT_FALSE(query.HasClient());
  EXPECT_EQ(&query.ActiveDataset(), &query);
  EXPECT_EQ(query.GetPrimaryKeyNames(), u"");
}

// Close clears both active flags, and a second Open executes the statement again.
TEST(ExtQueryLifeCycleTest, TheActiveFlagFollowsTheRequestsAndTheQueryCanBeReopened) {
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT 1");
  query.Open();
  EXPECT_TRUE(query.ActiveExt());
  query.Close();
  EXPECT_FALSE(query.ActiveExt());
  EXPECT_FALSE(query.Active());
  query.Open();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(state.connection.executed.size(), 2u);
}

TEST(ExtQueryLifeCycleTest, ChangesOfTheStatementPartsMarkTheSqlChanged) {
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT 1");
  query.Open();
  ASSERT_FALSE(query.SqlChanged());

  // Setting hints equal to the current ones leaves the changed flag alone; a different set raises
  // it.
  query.SetTableHintSet(Hints({TSQLTableHint::sthNoLock}));  // the same hints: nothing changes
  EXPECT_FALSE(query.SqlChanged());
  query.SetTableHintSet(Hints({TSQLTableHint::sthRowLock}));
  EXPECT_TRUE(query.SqlChanged());

  query.Close();
  query.Open();
  ASSERT_FALSE(query.SqlChanged());
  // The list wrapper marks its query's statement as changed on each edit. Clear after a reopen
  // raises the flag again.
  TStringListFX lines(query);
  lines.Add(u"AND Id = 1");
  EXPECT_TRUE(query.SqlChanged());
  query.Close();
  query.Open();
  lines.Clear();
  EXPECT_TRUE(query.SqlChanged());
}

// Preparing builds the statement and clears the changed flag.
TEST(ExtQueryLifeCycleTest, ANewSelectModeUnpreparesAPreparedQuery) {
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT 1");
  query.Prepare();
  ASSERT_TRUE(query.Prepared());
  EXPECT_FALSE(query.SqlChanged());  // preparing builds the statement first
  // Setting the select mode the query already has keeps it prepared; a different mode unprepares
  // it and marks the statement changed.
  query.SetSelectMode(TSelectModeSet({TSelectMode::smParam}));
  EXPECT_TRUE(query.Prepared());
  query.SetSelectMode(TSelectModeSet({TSelectMode::smNone}));
  EXPECT_FALSE(query.Prepared());
  EXPECT_TRUE(query.SqlChanged());
  EXPECT_EQ(query.SelectMode(), TSelectModeSet({TSelectMode::smNone}));
}

TEST(ExtQueryLifeCycleTest, ExecSQLReturnsTheRowsAffectedAndKeepsTheQueryWithoutReset) {
  ScriptedState state;
  state.connection.answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Affected(3); };
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"UPDATE Accounts SET Code = :Code");
  query.ParamByName(u"Code").value = db::Value::Text(u"110");
  // With the second argument false the statement lines survive the call; with it true they are
  // cleared. Both calls return the scripted count of 3.
  EXPECT_EQ(query.ExecSQL(false, false), 3);
  EXPECT_EQ(query.SQL().Count(), 1);
  EXPECT_EQ(query.ExecSQL(true, true), 3);
  EXPECT_EQ(query.SQL().Count(), 0);
  EXPECT_EQ(state.connection.executed.size(), 2u);
}

// Reset runs even when the statement throws. It clears the lines and the definition's values but
// keeps the field's sort number and the state binding.
TEST(ExtQueryLifeCycleTest, ExecSQLWithResetResetsAlsoWhenTheStatementFails) {
  ScriptedState state;
  TTableDef accounts(u"Accounts");
  accounts.Add(u"Code", TFieldType::ftString, 10, false, true, false, 2, 0, u"", u"", u"", u"");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&accounts);
  query.TableDef()->SetValues(u"Code", Variant(String(u"110")));
  query.SQL().Add(u"DELETE FROM Accounts WHERE Code = :Code");
  state.connection.failures.push_back("The DELETE statement conflicted with the REFERENCE constraint.");
  EXPECT_THROW(query.ExecSQL(false, true), db::DbError);
  EXPECT_EQ(query.SQL().Count(), 0);
  EXPECT_TRUE(query.TableDef()->GetValues(u"Code").IsNull());
  // Reset keeps the sort order and the state binding.
  EXPECT_EQ(query.TableDef()->Items(0).SortNumber, 2);
  EXPECT_EQ(query.State(), &state);

  // Without reset a failure leaves the query as it was.
  query.SQL().Add(u"DELETE FROM Accounts");
  state.connection.failures.push_back("failure");
  // With the second argument false a failing statement leaves its line in place.
  EXPECT_THROW(query.ExecSQL(false, false), db::DbError);
  EXPECT_EQ(query.SQL().Count(), 1);
}

// The read-only state is refused with EGeneralError before anything reaches the connection. The
// statement lines stay because no statement failed.
TEST(ExtQueryLifeCycleTest, ExecSQLOnTheReadOnlyStateIsRefusedBeforeAnythingIsSent) {
  ReadOnlyScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"DELETE FROM Accounts");
  try {
    query.ExecSQL(false, true);
    FAIL() << "the read-only state must refuse";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery.ExecSQL: Do not use ReadOnly connection!");
  }
  EXPECT_TRUE(state.connection.executed.empty());
  EXPECT_EQ(query.SQL().Count(), 1);  // the refusal is not a failed statement: no reset
}

// Reset closes the query, empties its lines and marks the statement changed, while the query keeps
// its state.
TEST(ExtQueryLifeCycleTest, ResetClosesAndClearsTheStatementButKeepsTheState) {
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT 1");
  query.Open();
  query.Reset();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.SQL().Count(), 0);
  EXPECT_TRUE(query.SqlChanged());
  EXPECT_EQ(query.State(), &state);
}

// --- Identity and row count ---

TEST(ExtQueryIdentityTest, TheIdentityIsTrueOnlyWhenPositive) {
  // For 0, -4 and 42 the value is written back in every case, but only 42 makes GetIdentity return
  // true. The text carries the TBaseQuery marker.
  for (const std::int64_t identity : {std::int64_t{0}, std::int64_t{-4}, std::int64_t{42}}) {
    ScriptedState state;
    state.connection.answer = [identity](StringView, const std::vector<db::Param>&) {
      return ScriptedConnection::Rows({u""}, {{db::Value::Integer(identity)}});
    };
    TExtQuery query(nullptr, &state);
    int value = -99;
    EXPECT_EQ(query.GetIdentity(value), identity > 0) << identity;
    EXPECT_EQ(value, identity);
    ASSERT_EQ(state.connection.executed.size(), 1u);
    EXPECT_EQ(state.connection.executed[0], u"/*TBaseQuery.GetIdentity*/ SELECT @@Identity");
  }
}

// A null result writes 0 into the value and returns false.
TEST(ExtQueryIdentityTest, ANullIdentityIsNoIdentity) {
  ScriptedState state;
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u""}, {{db::Value()}});
  };
  TExtQuery query(nullptr, &state);
  int value = -1;
  EXPECT_FALSE(query.GetIdentity(value));
  EXPECT_EQ(value, 0);
}

// On the read-only state the text carries the TExtQuery marker instead. It still runs on the
// query's own connection and returns the positive value 12.
TEST(ExtQueryIdentityTest, OnTheReadOnlyStateThePlainQueryAsksOnTheQuerysConnection) {
  ReadOnlyScriptedState state;
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u""}, {{db::Value::Integer(12)}});
  };
  TExtQuery query(nullptr, &state);
  int value = 0;
  EXPECT_TRUE(query.GetIdentity(value));
  EXPECT_EQ(value, 12);
  ASSERT_EQ(state.connection.executed.size(), 1u);
  EXPECT_EQ(state.connection.executed[0], u"/*TExtQuery.GetIdentity*/ SELECT @@Identity");
}

// GetRowCount returns true even when the count read back is 0.
TEST(ExtQueryIdentityTest, TheRowCountIsAlwaysTrue) {
  ScriptedState state;
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u""}, {{db::Value::Integer(0)}});
  };
  TBaseQuery query(nullptr, &state);
  int rows = -1;
  EXPECT_TRUE(query.GetRowCount(rows));
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(state.connection.executed.at(0), u"/*TBaseQuery.GetRowCount*/ SELECT @@rowcount");
}

// --- Statement lists and field names ---

TEST(StringListFXTest, EveryChangeMarksTheQuerysStatement) {
  // Each change below is checked on its own because CreateSQL rebuilds the statement and clears
  // the flag before that change runs.
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  TStringListFX lines(query);
  EXPECT_EQ(lines.ClassName(), u"TStringListFX");
  const std::vector<std::function<void()>> changes = {
      [&] { lines.Add(u"AND A = 1"); }, [&] { lines.Insert(0, u"AND B = 2"); }, [&] { lines.SetStrings(1, u"AND C"); },
      [&] { lines.Delete(0); },         [&] { lines.Assign({u"x", u"y"}); },    [&] { lines.Clear(); },
  };
  for (const auto& change : changes) {
    query.CreateSQL();
    ASSERT_FALSE(query.SqlChanged());
    change();
    EXPECT_TRUE(query.SqlChanged());
  }
  lines.Assign({u"a", u"b"});
  EXPECT_EQ(lines.Text(), u"a\r\nb");
  // Index 2 is out of range for a two-line list, and so is inserting at 3; both throw EListError.
  EXPECT_THROW(lines.Strings(2), EListError);
  EXPECT_THROW(lines.Insert(3, u"c"), EListError);
}

// Each name is trimmed and empty names between semicolons are kept, while the trailing semicolon
// adds none. So " CustomerNumber ;MailAddressType;;Id;" gives four items with an empty third.
TEST(FieldNamesTest, NamesAreSplitAtSemicolonsAndFoundWithoutRegardToCase) {
  TFieldNames names;
  names.SetNames(u" CustomerNumber ;MailAddressType;;Id;");
  ASSERT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Items(0), u"CustomerNumber");
  EXPECT_EQ(names.Items(2), u"");
  EXPECT_EQ(names.Names(), u"CustomerNumber;MailAddressType;;Id");
  // IndexOf ignores case and returns -1 for a name that is absent.
  EXPECT_EQ(names.IndexOf(u"mailaddresstype"), 1);
  EXPECT_EQ(names.IndexOf(u"Missing"), -1);
  names.Add(u"?");
  EXPECT_EQ(names.Names(), u"CustomerNumber;MailAddressType;;Id;?");
  // An empty string leaves the list with no items.
  names.SetNames(u"");
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
}  // namespace rt::framework
