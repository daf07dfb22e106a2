// The schema checks and the connection lists on a real SQLite database, the
// framework's statements answered by the driver's catalogue: through the
// embedded driver (Linux) and through the ODBC driver with the SQLite ODBC
// driver behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dialect/session.h"
#include "db/drivers.h"
#include "db/error.h"
#include "framework/queries/db_process.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/queries/schema/stored_proc_cl.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"

namespace rt::framework {
namespace {

using db::testing::DriverConfiguration;

// A procedure registered with the dialect session for each test, so the catalogue can find it and
// its two parameters.
constexpr StringView kProcedure = u"TestSchemaCheckProc";

class SchemaChecksDatabaseTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  // The fake environment is installed first, with a main module path for the connection lists. The
  // column cache is started, and the database is built through its own connection with one table,
  // one row and a view. If that fails, Windows skips the test when ODBC cannot be reached, and
  // other platforms fail it.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    env_.mainModulePath = u"/opt/hotel/nightaudit";
    TDataSetCLUnitController::Initialization();
    try {
      auto creator = db::CreateConnection(db::testing::DriverOf(GetParam()));
      creator->CreateOrOpen(db::testing::DriverParams(GetParam(), File()));
      for (StringView sql : {
               u"CREATE TABLE Accounts (Id INTEGER PRIMARY KEY, AccountNumber VARCHAR(10), AccountText VARCHAR(50))",
               u"INSERT INTO Accounts (AccountNumber, AccountText) VALUES ('3740', 'Rounding')",
               u"CREATE VIEW AccountNumbers AS SELECT AccountNumber FROM Accounts",
           })
        creator->Execute(sql);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "The database cannot be made (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what();
#endif
    }
    // Registers the procedure with an input Id and an output Name; its body returns 0 and does
    // nothing.
    db::dialect::Session::RegisterProcedure(
        kProcedure, {{u"Id"}, {u"Name", db::ParamDirection::kOutput}},
        [](db::dialect::Session&, std::vector<db::Param>&) { return std::int64_t{0}; });
    state_ = OpenState();
    // LastStatement looks up statements by this spid.
    spid_ = state_->SPID();
  }
  // Undoes SetUp in reverse order: the procedure, then the state, then the cache, and the
  // environment last.
  void TearDown() override {
    db::dialect::Session::UnregisterProcedure(kProcedure);
    state_.reset();
    TDataSetCLUnitController::Finalization();
    scopedEnv_.reset();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // The configuration's parameters must include Database; the optional is dereferenced without a
  // check.
  String DatabaseName() const { return *db::testing::DriverParams(GetParam(), File()).Get(u"Database"); }

  // A session state on the test's database, as the access adapter opens one.
  std::unique_ptr<TPSQLConnection> OpenState() {
    TNameValueList params;
    const db::ConnectionParams driver = db::testing::DriverParams(GetParam(), File());
    params.Add(String(kParamDriver) + u"=" + db::testing::DriverOf(GetParam()));
    // Only Database, OdbcDriver and Dialect are copied, and each only when the configuration has
    // it.
    for (StringView name : {u"Database", u"OdbcDriver", u"Dialect"})
      if (const auto value = driver.Get(name)) params.Add(String(name) + u"=" + *value);
    auto state = std::make_unique<TPSQLConnection>();
    state->SetupConnection(u"1", params, false, 2000);
    state->SetConnected(true);
    return state;
  }

  // The last statement the state's session was sent.
  String LastStatement() const { return db::dialect::Session::LastStatementOf(spid_).value_or(u"(none)"); }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  platform::testing::TempFolder folder_;
  std::unique_ptr<TPSQLConnection> state_;
  std::int64_t spid_ = 0;  // asked once: asking sends a statement
};

// Names match regardless of case but only with their own kind, and quoted or injection-like names
// are just names that do not exist.
TEST_P(SchemaChecksDatabaseTest, ObjectsExistOnlyWithTheirKind) {
  const struct {
    StringView name;
    TSQLObjectType type;
    bool exists;
  } cases[] = {
      {u"Accounts", TSQLObjectType::sotUserTable, true},
      {u"ACCOUNTS", TSQLObjectType::sotUserTable, true},
      {u"Accounts", TSQLObjectType::sotView, false},
      {u"AccountNumbers", TSQLObjectType::sotView, true},
      {u"AccountNumbers", TSQLObjectType::sotUserTable, false},
      {kProcedure, TSQLObjectType::sotStoredProcedure, true},
      {kProcedure, TSQLObjectType::sotUserTable, false},
      {u"Nowhere", TSQLObjectType::sotUserTable, false},
      {u"", TSQLObjectType::sotUserTable, false},
      {u"O'Brien", TSQLObjectType::sotUserTable, false},
      {u"x'; DROP TABLE Accounts; --", TSQLObjectType::sotUserTable, false},
      {u"Accounts' OR '1'='1", TSQLObjectType::sotUserTable, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(TTDataSet::SQLObjectExists(String(c.name), c.type, state_.get()), c.exists);
  }
  // The odd names were only names: the table and its row are still there.
  EXPECT_TRUE(TTDataSet::SQLObjectExists(u"Accounts", TSQLObjectType::sotUserTable, state_.get()));
  // The table still has its one seeded row after the injection-like checks.
  const db::StatementResult rows = state_->SQLConnection().Execute(u"SELECT COUNT(*) FROM Accounts", {});
  EXPECT_EQ(rows.rows.rows.at(0).at(0).AsInteger(), 1);
}

TEST_P(SchemaChecksDatabaseTest, ColumnsExistInTheirTablesAndViews) {
  const struct {
    StringView field;
    StringView table;
    bool exists;
  } cases[] = {
      {u"AccountText", u"Accounts", true},
      {u"accounttext", u"ACCOUNTS", true},
      {u"AccountNumber", u"AccountNumbers", true},
      {u"AccountText", u"AccountNumbers", false},
      {u"Missing", u"Accounts", false},
      {u"AccountText", u"Nowhere", false},
      {u"Id", kProcedure, false},
      {u"x'; DROP TABLE Accounts; --", u"Accounts", false},
      {u"AccountText", u"Accounts'; DROP TABLE Accounts; --", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field) + " in " + ToUtf8(c.table));
    EXPECT_EQ(TTDataSet::CheckIfFieldExistsSQL(String(c.field), String(c.table), state_.get()), c.exists);
  }
  EXPECT_TRUE(TTDataSet::SQLObjectExists(u"Accounts", TSQLObjectType::sotUserTable, state_.get()));
}

TEST_P(SchemaChecksDatabaseTest, AColumnAskedAgainIsAnsweredWithoutAStatement) {
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"AccountText", u"Accounts", state_.get()));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"Later", u"Accounts", state_.get()));
  // The first answers came from a statement tagged with the check's name.
  EXPECT_NE(LastStatement().find(u"/*TTDataSet.CheckIfFieldExistsSQL*/"), String::npos) << ToUtf8(LastStatement());
  // Adds the column the cache already answered "no" for, then sends a marker statement; the cached
  // checks must leave the marker as the last statement.
  state_->SQLConnection().Execute(u"ALTER TABLE Accounts ADD Later INTEGER", {});
  const String marker = u"SELECT 1 AS Marker";
  state_->SQLConnection().Execute(marker, {});
  // Cached answers, even the one the database would now give otherwise.
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"ACCOUNTTEXT", u"accounts", state_.get()));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"later", u"ACCOUNTS", state_.get()));
  EXPECT_EQ(LastStatement(), marker);
  // A new cache asks again.
  TDataSetCLUnitController::Finalization();
  TDataSetCLUnitController::Initialization();
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"later", u"ACCOUNTS", state_.get()));
}

