/*
 * Tests the session connection state TPSQLConnection: on a real database through each configured
 * driver, in its set-up and parameter handling, and in its handling of broken links. Each state
 * gets a FaultConnection, wrapped around a real driver connection or standing alone, and the test
 * keeps a raw pointer to it to read the statements and calls it recorded and to set faults. The
 * state owns the connection, so that pointer is valid only while the state lives. The fault tests
 * install a broadcaster observer that answers the state's reconnect announcement, allowing or
 * refusing the reconnect.
 */
#include "framework/sessions/psql_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/sessions/adapter_test_support.h"
#include "tests/framework/sessions/fault_connection.h"

namespace rt::framework {
namespace {

using db::testing::FaultConnection;
using platform::testing::TempFolder;
using testing::Backend;

// Message() gives the full text with the thrower's prefix, which the tests compare whole.
String MessageOf(const EMorvaneException& e) { return e.Message(); }

// --- On a real database, through each driver ---

class AdapterTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    params_ = testing::BackendParams(GetParam(), folder_.Join("hotel.db"));
    // The recorder is kept before the connection is moved into the state, which then owns it.
    auto connection = std::make_unique<FaultConnection>(db::CreateConnection(GetParam().driver));
    recorder_ = connection.get();
    state_ = std::make_unique<TPSQLConnection>(std::move(connection));
    // The connection is named "0", is writeable and has a lock timeout of 2000 ms.
    state_->SetupConnection(u"0", params_, false, 2000);
    try {
      testing::CreateDatabase(GetParam(), folder_.Join("hotel.db"));
      state_->SetConnected(true);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      // On Windows a missing ODBC driver skips the test instead of failing it.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot open the test database: " << e.what();
#endif
    }
    // Sends the isolation and lock timeout statements, and the table is created. The recorded
    // statements are then cleared, so that each test sees only what it sends itself.
    state_->SetExplicitDefaults();
    state_->Execute(u"CREATE TABLE Guests (Id INTEGER, Name VARCHAR(30))");
    recorder_->statements.clear();
  }

  int Guests() {
    // Through a second connection: what another session sees.
    std::unique_ptr<db::Connection> other = db::CreateConnection(GetParam().driver);
    db::ConnectionParams params;
    // Copies the state's parameters name by name into the driver's own parameter type.
    for (std::size_t i = 0; i < params_.Count(); ++i) params.Set(params_.Name(i), params_.ValueFromIndex(i));
    other->Open(params);
    const db::StatementResult r = other->Execute(u"SELECT COUNT(*) FROM Guests");
    // at() throws if the count query returns no row.
    return static_cast<int>(r.rows.rows.at(0).at(0).AsInteger());
  }

  TempFolder folder_;
  TNameValueList params_;
  FaultConnection* recorder_ = nullptr;
  std::unique_ptr<TPSQLConnection> state_;
};

TEST_P(AdapterTest, EveryNewConnectionReadsUncommittedAndWaitsTwoSecondsForALock) {
  // A fresh state, to see everything it sends from the first connect on.
  auto connection = std::make_unique<FaultConnection>(db::CreateConnection(GetParam().driver));
  FaultConnection& recorder = *connection;
  TPSQLConnection state(std::move(connection));
  state.SetupConnection(u"1", params_, false, 5000);
  state.SetConnected(true);
  state.SetExplicitDefaults();
  // The state was set up with 5000 ms, yet the defaults send a lock timeout of 2000.
  EXPECT_EQ(
      recorder.statements,
      (std::vector<String>{u"/*TPSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
                           u"/*TPSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000"}));
  // A count of 0 means connected and outside any transaction.
  EXPECT_EQ(state.TransactionCount(), 0);
  EXPECT_TRUE(state.IsAlive());
}

TEST_P(AdapterTest, TheSpidIsReadOnceUntilTheConnectionIsClosed) {
  // The first call runs SELECT @@spid; the second answers from the cache without a statement.
  const int spid = state_->SPID();
  EXPECT_GT(spid, 0);
  EXPECT_EQ(state_->SPID(), spid);
  EXPECT_EQ(recorder_->statements, (std::vector<String>{u"/*TSQLQuery.SetSPID*/SELECT @@spid"}));

  // A close and a new open clear the cached id, so the next call reads it again: two queries in
  // all.
  state_->SetConnected(false);
  state_->SetConnected(true);
  state_->SPID();
  EXPECT_EQ(recorder_->CountContaining(u"SELECT @@spid"), 2);
}

