/*
 * Tests TDbState through FakeState, whose public fields (connected, countFails, executed,
 * reconnects, transactions) let each test set liveness and see what the state executed or did.
 * They cover how being alive combines the connection with the fail flag, how names and service
 * parameters come from an attached pool item or description, how writing the lock timeout both
 * stores it and sends a statement, and how a reconnect is broadcast so observers can allow it. The
 * test that finalizes the broadcaster initializes it again before it returns, so tests after it
 * still find one.
 */
#include "framework/sessions/db_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "framework/sessions/db_user.h"
#include "framework/sessions/poolable.h"
#include "framework/util/broadcaster.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/sessions/session_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using testing::FakeState;

// Being alive needs connected set and countFails unset; the three checks cover neither, connected
// only, and connected with countFails.
TEST(DbStateTest, AStateThatIsNotConnectedIsNotAlive) {
  FakeState state;
  EXPECT_FALSE(state.IsAlive());
  state.connected = true;
  EXPECT_TRUE(state.IsAlive());
  state.countFails = true;
  EXPECT_FALSE(state.IsAlive());
}

// With nothing attached every lookup falls back to empty, false or zero, and GetServiceParam
// returns empty even though a fallback is passed, unlike the attached case below.
TEST(DbStateTest, WithoutPoolItemOrDescriptionTheNamesAreEmpty) {
  FakeState state;
  EXPECT_EQ(state.PoolStateItem(), nullptr);
  EXPECT_EQ(state.DbUser(), nullptr);
  EXPECT_EQ(state.Title(), u"");
  EXPECT_EQ(state.GetDatabaseName(), u"");
  EXPECT_EQ(state.GetServerName(), u"");
  EXPECT_EQ(state.GetServiceParam(u"Database", u"ServerName", u"fallback"), u"");
  EXPECT_FALSE(state.Writeable());
  EXPECT_FALSE(state.ReconnectAllowed());
  EXPECT_EQ(state.LockTimeOut(), 0);
}

// The pool item made from a singleton factory named NightAuditConnection gives that instance name
// as the title.
TEST(DbStateTest, TheTitleIsThePoolItemsInstanceName) {
  TPoolableCollection collection;
  TPoolableItem& item =
      collection.CreateItem<TPoolableItem>(TPoolMetaFactory::Singleton(u"NightAuditConnection", false));
  FakeState state;
  state.SetPoolStateItem(&item);
  EXPECT_EQ(state.Title(), u"NightAuditConnection");
}

// Sync adds a description built from the list and makes it current; the state reads server and
// database from it with the brackets stripped, so [Hotel] gives Hotel.
TEST(DbStateTest, NamesComeFromTheDescriptionWithoutBrackets) {
  TDbUserCollection users;
  TNameValueList params;
  params.Add(u"HostName=[SRV\\INST]");
  params.Add(u"Database=[Hotel]");
  users.Sync(params);
  FakeState state;
  state.SetDbUser(users.CurrentDbUser());
  EXPECT_EQ(state.GetServerName(), u"SRV\\INST");
  EXPECT_EQ(state.GetDatabaseName(), u"Hotel");
  // A description not read from a file has no other keys to offer.
  EXPECT_EQ(state.GetServiceParam(u"Online", u"ServerName", u"fallback"), u"fallback");
}