TEST_P(SchemaChecksDatabaseTest, ProceduresAndTheirParameters) {
  const struct {
    StringView procedure;
    StringView parameter;  // empty: the procedure alone
    bool exists;
  } cases[] = {
      {kProcedure, u"", true},       {u"testschemacheckproc", u"", true},
      {u"Accounts", u"", false},  // a table is no procedure
      {u"NoSuchProc", u"", false},   {u"x'; DROP TABLE Accounts; --", u"", false},
      {kProcedure, u"Id", true},     {kProcedure, u"name", true},
      {kProcedure, u"@Id", false},  // the "@" is the check's own
      {kProcedure, u"Other", false}, {u"Accounts", u"AccountText", false},
      {u"NoSuchProc", u"Id", false}, {kProcedure, u"Id'; DROP TABLE Accounts; --", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.procedure) + " " + ToUtf8(c.parameter));
    if (c.parameter.empty()) {
      // Without a parameter, only the procedure's existence is checked; with one, the parameter is
      // checked by name regardless of case.
      EXPECT_EQ(TStoredProcCL::StoredProcExists(state_.get(), String(c.procedure)), c.exists);
    } else {
      EXPECT_EQ(TStoredProcCL::CheckIfParameterExists(state_.get(), String(c.procedure), String(c.parameter)),
                c.exists);
    }
  }
  EXPECT_TRUE(TTDataSet::SQLObjectExists(u"Accounts", TSQLObjectType::sotUserTable, state_.get()));
}