TEST_P(AdapterTest, ATransactionIsCommittedOrRolledBack) {
  state_->BeginTrans();
  EXPECT_TRUE(state_->InTransaction());
  EXPECT_EQ(state_->TransactionCount(), 1);
  EXPECT_EQ(state_->Execute(u"INSERT INTO Guests VALUES (1, 'Berg')"), 1);
  // A second begin keeps the first transaction.
  state_->BeginTrans();
  EXPECT_EQ(recorder_->begins, 1);
  state_->Commit();
  EXPECT_FALSE(state_->InTransaction());
  EXPECT_EQ(state_->TransactionCount(), 0);
  EXPECT_EQ(Guests(), 1);

  state_->BeginTrans();
  state_->Execute(u"INSERT INTO Guests VALUES (2, 'Lund')");
  state_->RollBack();
  EXPECT_FALSE(state_->InTransaction());
  EXPECT_EQ(Guests(), 1);
}

// Each nested begin sets a savepoint named after its depth, and only while @@trancount is at least
// 1. A nested roll-back rolls back to the innermost savepoint and drops it from the list. A nested
// commit only drops it.
TEST_P(AdapterTest, NestedTransactionsSetSavepointsAndRollBackToTheInnermost) {
  state_->BeginTrans();
  TNestedTransaction& nested = state_->NestedTran();
  EXPECT_EQ(&nested, &state_->NestedTran());
  nested.BeginTran();
  state_->Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  nested.BeginTran();
  state_->Execute(u"INSERT INTO Guests VALUES (2, 'Lund')");
  nested.BeginTran();
  state_->Execute(u"INSERT INTO Guests VALUES (3, 'Ek')");
  EXPECT_EQ(nested.Names(), (std::vector<String>{u"Level0", u"Level1", u"Level2"}));
  // The outer begin goes to the driver and not through Execute, so the first recorded statement is
  // the Level0 savepoint.
  EXPECT_EQ(recorder_->statements.at(0),
            u"/*TPDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");

  recorder_->statements.clear();
  nested.Rollback();
  EXPECT_EQ(nested.Names(), (std::vector<String>{u"Level0", u"Level1"}));
  EXPECT_EQ(recorder_->statements,
            (std::vector<String>{u"/* TPDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
                                 u"SELECT @Version = @@version\r"
                                 u"SELECT @IX =CHARINDEX('2000', @Version)\r"
                                 u"IF @IX = 0\r"
                                 u"BEGIN\r"
                                 u"  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction Level2\r"
                                 u"END\r"
                                 u"  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level2"}));
  // A savepoint's commit sends nothing and only forgets it.
  recorder_->statements.clear();
  nested.Commit();
  EXPECT_TRUE(recorder_->statements.empty());
  EXPECT_EQ(nested.Names(), (std::vector<String>{u"Level0"}));
  state_->Commit();
  // The rolled-back row is gone, the others stay.
  EXPECT_EQ(Guests(), 2);
}

TEST_P(AdapterTest, ASavepointNeedsATransaction) {
  try {
    // Throws before any statement is sent.
    state_->NestedTran().BeginTran();
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(MessageOf(e),
              u"TPDbxNestedTransaction.BeginTran: Begin Nested Transaction require State.InTransaction = true.");
  }
  EXPECT_TRUE(recorder_->statements.empty());
}

TEST_P(AdapterTest, AReadOnlyStateCommitsNothing) {
  auto connection = std::make_unique<FaultConnection>(db::CreateConnection(GetParam().driver));
  FaultConnection& recorder = *connection;
  TPSQLConnection state(std::move(connection));
  // Set up read-only: the commit neither reaches the driver nor ends the transaction.
  state.SetupConnection(u"1", params_, true, 2000);
  EXPECT_FALSE(state.Writeable());
  state.SetConnected(true);
  state.BeginTrans();
  state.Execute(u"INSERT INTO Guests VALUES (9, 'Sjo')");
  state.Commit();
  EXPECT_EQ(recorder.commits, 0);
  EXPECT_TRUE(state.InTransaction());
  // Nothing reached the database; closing rolls the transaction back.
  state.SetConnected(false);
  EXPECT_EQ(Guests(), 0);
}