// Section and key lookups ignore letter case, so mail and HOST find Host in [Mail]; a key the
// section lacks yields the default passed in.
TEST(DbStateTest, ServiceParametersAreReadFromTheConnectionFile) {
  TempFolder tmp;
  WriteBytes(tmp.Join("UserId.Sys"), "[Database]\nServerName=SRV\nDatabaseName=Hotel\n[Mail]\nHost=smtp.hotel\n");
  TDbUserCollection users;
  TDbUserSys* user = TDbUserSys::Create(users, FromUtf8(tmp.Join("UserId.Sys")), TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  FakeState state;
  state.SetDbUser(user);
  EXPECT_EQ(state.GetServiceParam(u"mail", u"HOST", u"none"), u"smtp.hotel");
  EXPECT_EQ(state.GetServiceParam(u"Mail", u"Port", u"25"), u"25");
}

// The statement sent is prefixed with a comment naming the class and method, then SET LOCK_TIMEOUT
// with the stored value.
TEST(DbStateTest, WritingTheLockTimeOutStoresItAndSendsItToTheServer) {
  FakeState state;
  state.SetLockTimeOut(3000);
  EXPECT_EQ(state.LockTimeOut(), 3000);
  ASSERT_EQ(state.executed.size(), 1u);
  EXPECT_EQ(state.executed[0], u"/*TFakeState.SetLockTimeOut*/SET LOCK_TIMEOUT 3000");
}

// Writeable is the opposite of the third SetupConnection argument: false gives a writeable state,
// true a non-writeable one.
TEST(DbStateTest, SetWriteableStoresTheFlag) {
  FakeState state;
  state.SetupConnection(u"0", TNameValueList(), false, 2000);
  EXPECT_TRUE(state.Writeable());
  state.SetupConnection(u"1", TNameValueList(), true, 2000);
  EXPECT_FALSE(state.Writeable());
}

// The observer gets msgStateReconnected with the state as data and decides the outcome by setting
// ReconnectAllowed; resetting it before the checks detaches it from the broadcaster.
TEST(DbStateTest, AReconnectIsAnnouncedAndTheObserversDecideWhetherItStands) {
  TMorvaneBroadcasterUnitController::Initialization();
  std::vector<std::pair<int, void*>> seen;
  auto observer = Broadcaster()->CreateAttached([&](TakObserver&, int msg, void* data) {
    seen.emplace_back(msg, data);
    static_cast<TDbState*>(data)->SetReconnectAllowed(true);
  });
  FakeState state;
  state.Reconnect();
  observer.reset();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, msgStateReconnected);
  EXPECT_EQ(seen[0].second, static_cast<TDbState*>(&state));
  EXPECT_TRUE(state.ReconnectAllowed());
}

// With the broadcaster finalized Reconnect must not throw and no observer can allow it, so
// ReconnectAllowed stays false.
TEST(DbStateTest, AReconnectAfterTheBroadcasterIsGoneAnnouncesNothing) {
  TMorvaneBroadcasterUnitController::Finalization();
  FakeState state;
  EXPECT_NO_THROW(state.Reconnect());
  EXPECT_FALSE(state.ReconnectAllowed());
  TMorvaneBroadcasterUnitController::Initialization();
}

// A state that is not connected is reconnected once before the transaction begins; a connected one
// starts it directly, counting one transaction and no reconnect.
TEST(DbStateTest, StartTransactionReconnectsADeadStateFirst) {
  FakeState state;
  state.StartTransaction(u"ignored");
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_TRUE(state.InTransaction());

  FakeState alive;
  alive.connected = true;
  alive.StartTransaction(u"ignored");
  EXPECT_EQ(alive.reconnects, 0);
  EXPECT_EQ(alive.transactions, 1);
}

// Calls through IDbConnection change the same object: the connect string fills Params, and
// BeginTrans then RollBack takes the count to one and back out of the transaction.
TEST(DbStateTest, TheInterfaceReachesTheSameState) {
  FakeState state;
  IDbConnection& connection = state;
  connection.SetConnected(true);
  connection.SetConnectString(u"HostName=SRV;Database=Hotel");
  EXPECT_TRUE(state.Connected());
  EXPECT_EQ(state.Params().Value(u"Database"), u"Hotel");
  connection.BeginTrans();
  EXPECT_EQ(connection.TransactionCount(), 1);
  connection.RollBack();
  EXPECT_FALSE(connection.InTransaction());
}

}  // namespace
}  // namespace rt::framework