TEST_P(SchemaChecksDatabaseTest, EmptyNamesSendNothing) {
  const String marker = u"SELECT 2 AS Marker";
  // The marker stays the last statement only if none of the empty-name checks sends anything.
  state_->SQLConnection().Execute(marker, {});
  EXPECT_FALSE(TTDataSet::SQLObjectExists(u"", TSQLObjectType::sotUserTable, state_.get()));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"", u"Accounts", state_.get()));
  EXPECT_FALSE(TStoredProcCL::StoredProcExists(state_.get(), u""));
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(state_.get(), kProcedure.data(), u""));
  EXPECT_EQ(LastStatement(), marker);
}

// Opens the query, collects the spid of each row and closes it again, so the same query can select
// anew.
std::vector<std::int64_t> Spids(TDbProcess& query) {
  std::vector<std::int64_t> spids;
  query.Open();
  for (; !query.Eof(); query.Next()) spids.push_back(query.FieldByName(u"spid").AsInteger());
  query.Close();
  return spids;
}

bool Holds(const std::vector<std::int64_t>& spids, std::int64_t spid) {
  return std::find(spids.begin(), spids.end(), spid) != spids.end();
}

TEST_P(SchemaChecksDatabaseTest, ConnectionListsNameTheOtherStatesOnTheDatabase) {
  // A second state on the same database must have its own spid.
  auto other = OpenState();
  const std::int64_t own = state_->SPID();
  const std::int64_t others = other->SPID();
  ASSERT_NE(own, others);
  TDbProcess query(nullptr, state_.get());

  // The list of all connections holds the other state but leaves out the querying state's own.
  query.SelectAllConnections(DatabaseName());
  std::vector<std::int64_t> spids = Spids(query);
  EXPECT_TRUE(Holds(spids, others));
  EXPECT_FALSE(Holds(spids, own));

  // SelectMorvaneConnections also lists the querying state itself, and another database name lists
  // nobody.
  query.SelectMorvaneConnections(DatabaseName());
  spids = Spids(query);
  EXPECT_TRUE(Holds(spids, others));
  EXPECT_TRUE(Holds(spids, own)) << "the suite's connections, this one among them";

  query.SelectAllConnections(u"another.db");
  EXPECT_TRUE(Spids(query).empty());

  // A program that is not one of the suite's is not listed.
  env_.mainModulePath = u"/usr/bin/reportwriter";
  query.SelectMorvaneConnections(DatabaseName());
  EXPECT_TRUE(Spids(query).empty());

  // Closing the other state removes it from the list.
  other.reset();
  query.SelectAllConnections(DatabaseName());
  EXPECT_FALSE(Holds(Spids(query), others)) << "a closed state is no connection";
}

TEST_P(SchemaChecksDatabaseTest, NobodyBlocksOnTheEmbeddedDatabase) {
  TDbProcess query(nullptr, state_.get());
  // No process on the embedded database blocks this state's spid, so the blocker list is empty.
  query.SelectProcessInfo(static_cast<int>(state_->SPID()));
  query.Open();
  EXPECT_TRUE(query.IsEmpty());
  query.Close();
}

// Names each instance after its driver configuration.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& info) {
  return db::testing::ConfigurationName(info.param);
}

// Runs the suite once for each dialect configuration.
INSTANTIATE_TEST_SUITE_P(Drivers, SchemaChecksDatabaseTest, ::testing::ValuesIn(db::testing::DialectConfigurations()),
                         NameOf);

}  // namespace
}  // namespace rt::framework