TEST_P(AdapterTest, AClosedConnectionIsNotAliveWithoutARoundTrip) {
  state_->SetConnected(false);
  // A closed state reports -1 and is not alive, both worked out without a statement.
  EXPECT_EQ(state_->TransactionCount(), -1);
  EXPECT_FALSE(state_->IsAlive());
  EXPECT_TRUE(recorder_->statements.empty());
}

TEST_P(AdapterTest, TheServerTimeAndTheRowsAffectedComeFromTheServer) {
  const tools::TDateTime now = state_->GetServerDateTime();
  EXPECT_GT(now, 40000.0);  // after 2009
  EXPECT_EQ(recorder_->statements.back(), u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()");
  state_->Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  state_->Execute(u"INSERT INTO Guests VALUES (2, 'Lund')");
  // Execute returns the rows affected: the update touches both inserted rows.
  EXPECT_EQ(state_->Execute(u"UPDATE Guests SET Name = 'X'"), 2);
}

TEST_P(AdapterTest, DestroyingAStateDoesNotCommitItsTransaction) {
  state_->BeginTrans();
  state_->Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  // Destroying the state leaves the insert uncommitted, so the other session counts none.
  state_.reset();
  EXPECT_EQ(Guests(), 0);
}

TEST_P(AdapterTest, TheLockTimeOutPropertySendsItsStatement) {
  // The setter sends the statement at once and keeps the value.
  state_->SetLockTimeOut(150);
  EXPECT_EQ(state_->LockTimeOut(), 150);
  EXPECT_EQ(recorder_->statements, (std::vector<String>{u"/*TPSQLConnection.SetLockTimeOut*/SET LOCK_TIMEOUT 150"}));
}

#if defined(RT_TEST_WITH_ODBC)
// Another program's connection that holds the whole database file, so that a
// connect cannot even read it: statements as written, straight to SQLite.
std::unique_ptr<db::Connection> HoldDatabaseFile(const std::string& file) {
  db::ConnectionParams params;
  params.Set(u"OdbcDriver", u"SQLite3");
  params.Set(u"HostName", u"localhost");
  params.Set(u"Database", testing::DriverSidePath(file));
  std::unique_ptr<db::Connection> holder = db::CreateConnection(u"odbc");
  holder->Open(params);
  // In SQLite's exclusive locking mode the write that follows takes the file lock and keeps it
  // until this connection is closed.
  holder->Execute(u"PRAGMA locking_mode = EXCLUSIVE");
  holder->Execute(u"INSERT INTO Guests VALUES (1, 'holds the file')");
  return holder;
}

// Connecting while another connection holds the file fails with native code 1222 and the lock
// timeout message. Waiting between 1.5 s and 8 s shows the session's 2000 ms applied. After the
// holder is closed the connect succeeds, and the holder's committed row is there to delete.
TEST_P(AdapterTest, ADatabaseLockedBeforeTheConnectFailsInTheSessionsLockTimeOut) {
  state_->SetConnected(false);
  std::unique_ptr<db::Connection> holder = HoldDatabaseFile(folder_.Join("hotel.db"));
  TPSQLConnection state;
  state.SetupConnection(u"1", params_, false, 2000);
  const auto start = std::chrono::steady_clock::now();
  try {
    state.SetConnected(true);
    ADD_FAILURE() << "connected to a locked database";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.NativeCode(), 1222);
    EXPECT_NE(std::string(e.what()).find(db::kLockTimeoutMessage), std::string::npos) << e.what();
  }
  // The session's 2 s, not the driver's own set-up wait.
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), 1500);
  EXPECT_LT(waited.count(), 8000);
  EXPECT_FALSE(state.Connected());

  holder.reset();
  state.SetConnected(true);
  EXPECT_EQ(state.Execute(u"DELETE FROM Guests"), 1);
}
#endif

// One instance per configured backend, named after it; the allow macro lets a build with no
// backends pass.
INSTANTIATE_TEST_SUITE_P(Drivers, AdapterTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AdapterTest);

// --- The driver comes from the parameters ---

