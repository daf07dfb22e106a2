// The schema checks' statements and the column check cache, on scripted
// connections: what is sent, what is bound, when nothing is sent.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "db/error.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/queries/schema/stored_proc_cl.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedState;

// Answers a count with `count`, a column list with `count` rows.
void AnswerWith(ScriptedState& state, std::int64_t count) {
  // The answer looks only at the statement text, so one setting serves both kinds of check. A
  // statement with COUNT(*) gets one row whose single integer is `count`. Any other statement gets
  // `count` rows of one text column. With 0, a count check reads 0 and a list check reads no rows.
  state.connection.answer = [count](StringView sql, const std::vector<db::Param>&) {
    if (sql.find(u"COUNT(*)") != StringView::npos)
      return ScriptedConnection::Rows({u"Count"}, {{db::Value::Integer(count)}});
    // Every row holds the same text; only the number of rows matters to the checks.
    std::vector<std::vector<db::Value>> rows(static_cast<std::size_t>(count), {db::Value::Text(u"Col")});
    return ScriptedConnection::Rows({u"name"}, rows);
  };
}

// A linear search by exact name that returns the first match, or nullptr when no parameter has
// that name. The pointer points into `params`, so it is valid only while that vector is alive and
// unchanged.
const db::Param* Bound(const std::vector<db::Param>& params, StringView name) {
  for (const db::Param& p : params)
    if (p.name == name) return &p;
  return nullptr;
}

// SetUp and TearDown wrap each test in the data set unit's Initialization and Finalization. Each
// test therefore starts with an empty column check cache and does not see entries left by an
// earlier test.
class SchemaChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { TDataSetCLUnitController::Initialization(); }
  void TearDown() override { TDataSetCLUnitController::Finalization(); }
  // The scripted state is passed explicitly to every check here, so each statement lands in its
  // connection's `executed` and `boundParams`.
  ScriptedState state_;
};

// Each object kind maps to its short catalogue code. Two-letter codes such as "PK", "RF", "TR" and
// "UQ" are checked alongside the one-letter ones.
TEST(SQLObjectTypeTest, EachKindHasTheCataloguesCode) {
  const struct {
    TSQLObjectType type;
    StringView code;
  } cases[] = {
      {TSQLObjectType::sotCHECKConstraint, u"C"},
      {TSQLObjectType::sotDEFAULTConstraint, u"D"},
      {TSQLObjectType::sotFOREIGNKEYConstraint, u"F"},
      {TSQLObjectType::sotLog, u"L"},
      {TSQLObjectType::sotStoredProcedure, u"P"},
      {TSQLObjectType::sotPRIMARYKEYConstraint, u"PK"},
      {TSQLObjectType::sotReplicationFilterStoredProcedure, u"RF"},
      {TSQLObjectType::sotSystemTable, u"S"},
      {TSQLObjectType::sotTrigger, u"TR"},
      {TSQLObjectType::sotUserTable, u"U"},
      {TSQLObjectType::sotUNIQUEConstraint, u"UQ"},
      {TSQLObjectType::sotView, u"V"},
      {TSQLObjectType::sotExtendedStoredProcedure, u"X"},
  };
  // The expected code is streamed on failure so a broken row of the table can be found.
  for (const auto& c : cases) EXPECT_EQ(SQLObjectTypeCode(c.type), c.code) << ToUtf8(c.code);
}

