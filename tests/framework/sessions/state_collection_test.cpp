/*
 * Tests the pool of database session states that TXState::Get hands out and TXState::Drop takes
 * back. PoolFixture starts the pool and broadcaster units under a fake environment whose clock
 * only moves when a test advances it. It also records each state announced as connected and each
 * collection announced as closing. The parameterized suite runs against a real database through
 * each backend, with a Guests table made in setup. The fault suite swaps in a state factory over
 * FaultConnection, so failed logins, broken connections and scripted answers need no server. Both
 * suites stop the pool in teardown, which removes every state.
 */
#include "framework/sessions/state_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "framework/sessions/psql_connection.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/sessions/adapter_test_support.h"
#include "tests/framework/sessions/fault_connection.h"

namespace rt::framework {
namespace {

using db::testing::FaultConnection;
using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using testing::Backend;

// A substring test, used where an error message carries detail that the test does not pin down
// whole.
bool Contains(const String& text, StringView part) { return text.find(part) != String::npos; }

// A pool and a broadcaster of the test's own, a clock that stands still, and
// a record of the announcements.
class PoolFixture {
 protected:
  // The clock is set and the environment installed before the units start, so every time the pool
  // records comes from env_ and moves only with env_.Advance.
  void StartPool() {
    env_.now = platform::LocalTime{2014, 11, 30, 10, 0, 0, 0};
    scopedEnv_.emplace(env_);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    // The observer hears every broadcast but keeps only the two messages these tests check,
    // casting the data pointer to the type that goes with each message.
    observer_ = Broadcaster()->CreateAttached([this](TakObserver&, int msg, void* data) {
      if (msg == msgStateConnected) connected_.push_back(static_cast<TDbState*>(data));
      if (msg == msgStatesClosing) closing_.push_back(static_cast<TStateCollection*>(data));
    });
  }
  // The pool is finalized while the broadcaster still runs, so its closing announcement can still
  // be heard. The observer is detached before the broadcaster goes, and the environment is removed
  // last.
  void StopPool() {
    TPoolableUnitController::Finalization();
    observer_.reset();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
  }

  // Dereferences the global collection, which is null once the pool is finalized, so this is only
  // valid between StartPool and StopPool.
  TStateCollection& States() { return *StateCollection(); }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  std::unique_ptr<TakObserver> observer_;
  std::vector<TDbState*> connected_;
  std::vector<TStateCollection*> closing_;
};

// --- On a real database, through each driver ---

class StateCollectionTest : public ::testing::TestWithParam<Backend>, protected PoolFixture {
 protected:
  // The collection is set up from a connection file written for the current backend. A probe state
  // then creates Guests, the table that the drop tests count.
  void SetUp() override {
    StartPool();
    const std::string file = folder_.Join("UserId.Sys");
    WriteBytes(file, testing::ConnectionFileText(GetParam(), folder_.Join("hotel.db")));
    States().Init(TPoolType::ptNormal, FromUtf8(file), u"");
    try {
      testing::CreateDatabase(GetParam(), folder_.Join("hotel.db"));
      TXState& probe = TXState::Get(u"Setup");
      probe.Execute(u"CREATE TABLE Guests (Id INTEGER, Name VARCHAR(30))");
      TXState::Drop(&probe, false);
      // Each test starts with an empty collection.
      States().Delete(0);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot open the test database: " << e.what();
#endif
    }
    // Drops any announcement made during setup, so a test's connected_ holds only the states it
    // got itself.
    connected_.clear();
  }
  void TearDown() override { StopPool(); }

  // Counts rows over a connection opened outside the pool with the backend's own parameters, so
  // the count does not use any pooled state or its transaction.
  int Guests() {
    std::unique_ptr<db::Connection> other = db::CreateConnection(GetParam().driver);
    db::ConnectionParams params;
    const TNameValueList list = testing::BackendParams(GetParam(), folder_.Join("hotel.db"));
    for (std::size_t i = 0; i < list.Count(); ++i) params.Set(list.Name(i), list.ValueFromIndex(i));
    other->Open(params);
    return static_cast<int>(other->Execute(u"SELECT COUNT(*) FROM Guests").rows.rows.at(0).at(0).AsInteger());
  }