#if defined(RT_DB_WITH_SQLITE)
TEST(AdapterDriverTest, TheDriverParameterChoosesTheConnection) {
  TempFolder folder;
  testing::CreateDatabase({"Embedded", u"sqlite"}, folder.Join("hotel.db"));
  TPSQLConnection state;
  state.SetupConnection(u"0", testing::BackendParams({"Embedded", u"sqlite"}, folder.Join("hotel.db")), false, 2000);
  state.SetConnected(true);
  EXPECT_EQ(state.SQLConnection().DriverName(), u"sqlite");
  EXPECT_EQ(state.TransactionCount(), 0);
}
#endif

#if defined(RT_TEST_WITH_ODBC)
TEST(AdapterDriverTest, WithoutADriverParameterTheStateUsesOdbc) {
  TPSQLConnection state;
  TNameValueList params;
  params.SetValue(u"HostName", u"srv");
  state.SetupConnection(u"0", params, false, 2000);
  EXPECT_EQ(state.SQLConnection().DriverName(), u"odbc");
}
#endif

// --- Set-up and parameters ---

TEST(AdapterSetupTest, SetupStripsBracketsAndAsksForDirtyReads) {
  TPSQLConnection state(std::make_unique<FaultConnection>());
  TNameValueList params;
  params.Add(u"HostName=[SRV\\HOTEL]");
  params.Add(u"Database=[Morvane]");
  params.Add(u"User_Name=night");
  params.Add(u"Password=pw;with]semicolon");
  state.SetupConnection(u"7", params, false, 2000);
  EXPECT_TRUE(state.Writeable());
  EXPECT_EQ(state.ConnectionName(), u"7");
  EXPECT_EQ(state.Params().Lines(),
            (std::vector<String>{u"DevartSQLServer TransIsolation=dirtyread", u"HostName=SRV\\HOTEL",
                                 u"Database=Morvane", u"User_Name=night", u"Password=pw;withsemicolon"}));
}

// Passwords become known secrets only when the connection opens, and in their bracket-free form.
// Before that the message is unchanged; afterwards both values, under Password and under
// Login_Pwd, are masked.
TEST(AdapterSetupTest, ThePasswordsAConnectionOpensWithAreMaskedFromThenOn) {
  TPSQLConnection state(std::make_unique<FaultConnection>());
  TNameValueList params;
  params.Add(u"HostName=srv");
  params.Add(u"Password=[Open]ed;Secret");
  params.Add(u"Login_Pwd=Second}Secret");
  state.SetupConnection(u"0", params, false, 2000);
  // The brackets are gone from what the driver gets, and so from what it can echo.
  const String message = u"echo Opened;Secret and Second}Secret";
  EXPECT_EQ(platform::MaskKnownSecrets(message), message);
  state.SetConnected(true);
  EXPECT_EQ(platform::MaskKnownSecrets(message), u"echo ***** and *****");
}

// Lines are joined by ';'. A line that holds a ';' is wrapped in double quotes, with its own
// quotes doubled. Parsing reverses that, and a quoted line stays whole even with blanks in it.
TEST(AdapterSetupTest, TheConnectStringQuotesWhatHoldsTheSeparatorAndReadsBack) {
  TPSQLConnection state(std::make_unique<FaultConnection>());
  TNameValueList params;
  params.Add(u"HostName=srv");
  params.Add(u"Password=a;b\"c");
  state.SetParams(params);
  EXPECT_EQ(state.ConnectString(), u"HostName=srv;\"Password=a;b\"\"c\"");

  TPSQLConnection other(std::make_unique<FaultConnection>());
  other.SetConnectString(state.ConnectString());
  EXPECT_EQ(other.Params(), params);
  other.SetConnectString(u"A=1;\"DevartSQLServer TransIsolation=dirtyread\";B=2");
  EXPECT_EQ(other.Params().Lines(), (std::vector<String>{u"A=1", u"DevartSQLServer TransIsolation=dirtyread", u"B=2"}));
}

// Cancel always throws.
TEST(AdapterSetupTest, CancelIsNotSupported) {
  TPSQLConnection state(std::make_unique<FaultConnection>());
  try {
    state.Cancel();
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(MessageOf(e),
              u"TPSQLConnection.Cancel: Unsupported method. DBX does not support asynchronuos communication.");
  }
}