// Each of the four checks must send exactly one statement. That statement starts with the check's
// own comment, reads WITH (NOLOCK), and carries the names only as bound parameters.
TEST_F(SchemaChecksTest, EachCheckSendsItsCommentedStatementWithTheNamesBound) {
  AnswerWith(state_, 1);
  // The name holds a quote, a second statement and a comment mark. If it were pasted into the
  // text, "DROP" would show up in the statement.
  const String odd = u"x'; DROP TABLE Accounts; --";
  const struct {
    const char* what;
    std::function<bool()> check;
    StringView comment;
    std::vector<std::pair<StringView, String>> bound;
  } cases[] = {
      {"object",
       [&] { return TTDataSet::SQLObjectExists(odd, TSQLObjectType::sotView, &state_); },
       u"/*TTDataSet.SQLObjectExists*/",
       {{u"ObjectName", odd}, {u"ObjectType", u"V"}}},
      {"column",
       [&] { return TTDataSet::CheckIfFieldExistsSQL(odd, u"Accounts", &state_); },
       u"/*TTDataSet.CheckIfFieldExistsSQL*/",
       {{u"FieldName", odd}, {u"TableName", u"Accounts"}}},
      {"procedure",
       [&] { return TStoredProcCL::StoredProcExists(&state_, odd); },
       u"/*TStoredProcCL.StoredProcExists*/",
       {{u"StoredProcName", odd}, {u"ObjectType", u"P"}}},
      {"parameter",
       [&] { return TStoredProcCL::CheckIfParameterExists(&state_, u"GetNextNumber", odd); },
       u"/*TStoredProcCL.CheckIfParameterExists*/",
       {{u"StoredProcName", u"GetNextNumber"}, {u"ParameterName", u"@" + odd}}},
  };
  // Both records are cleared before each case, so index 0 is this case's statement and its
  // parameters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_.connection.executed.clear();
    state_.connection.boundParams.clear();
    // AnswerWith(state_, 1) answers a count of 1, so every check must report true.
    EXPECT_TRUE(c.check());
    ASSERT_EQ(state_.connection.executed.size(), 1u);
    const String& sql = state_.connection.executed[0];
    // rfind with position 0 matches only at the start, so this demands that the statement begin
    // with the comment.
    EXPECT_EQ(sql.rfind(c.comment, 0), 0u) << ToUtf8(sql);
    EXPECT_NE(sql.find(u"WITH (NOLOCK)"), String::npos) << ToUtf8(sql);
    EXPECT_EQ(sql.find(u"DROP"), String::npos) << "a name never goes into the text";
    for (const auto& [name, value] : c.bound) {
      // For the parameter case, the expected ParameterName value is the given name with "@" put in
      // front.
      const db::Param* p = Bound(state_.connection.boundParams[0], name);
      ASSERT_NE(p, nullptr) << ToUtf8(name);
      EXPECT_EQ(p->value.AsString(), value) << ToUtf8(name);
    }
  }
}

// A count of 0 makes every check false. Each check still sends its one statement, so four
// statements are recorded.
TEST_F(SchemaChecksTest, ACountOfNoneIsFalse) {
  AnswerWith(state_, 0);
  EXPECT_FALSE(TTDataSet::SQLObjectExists(u"Accounts", TSQLObjectType::sotUserTable, &state_));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"Code", u"Accounts", &state_));
  EXPECT_FALSE(TStoredProcCL::StoredProcExists(&state_, u"GetNextNumber"));
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(&state_, u"GetNextNumber", u"Id"));
  EXPECT_EQ(state_.connection.executed.size(), 4u);
}