  TempFolder folder_;
};

// A drop, even a committing one, does not release the default state: it stays in use and the next
// call returns the same object.
TEST_P(StateCollectionTest, TheDefaultStateIsOneSharedReadOnlyStateThatIsNeverDropped) {
  TXState& first = TXState::GetDefaultState();
  TXState& second = TXState::GetDefaultState();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.Title(), u"ReadOnlyState");
  EXPECT_FALSE(first.Writeable());
  EXPECT_TRUE(first.IsAlive());
  EXPECT_TRUE(connected_.empty());  // the default state is not announced

  TXState::Drop(&first, true);
  EXPECT_TRUE(first.PoolStateItem()->PoolMeta().InUse());
  EXPECT_EQ(&TXState::GetDefaultState(), &first);
}

// A state that is held is never shared, so the second "Invoice" is a new state. Once the first is
// dropped, a get under another name reuses it, retitles it and keeps "Invoice" as its old name.
TEST_P(StateCollectionTest, RangeStatesAreHeldByOneCallerAndRenamedWhenReused) {
  TXState& first = TXState::Get(u"Invoice");
  TXState& second = TXState::Get(u"Invoice");
  EXPECT_NE(&first, &second);
  EXPECT_TRUE(first.Writeable());

  TXState::Drop(&first, true);
  TXState& third = TXState::Get(u"Bookkeeping");
  EXPECT_EQ(&third, &first);
  EXPECT_EQ(third.Title(), u"Bookkeeping");
  EXPECT_EQ(third.PoolStateItem()->PoolMeta().InstanceNameOld(), u"Invoice");
  // Two new states were announced, the reused one not again.
  EXPECT_EQ(connected_, (std::vector<TDbState*>{&first, &second}));
}

TEST_P(StateCollectionTest, AReservedStateHasOneHolderAtATime) {
  // The third argument opens a transaction on the state, as the next check shows; the fourth asks
  // for a reserved state.
  TXState& night = TXState::Get(u"NightAuditConnection", nullptr, true, true);
  EXPECT_TRUE(night.InTransaction());
  try {
    // A second holder is refused with an ERangeError. Its message carries the connection
    // description with the password masked.
    TXState::Get(u"NightAuditConnection", nullptr, true, true);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_TRUE(Contains(e.Message(), u"TPoolableCollection.Get: TPoolMetaSingleton.IndexOf Reserved item in use"))
        << ToUtf8(e.Message());
    EXPECT_TRUE(Contains(e.Message(), u"Password=*****"));
    EXPECT_FALSE(Contains(e.Message(), u"s3cret-pw"));
  }
  // The first holder's transaction is untouched.
  EXPECT_TRUE(night.InTransaction());
  TXState::Drop(&night, true);
  // After the drop the same object comes back for that name, this time without a transaction.
  EXPECT_EQ(&TXState::Get(u"NightAuditConnection", nullptr, false, true), &night);
}

TEST_P(StateCollectionTest, AReservedNameAndARangeNameThatAreEqualCannotCoexist) {
  // While "Export" is held as a reserved state, a range get of the same name is refused before any
  // state is created, so the count does not change.
  TXState::Get(u"Export", nullptr, false, true);
  const int count = States().Count();
  try {
    TXState::Get(u"Export");
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(),
              u"TStateItem.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = 'TPoolMetaRange'");
  }
  EXPECT_EQ(States().Count(), count);
}

// The thirty states Worker0 to Worker29 fill the collection. The next get fails with a message
// that names the capacity and the item, and no state is added.
TEST_P(StateCollectionTest, TheThirtyFirstStateOverflowsTheCollection) {
  for (int i = 0; i < 30; ++i) TXState::Get(u"Worker" + FromAscii(std::to_string(i)));
  EXPECT_EQ(States().Count(), 30);
  try {
    TXState::Get(u"Worker30");
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_TRUE(Contains(e.Message(), u"TStateCollection.Get: Capacity range overflow: Capacity = 30."))
        << ToUtf8(e.Message());
    EXPECT_TRUE(Contains(e.Message(), u"item 'Worker30'"));
  }
  EXPECT_EQ(States().Count(), 30);
}