// --- Broken connections, through a failing connection ---

class AdapterFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reconnects are announced through the broadcaster, so its unit must be ready before the state
    // connects.
    TMorvaneBroadcasterUnitController::Initialization();
    // No inner connection: the fake answers the session statements itself.
    auto connection = std::make_unique<FaultConnection>();
    faults_ = connection.get();
    state_ = std::make_unique<TPSQLConnection>(std::move(connection));
    TNameValueList params;
    params.Add(u"HostName=srv");
    params.Add(u"Database=Hotel");
    params.Add(u"Password=s3cret-pw");
    state_->SetupConnection(u"0", params, false, 2000);
    state_->SetConnected(true);
  }
  void TearDown() override {
    // The observer is detached before the broadcaster's unit is finalized.
    observer_.reset();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  // The reconnect check: allows or refuses every reconnect, and counts them.
  void ReconnectCheck(bool allow) {
    // Reacts only to the reconnect announcement, whose data is the state. Setting the flag is what
    // decides whether the reconnect goes on, and each announcement is counted.
    observer_ = Broadcaster()->CreateAttached([this, allow](TakObserver&, int msg, void* data) {
      if (msg != msgStateReconnected) return;
      ++announced_;
      static_cast<TDbState*>(data)->SetReconnectAllowed(allow);
      EXPECT_EQ(static_cast<TDbState*>(data), state_.get());
    });
  }

  FaultConnection* faults_ = nullptr;
  std::unique_ptr<TPSQLConnection> state_;
  std::unique_ptr<TakObserver> observer_;
  int announced_ = 0;
};

TEST_F(AdapterFaultTest, ACommitThatFailsOnALiveConnectionRaisesTheServersError) {
  state_->BeginTrans();
  // Fails once, with native code 547, and leaves the link up.
  faults_->commitFault = FaultConnection::Fault{"Constraint violated", 547, 1, false};
  EXPECT_THROW(
      {
        try {
          state_->Commit();
        } catch (const db::DbError& e) {
          EXPECT_STREQ(e.what(), "Constraint violated");
          throw;
        }
      },
      db::DbError);
  // An error on a live link comes through as the server's DbError, with no reconnect.
  EXPECT_EQ(faults_->opens, 1);  // no reconnect
}

TEST_F(AdapterFaultTest, ACommitThatFailsOnADeadConnectionReconnectsAndReportsABrokenConnection) {
  ReconnectCheck(true);
  state_->BeginTrans();
  const int spid = state_->SPID();
  // Fails once and loses the link.
  faults_->commitFault = FaultConnection::Fault{"Link lost", 0, 1, true};
  try {
    state_->Commit();
    FAIL() << "no error";
  } catch (const EBrokenConnectionException& e) {
    // The broken link is reported as a broken connection, with the driver's message appended.
    // Before it is raised the state reconnects (a second open, one announcement) and ends up
    // connected and outside any transaction.
    EXPECT_EQ(MessageOf(e), u"TPSQLConnection.StateTransactionEnd: Broken connection (Commit failed)Link lost");
  }
  EXPECT_EQ(faults_->opens, 2);
  EXPECT_EQ(announced_, 1);
  EXPECT_TRUE(state_->Connected());
  EXPECT_FALSE(state_->InTransaction());
  // The reconnect forgot the process id.
  faults_->spid = spid + 1;
  EXPECT_EQ(state_->SPID(), spid + 1);
}

TEST_F(AdapterFaultTest, ARollBackThatFailsIsABrokenConnectionOnlyWhenTheConnectionIsDead) {
  state_->BeginTrans();
  faults_->rollbackFault = FaultConnection::Fault{"Rollback refused", 0, 1, false};
  // A roll-back refused on a live link raises the plain DbError.
  EXPECT_THROW(state_->RollBack(), db::DbError);

  faults_->Break();
  // On a lost link the roll-back fails with the network error and is reported as a broken
  // connection, with the same "(Commit failed)" wording and no driver message appended.
  try {
    state_->RollBack();
    FAIL() << "no error";
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(MessageOf(e), u"TPSQLConnection.StateTransactionEnd: Broken connection (Commit failed)");
  }
  EXPECT_EQ(faults_->opens, 1);  // a roll-back does not reconnect
}