// The answer is a count of 1, so a statement that did get sent would turn a result true. Each case
// below has one empty name: the object, the column, the column's table, the procedure or the
// parameter.
TEST_F(SchemaChecksTest, EmptyNamesAreFalseWithoutAStatement) {
  AnswerWith(state_, 1);
  const struct {
    const char* what;
    std::function<bool()> check;
  } cases[] = {
      {"object", [&] { return TTDataSet::SQLObjectExists(u"", TSQLObjectType::sotUserTable, &state_); }},
      {"column", [&] { return TTDataSet::CheckIfFieldExistsSQL(u"", u"Accounts", &state_); }},
      {"column's table", [&] { return TTDataSet::CheckIfFieldExistsSQL(u"Code", u"", &state_); }},
      {"procedure", [&] { return TStoredProcCL::StoredProcExists(&state_, u""); }},
      {"parameter's procedure", [&] { return TStoredProcCL::CheckIfParameterExists(&state_, u"", u"Id"); }},
      {"parameter", [&] { return TStoredProcCL::CheckIfParameterExists(&state_, u"GetNextNumber", u""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.check());
  }
  // Across all six cases, no statement is sent at all.
  EXPECT_TRUE(state_.connection.executed.empty());
}

// The first column check sends a statement and caches its result. Later checks of the same pair,
// in any letter case, are answered from the cache. Both a found column (alive) and a missing one
// (dead) are cached.
TEST_F(SchemaChecksTest, ASecondColumnCheckInAnyLetterCaseSendsNoStatement) {
  const struct {
    std::int64_t rows;
    bool exists;
    TTDataSet::TFieldExistsSQLState cached;
  } cases[] = {
      {1, true, TTDataSet::TFieldExistsSQLState::fessAlive},
      {0, false, TTDataSet::TFieldExistsSQLState::fessDead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exists);
    // Finalizing and initializing again empties the cache. Without this, the second case's first
    // call would be answered from the first case's entry and send nothing.
    TDataSetCLUnitController::Finalization();
    TDataSetCLUnitController::Initialization();
    state_.connection.executed.clear();
    AnswerWith(state_, c.rows);
    EXPECT_EQ(TTDataSet::CheckIfFieldExistsSQL(u"AccountText", u"Accounts", &state_), c.exists);
    EXPECT_EQ(state_.connection.executed.size(), 1u);
    // The answer is flipped, 1 to 0 or 0 to 1. A call that still returns `c.exists` must therefore
    // have come from the cache.
    AnswerWith(state_, c.rows == 0 ? 1 : 0);  // a statement now would give the other answer
    EXPECT_EQ(TTDataSet::CheckIfFieldExistsSQL(u"ACCOUNTTEXT", u"accounts", &state_), c.exists);
    EXPECT_EQ(TTDataSet::CheckIfFieldExistsSQL(u"accountText", u"ACCOUNTS", &state_), c.exists);
    EXPECT_EQ(state_.connection.executed.size(), 1u);
    // The cache is asked directly with yet another letter case. It returns fessAlive for a found
    // column and fessDead for a missing one.
    EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check(u"accounttext", u"ACCOUNTS"), c.cached);
  }
  // Another pair is asked.
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"Code", u"Accounts", &state_));
  // The loop's last case answers a count of 1, so the new pair is true. The total is 2: that case
  // cleared `executed` and sent one statement, and the new pair sends the second.
  EXPECT_EQ(state_.connection.executed.size(), 2u);
}

// The queued failure makes the first check throw. No entry, alive or dead, may be cached from a
// failed check, so the next call has to ask again.
TEST_F(SchemaChecksTest, AFailedColumnCheckCachesNothing) {
  AnswerWith(state_, 1);
  state_.connection.failures.push_back({"Connection is broken", 0});
  EXPECT_ANY_THROW(TTDataSet::CheckIfFieldExistsSQL(u"Code", u"Accounts", &state_));
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check(u"Code", u"Accounts"),
            TTDataSet::TFieldExistsSQLState::fessNotInCache);
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Count(), 0);
  // Only the growth after this point is checked, so the test does not depend on how many
  // statements the failed attempt left in the record.
  const std::size_t before = state_.connection.executed.size();
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"Code", u"Accounts", &state_));
  EXPECT_GT(state_.connection.executed.size(), before) << "asked again after the failure";
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check(u"Code", u"Accounts"), TTDataSet::TFieldExistsSQLState::fessAlive);
}