// "Old" is freed at 10:00 and "Exact" at 10:01, then the clock moves to 10:31. Dropping "Busy"
// sweeps out only "Old": 30 minutes free is kept and 31 is freed. So the count falls by one even
// though "Busy" itself stays in the collection.
TEST_P(StateCollectionTest, RangeStatesFreeForMoreThanThirtyMinutesAreFreedAtTheNextReturn) {
  TXState& old = TXState::Get(u"Old");
  TXState& exact = TXState::Get(u"Exact");
  TXState& busy = TXState::Get(u"Busy");
  TXState::Drop(&old, true);
  env_.Advance(60 * 1000);
  TXState::Drop(&exact, true);
  env_.Advance(30 * 60 * 1000);  // "Old" free for 31 minutes, "Exact" for 30
  const int before = States().Count();
  TXState::Drop(&busy, true);
  EXPECT_EQ(States().Count(), before - 1);
  bool exactKept = false;
  for (int i = 0; i < States().Count(); ++i) {
    const String& name = States().Item(i).PoolMeta().InstanceName();
    EXPECT_NE(name, u"Old");
    if (name == u"Exact") exactKept = true;
  }
  EXPECT_TRUE(exactKept);
}

// A committing drop leaves the row behind and frees the state; getting the same reserved name
// returns that object again. The rolling-back drop then discards the second insert, so the count
// stays at 1.
TEST_P(StateCollectionTest, DropCommitsOrRollsBackAndHandsTheStateBack) {
  TXState& state = TXState::Get(u"Writer", nullptr, true, true);
  state.Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  TXState::Drop(&state, true);
  EXPECT_EQ(Guests(), 1);
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());

  TXState& again = TXState::Get(u"Writer", nullptr, true, true);
  EXPECT_EQ(&again, &state);
  again.Execute(u"INSERT INTO Guests VALUES (2, 'Lund')");
  TXState::Drop(&again, false);
  EXPECT_EQ(Guests(), 1);
  EXPECT_FALSE(again.InTransaction());
}

// Passing a held state returns that same state, and the name given is not used. With a transaction
// asked for, the open one is rolled back and a new one begun, so the insert is lost and the
// committing drop leaves 0 rows.
TEST_P(StateCollectionTest, AGetWithATransactionRollsBackOneLeftOpen) {
  TXState& state = TXState::Get(u"Writer", nullptr, true, true);
  state.Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  EXPECT_EQ(&TXState::Get(u"ignored", &state, true, false), &state);
  EXPECT_TRUE(state.InTransaction());
  TXState::Drop(&state, true);
  EXPECT_EQ(Guests(), 0);
}

// Without a transaction asked for, the open transaction carries on and the later commit keeps the
// row.
TEST_P(StateCollectionTest, AGetWithoutATransactionLeavesTheStatesTransactionAlone) {
  TXState& state = TXState::Get(u"Writer", nullptr, true, true);
  state.Execute(u"INSERT INTO Guests VALUES (1, 'Berg')");
  EXPECT_EQ(&TXState::Get(u"ignored", &state, false, false), &state);
  EXPECT_TRUE(state.InTransaction());
  TXState::Drop(&state, true);
  EXPECT_EQ(Guests(), 1);
}

// Return refuses a state with an open transaction. A drop whose third argument is true keeps the
// state, and only a plain drop frees it.
TEST_P(StateCollectionTest, AStateInATransactionCannotBeReturned) {
  TXState& state = TXState::Get(u"Writer", nullptr, true, true);
  try {
    States().Return(state);
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TStateCollection.Return: You cannot drop a state (Writer) which is in a transaction!");
  }
  // Kept by its holder: nothing is returned, the transaction goes on.
  TXState::Drop(&state, true, true);
  EXPECT_TRUE(state.PoolStateItem()->PoolMeta().InUse());
  TXState::Drop(&state, true);
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());
}

// Finalizing announces the closing collection with a pointer to it and then clears the global.
// After that, a request for the default state throws.
TEST_P(StateCollectionTest, ClosingThePoolAnnouncesTheEndOfTheStates) {
  TStateCollection* collection = &States();
  TPoolableUnitController::Finalization();
  EXPECT_EQ(closing_, (std::vector<TStateCollection*>{collection}));
  EXPECT_EQ(StateCollection(), nullptr);
  EXPECT_THROW(TXState::GetDefaultState(), EMorvaneException);
}