// When the check refuses, the announcement is still made, and the state is left closed, with a
// count of -1.
TEST_F(AdapterFaultTest, AReconnectRefusedByTheCheckLeavesTheConnectionClosed) {
  ReconnectCheck(false);
  try {
    state_->Reconnect();
    FAIL() << "no error";
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(MessageOf(e),
              u"TPSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
  }
  EXPECT_EQ(announced_, 1);
  EXPECT_FALSE(state_->Connected());
  EXPECT_EQ(state_->TransactionCount(), -1);
}

TEST_F(AdapterFaultTest, AReconnectWithoutAnyCheckIsRefused) {
  // Nobody allows it: the flag stays false.
  EXPECT_THROW(state_->Reconnect(), EBrokenConnectionException);
  EXPECT_FALSE(state_->Connected());
}

TEST_F(AdapterFaultTest, AReconnectWhoseOpenFailsRaisesTheOpenError) {
  ReconnectCheck(true);
  faults_->openFault = FaultConnection::Fault{"Login failed for user 'night'.", 18456, 1, false};
  // The open's own DbError comes through, and no announcement is made because the open never
  // succeeded.
  EXPECT_THROW(state_->Reconnect(), db::DbError);
  EXPECT_EQ(announced_, 0);
}

TEST_F(AdapterFaultTest, ABeginThatFailsOnADeadConnectionReconnectsAndBeginsAgain) {
  ReconnectCheck(true);
  // The first begin meets the network error; the state reconnects and begins again, so both
  // counters reach 2.
  faults_->Break();
  state_->BeginTrans();
  EXPECT_EQ(faults_->opens, 2);
  EXPECT_EQ(faults_->begins, 2);
  EXPECT_TRUE(state_->InTransaction());
}

TEST_F(AdapterFaultTest, ABeginThatFailsOnALiveConnectionIsNotReported) {
  // A begin refused on a live link is swallowed: no error, no transaction, no reconnect.
  faults_->beginFault = FaultConnection::Fault{"Too many transactions", 0, 1, false};
  EXPECT_NO_THROW(state_->BeginTrans());
  EXPECT_FALSE(state_->InTransaction());
  EXPECT_EQ(faults_->opens, 1);
}

TEST_F(AdapterFaultTest, AFailedCountMeansNotAlive) {
  // The timeout fires only once and does not break the link: the first count is -1, and the next
  // reaches the fake's own @@trancount answer of 0.
  faults_->executeFaults.push_back({u"@@trancount", FaultConnection::Fault{"timeout", 0, 1, false}});
  EXPECT_EQ(state_->TransactionCount(), -1);
  EXPECT_FALSE(faults_->Broken());
  EXPECT_EQ(state_->TransactionCount(), 0);
  EXPECT_EQ(faults_->statements.back(), u"/*TBaseQuery.TransactionCount*/SELECT @@trancount");
}

TEST_F(AdapterFaultTest, AConnectionThatReportsItselfClosedIsNotAlive) {
  // A connection that says it is closed is not alive, and the check sends no statement.
  faults_->reportClosed = true;
  EXPECT_FALSE(state_->IsAlive());
  EXPECT_TRUE(faults_->statements.empty());
}

// Under a debugger a commit on a read-only state is an error, not a silent no-op.
class DebuggedEnv : public platform::testing::FakeEnv {
 public:
  bool DebuggerAttached() override { return true; }
};

// With a debugger attached, a commit on a read-only state throws, and the driver's commit is never
// called.
TEST(AdapterReadOnlyTest, UnderADebuggerAReadOnlyCommitFails) {
  DebuggedEnv env;
  platform::ScopedEnv scoped(env);
  auto connection = std::make_unique<FaultConnection>();
  FaultConnection& faults = *connection;
  TPSQLConnection state(std::move(connection));
  state.SetupConnection(u"0", TNameValueList(), true, 2000);
  state.SetConnected(true);
  state.BeginTrans();
  try {
    state.Commit();
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(MessageOf(e), u"TPSQLConnection.Commit: You are not allowed to write to a ReadOnly connection!");
  }
  EXPECT_EQ(faults.commits, 0);
}

}  // namespace
}  // namespace rt::framework
