// Query objects on the pool's shared default state.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "db/error.h"
#include "framework/queries/ext_query.h"
#include "framework/queries/ext_stored_proc.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedState;

// A pool of the test's own whose states are scripted ones.
class DefaultStateTest : public ::testing::Test {
 protected:
  // The pool's factory is replaced so every state it makes is a scripted one, and states_ shows
  // how many were made and in what order.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    StateCollection()->SetStateFactory([this](TDbAccessProviderType) -> std::unique_ptr<TXState> {
      auto state = std::make_unique<ScriptedState>();
      states_.push_back(state.get());
      return state;
    });
    // Init does not make a state; the first query without a state does, as the first test checks.
    StateCollection()->Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel");
  }
  void TearDown() override {
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    // The environment is reset last, after both controllers have finalized.
    scopedEnv_.reset();
  }

  platform::testing::FakeEnv env_;
  // Optional, so the scoped environment is installed in SetUp and removed in TearDown rather than
  // living for the whole fixture.
  std::optional<platform::ScopedEnv> scopedEnv_;
  std::vector<ScriptedState*> states_;
};

TEST_F(DefaultStateTest, AQueryWithoutStateOrOwnerRunsOnTheSharedDefaultState) {
  EXPECT_TRUE(states_.empty());
  TBaseQuery query;
  // Constructing a query with neither owner nor state is what makes and connects the shared
  // default state.
  ASSERT_EQ(states_.size(), 1u) << "the first query connects the pool";
  EXPECT_EQ(query.State(), states_[0]);
  EXPECT_EQ(query.State()->Title(), u"ReadOnlyState");
  EXPECT_TRUE(states_[0]->Connected());
  query.SQL().Add(u"SELECT 1");
  query.Open();
  EXPECT_EQ(states_[0]->connection.executed.back(), u"SELECT 1");

  TExtQuery second;
  // A second query gets the same default state and no new state is made.
  EXPECT_EQ(second.State(), states_[0]);
  EXPECT_EQ(states_.size(), 1u);
}

TEST_F(DefaultStateTest, AGivenStateLeavesTheDefaultStateUntouched) {
  ScriptedState own;
  TExtQuery query(nullptr, &own);
  TExtStoredProc proc(nullptr, u"GetNextNumber", &own, false);
  EXPECT_TRUE(states_.empty());
  // The pool never made a state, not even the default one.
  EXPECT_EQ(StateCollection()->Count(), 0);
}

TEST_F(DefaultStateTest, ALockTimeOutTraceRunsTheCallWhileTheDefaultStateLooksForTheBlocker) {
  TXState& job = TXState::Get(u"Job");
  ScriptedState& jobState = dynamic_cast<ScriptedState&>(job);
  // The job's answer returns one row whose second column is 64, and that value appears in the
  // trace query's spid = 64 condition.
  jobState.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"", u""}, {{db::Value::Integer(0), db::Value::Integer(64)}});
  };
  TExtStoredProc proc(nullptr, u"GetNextNumber", &job, false);
  proc.SetTraceEnabled(true);
  TXState& defaultState = TXState::GetDefaultState();
  ScriptedState& defaultScripted = dynamic_cast<ScriptedState&>(defaultState);
  defaultScripted.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"spid", u"Terminal"}, {{db::Value::Integer(70), db::Value::Text(u"BACKOFFICE")}});
  };

  EXPECT_EQ(proc.TraceProcessInfo(proc, true), 1222);
  // The call ran (in the background) on its own state, the trace on the default state.
  EXPECT_EQ(jobState.connection.procedures, std::vector<String>{u"GetNextNumber"});
  ASSERT_EQ(defaultScripted.connection.executed.size(), 1u);
  EXPECT_NE(defaultScripted.connection.executed[0].find(u"where blocked <> 0 and spid = 64)"), String::npos);
  ASSERT_NE(proc.Trace(), nullptr);
  EXPECT_EQ(proc.Trace()->State(), &defaultState);
  EXPECT_EQ(proc.Trace()->FieldByName(u"Terminal").AsString(), u"BACKOFFICE");
  EXPECT_EQ(proc.Trace()->Thread(), nullptr) << "the call was waited for";

  // While the trace query is open no second trace starts.
  EXPECT_EQ(proc.TraceProcessInfo(proc, true), 0);
}

TEST_F(DefaultStateTest, TheLastStatementOfAProcessIsReadOnAStateOfItsOwnOrIsEmpty) {
  // The state is made on the first request; script its answers as it appears.
  StateCollection()->SetStateFactory([this](TDbAccessProviderType) -> std::unique_ptr<TXState> {
    auto state = std::make_unique<ScriptedState>();
    state->connection.answer = [](StringView sql, const std::vector<db::Param>&) {
      // Any statement that is not for process 64 throws, and GetLastSQL turns that failure into an
      // empty string.
      if (sql.find(u"(64)") == StringView::npos) throw db::DbError("Invalid SPID 65 specified.");
      return ScriptedConnection::Rows({u"EventType", u"Parameters", u"EventInfo"},
                                      {{db::Value::Text(u"Language Event"), db::Value::Integer(0),
                                        db::Value::Text(u"UPDATE Accounts SET Code = '1'")}});
    };
    states_.push_back(state.get());
    return state;
  });
  EXPECT_EQ(GetLastSQL(64), u"UPDATE Accounts SET Code = '1'");
  ASSERT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0]->connection.executed.at(0), u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (64)");
  EXPECT_EQ(GetLastSQL(65), u"");
  EXPECT_EQ(states_.size(), 1u) << "the state went back to the pool and was used again";
}

TEST_F(DefaultStateTest, TheLastStatementsStateGoesBackAlsoWhenItsQueryCannotBeBound) {
  // Getting a state by this name gives the same pooled state GetLastSQL later uses. Dropping it
  // returns it to the pool, and the flags make attaching and reconnecting fail.
  TXState& dead = TXState::Get(u"DataComponents.GetLastSQL");
  ScriptedState& scripted = dynamic_cast<ScriptedState&>(dead);
  TXState::Drop(&dead, false);
  scripted.attachFails = true;
  scripted.alive = false;
  scripted.reconnectFails = true;

  // The failure comes out as a broken-connection exception, yet the state is marked free again.
  EXPECT_THROW(GetLastSQL(64), EBrokenConnectionException);
  EXPECT_EQ(states_.size(), 1u);
  EXPECT_FALSE(dead.PoolStateItem()->PoolMeta().InUse()) << "the state was handed back";

  // The next request finds the same state free again, and works once it does.
  scripted.attachFails = false;
  scripted.alive = true;
  scripted.reconnectFails = false;
  scripted.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"EventInfo"}, {{db::Value::Text(u"SELECT 1")}});
  };
  EXPECT_EQ(GetLastSQL(64), u"SELECT 1");
  EXPECT_EQ(states_.size(), 1u);
}

}  // namespace
}  // namespace rt::framework