// A cache filled directly keeps an entry per field and table pair. The pair is compared without
// regard to letter case, and that holds for "ä"/"Ä" as well.
TEST(FieldExistsSQLCacheTest, KeysAreTheUpperCasePairWhateverTheCase) {
  TTDataSet::TFieldExistsSQLCache cache;
  cache.AddField(u"Kr\u00e4ft", u"Accounts", true);
  cache.AddField(u"Gone", u"Accounts", false);
  const struct {
    StringView field;
    StringView table;
    TTDataSet::TFieldExistsSQLState state;
  } cases[] = {
      {u"KR\u00c4FT", u"ACCOUNTS", TTDataSet::TFieldExistsSQLState::fessAlive},
      {u"kr\u00e4ft", u"accounts", TTDataSet::TFieldExistsSQLState::fessAlive},
      {u"gone", u"Accounts", TTDataSet::TFieldExistsSQLState::fessDead},
      {u"Accounts", u"Gone", TTDataSet::TFieldExistsSQLState::fessNotInCache},
      {u"Gone", u"Account", TTDataSet::TFieldExistsSQLState::fessNotInCache},
  };
  // The last two cases show that a lookup needs both names in their own places. Swapping field and
  // table, or a table name one letter short, both give fessNotInCache.
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field) + ";" + ToUtf8(c.table));
    EXPECT_EQ(cache.Check(String(c.field), String(c.table)), c.state);
  }
}

// Initialization makes an empty cache, and Finalization frees it. If the cache is asked for after
// Finalization, the accessor makes a new, empty one. The closing Finalization leaves no cache
// behind for the next test.
TEST(DataSetCLUnitTest, TheUnitMakesAndFreesTheCacheAndTheAccessorMakesItAgain) {
  TDataSetCLUnitController::Initialization();
  TTDataSet::FieldExistsSQLCache().AddField(u"A", u"T", true);
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Count(), 1);
  TDataSetCLUnitController::Finalization();
  // Made again, empty, by the accessor.
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check(u"A", u"T"), TTDataSet::TFieldExistsSQLState::fessNotInCache);
  // Initialization after the accessor has made a cache still leaves it empty, with a count of 0.
  TDataSetCLUnitController::Initialization();
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Count(), 0);
  TDataSetCLUnitController::Finalization();
}

// Without a state the checks run on the pool's shared default state.
class SchemaChecksOnTheDefaultStateTest : public ::testing::Test {
 protected:
  // The fake environment is put in scope first, before any unit starts. The state factory is set
  // before Init so that every state the pool makes is scripted.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TDataSetCLUnitController::Initialization();
    // The factory ignores the provider type. Each new state answers a count of 1, and its raw
    // pointer is recorded before ownership goes to the caller. The pointers in `states_` stay
    // usable only while the collection keeps those states.
    StateCollection()->SetStateFactory([this](TDbAccessProviderType) -> std::unique_ptr<TXState> {
      auto state = std::make_unique<ScriptedState>();
      AnswerWith(*state, 1);
      states_.push_back(state.get());
      return state;
    });
    // The connection text here is what the pool is started with; no real server is reached, since
    // the states are scripted.
    StateCollection()->Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel");
  }
  // The environment scope is left last, after every unit that ran under it has been finalized.
  void TearDown() override {
    TDataSetCLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
  }

  // `env_` is declared before `scopedEnv_`, so the scope that refers to it is destroyed first.
  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  std::vector<ScriptedState*> states_;
};

// Every check made without a state uses one shared state, created once and titled "ReadOnlyState".
// It records all four statements.
TEST_F(SchemaChecksOnTheDefaultStateTest, EveryCheckWithoutAStateRunsOnTheDefaultState) {
  EXPECT_TRUE(TTDataSet::SQLObjectExists(u"Accounts", TSQLObjectType::sotUserTable));
  ASSERT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0]->Title(), u"ReadOnlyState");
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"Code", u"Accounts"));
  // The stored procedure checks take the state as their first argument; nullptr stands for "no
  // state" here.
  EXPECT_TRUE(TStoredProcCL::StoredProcExists(nullptr, u"GetNextNumber"));
  EXPECT_TRUE(TStoredProcCL::CheckIfParameterExists(nullptr, u"GetNextNumber", u"Id"));
  EXPECT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0]->connection.executed.size(), 4u);
}

}  // namespace
}  // namespace rt::framework