// One instance per backend, each test named after the backend.
INSTANTIATE_TEST_SUITE_P(Drivers, StateCollectionTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
// Keeps an empty backend list from being reported as an error.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StateCollectionTest);

// --- Over failing connections, without a database ---

class StateCollectionFaultTest : public ::testing::Test, protected PoolFixture {
 protected:
  void SetUp() override {
    StartPool();
    // Only the Dbx provider gets an adapter; any other yields nullptr. Each new state wraps a
    // fresh FaultConnection whose pointer is kept in creation order, so tests can break or script
    // the connection of a given state.
    States().SetStateFactory([this](TDbAccessProviderType provider) -> std::unique_ptr<TXState> {
      if (provider != TDbAccessProviderType::daptDbx) return nullptr;
      auto connection = std::make_unique<FaultConnection>();
      connections_.push_back(connection.get());
      return std::make_unique<TPSQLConnection>(std::move(connection));
    });
  }
  void TearDown() override { StopPool(); }

  // Owned by the adapters inside the pool; valid only while their states exist.
  std::vector<FaultConnection*> connections_;
};

TEST_F(StateCollectionFaultTest, StatesOnTheSystemDatabaseAreNotAnnounced) {
  // Each Init switches the description to a database named msdb in another casing. Every state
  // connects, but none of them is announced.
  for (const char16_t* database : {u"msdb", u"MSDB", u"MsDb"}) {
    TStateCollection& states = States();
    states.Init(TPoolType::ptNormal, u"", String(u"HostName=srv;Database=") + database + u";Password=pw");
    TXState& state = TXState::Get(String(u"Job") + database);
    EXPECT_TRUE(state.Connected());
  }
  EXPECT_TRUE(connected_.empty());
  // The same get against an ordinary database is announced.
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  TXState& state = TXState::Get(u"Job");
  EXPECT_EQ(connected_, (std::vector<TDbState*>{&state}));
}

// A new state takes its settings from the description: the brackets around the host name are
// stripped. DbAccessProvider stays in the item's metadata but is kept out of the state's own
// parameters. Setting up the connection runs two statements and opens it with dirty-read
// isolation.
TEST_F(StateCollectionFaultTest, ANewStateIsSetUpFromTheDescriptionAndGetsTheSessionDefaults) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=[srv];Database=Hotel;User_Name=night;Password=pw");
  TXState& state = TXState::Get(u"Job");
  auto& adapter = dynamic_cast<TPSQLConnection&>(state);
  EXPECT_EQ(adapter.ConnectionName(), u"0");
  EXPECT_EQ(state.DbUser(), States().DBUserList()->CurrentDbUser());
  EXPECT_EQ(state.PoolStateItem(), &States().Item(0));
  EXPECT_EQ(state.Params().Value(u"HostName"), u"srv");
  EXPECT_FALSE(state.Params().HasName(u"DbAccessProvider"));
  EXPECT_EQ(States().Item(0).PoolMeta().Params().Value(u"DbAccessProvider"), u"Dbx");
  ASSERT_EQ(connections_.size(), 1u);
  EXPECT_EQ(connections_[0]->statements.size(), 2u);
  EXPECT_EQ(connections_[0]->openedWith.at(0).Get(u"DevartSQLServer TransIsolation"), String(u"dirtyread"));
}

// With the connection broken, the commit never reaches it and the drop throws
// EBrokenConnectionException. The state is still freed.
TEST_F(StateCollectionFaultTest, ACommittingDropOnADeadConnectionReportsItAndStillReturnsTheState) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  TXState& state = TXState::Get(u"Night", nullptr, true, true);
  connections_.at(0)->Break();
  try {
    TXState::Drop(&state, true);
    FAIL() << "no error";
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(e.Message(), u"TXState.Drop: Broken connection (Commit failed)");
  }
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());
  EXPECT_EQ(connections_[0]->commits, 0);
}

// A rolling-back drop on a broken connection sends no rollback and raises nothing, and it still
// frees the state.
TEST_F(StateCollectionFaultTest, ARollingBackDropOnADeadConnectionSkipsTheRollBack) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  TXState& state = TXState::Get(u"Night", nullptr, true, true);
  connections_.at(0)->Break();
  EXPECT_NO_THROW(TXState::Drop(&state, false));
  EXPECT_EQ(connections_[0]->rollbacks, 0);
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());
}

// The script answers only the transaction-count query, with 0; a nullopt leaves every other
// statement to the connection. Return then accepts the state because the server reports no
// transaction, although the state still reports one.
TEST_F(StateCollectionFaultTest, AStateWhoseTransactionTheServerNoLongerCountsCanBeReturned) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  TXState& state = TXState::Get(u"Night", nullptr, true, true);
  connections_.at(0)->answer = [](StringView sql) -> std::optional<db::StatementResult> {
    if (sql.find(u"@@trancount") == StringView::npos) return std::nullopt;
    return FaultConnection::OneValue(u"", db::Value::Integer(0));
  };
  ASSERT_TRUE(state.InTransaction());
  EXPECT_NO_THROW(States().Return(state));
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());
}

// The factory gives no adapter for Ado, so the get fails by naming the provider and leaves the
// collection empty.
TEST_F(StateCollectionFaultTest, AProviderWithoutAnAdapterGivesNoState) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  try {
    States().Get(u"Job", false, TDbAccessProviderType::daptAdo);
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TStateItem.Create: No access adapter for the provider 'Ado'.");
  }
  EXPECT_EQ(States().Count(), 0);
}

// This factory replaces the one from SetUp and reads serverDown by reference, so a case can fail a
// login and then succeed by flipping the flag.
TEST_F(StateCollectionFaultTest, AStateThatFailsToConnectLeavesTheCollectionAsItWas) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  bool serverDown = true;
  States().SetStateFactory([&](TDbAccessProviderType) -> std::unique_ptr<TXState> {
    auto connection = std::make_unique<FaultConnection>();
    if (serverDown) connection->openFault = FaultConnection::Fault{"Login failed for user 'night'.", 18456, -1, false};
    connections_.push_back(connection.get());
    return std::make_unique<TPSQLConnection>(std::move(connection));
  });
  struct Case {
    const char16_t* name;
    bool reserved;
  };
  // One case is a reserved name and one a range name, so both kinds of get are checked for cleanup
  // after a failed connect.
  for (const Case c : {Case{u"NightAuditConnection", true}, Case{u"Job", false}}) {
    SCOPED_TRACE(ToUtf8(c.name));
    serverDown = true;
    EXPECT_THROW(TXState::Get(c.name, nullptr, true, c.reserved), db::DbError);
    EXPECT_EQ(States().Count(), 0) << "no unconnected state is left behind";
    // Once the server answers, the same get connects a state of that name.
    serverDown = false;
    TXState& state = TXState::Get(c.name, nullptr, true, c.reserved);
    EXPECT_TRUE(state.Connected());
    EXPECT_TRUE(state.InTransaction());
    EXPECT_EQ(state.Title(), c.name);
    EXPECT_EQ(States().Count(), 1);
    TXState::Drop(&state, false);
    // Removing the state leaves the collection empty for the next case.
    States().Delete(0);
  }
  EXPECT_EQ(connected_.size(), 2u) << "only the states that connected were announced";
}

// Reserve and Write build descriptions for another server and database, which adds a second
// database user. The state from Write, passed false, is a separate state and is not announced.
TEST_F(StateCollectionFaultTest, StatesForAnotherDatabaseSelectItsDescription) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  TXState& other = States().Get(TStateCollection::Reserve(u"Archive", u"srv2", u"Archive", u"night", u"pw2"),
                                TDbAccessProviderType::daptDbx, true);
  EXPECT_EQ(other.GetServerName(), u"srv2");
  EXPECT_EQ(other.GetDatabaseName(), u"Archive");
  EXPECT_EQ(States().DBUserList()->Count(), 2);
  EXPECT_EQ(connected_, (std::vector<TDbState*>{&other}));

  TXState& quiet = States().Get(TStateCollection::Write(u"Copy", u"srv2", u"Archive", u"night", u"pw2"),
                                TDbAccessProviderType::daptDbx, false);
  EXPECT_NE(&quiet, &other);
  EXPECT_EQ(connected_.size(), 1u);
}

// In single-user mode every name, and the default-state call, yield one state, titled after the
// database in the description.
TEST_F(StateCollectionFaultTest, SingleUserModeHandsOutTheDefaultStateForEveryName) {
  States().Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel;Password=pw");
  States().SetSingleUserMode(true);
  TXState& state = TXState::Get(u"Anything", nullptr, false, true);
  EXPECT_EQ(state.Title(), u"SingleUserMode_Hotel");
  EXPECT_EQ(&TXState::Get(u"Other"), &state);
  EXPECT_EQ(&TXState::GetDefaultState(), &state);
}

}  // namespace
}  // namespace rt::framework
