// The server's catalogue views and the table-bound query's statements on a
// real SQLite database, through every configuration that takes T-SQL through
// the dialect step (the embedded driver, and the ODBC driver with the SQLite
// ODBC driver behind it).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "db/dialect/session.h"
#include "db/drivers.h"
#include "db/error.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;
using testing::DriverConfiguration;
using testing::DriverOf;
using testing::DriverParams;

// Parameter names carry no colon; they match the :Name markers in the statements.
Param TextIn(StringView name, StringView value) {
  return Param{String(name), FieldType::kText, ParamDirection::kInput, Value::Text(String(value))};
}
Param IntIn(StringView name, std::int64_t value) {
  return Param{String(name), FieldType::kInteger, ParamDirection::kInput, Value::Integer(value)};
}

// Runs once per dialect configuration, each time on a fresh database file in its own temporary
// folder.
class CatalogueTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    connection_ = Connect();
    // After a skip or failure, connection_ may not be open, so no objects are created.
    if (HasFailure() || IsSkipped()) return;
    for (StringView sql : {
             u"CREATE TABLE Guests (Id INTEGER PRIMARY KEY, Name VARCHAR(50), Room INTEGER)",
             u"CREATE INDEX GuestsByName ON Guests (Name)",
             u"CREATE VIEW GuestNames AS SELECT Name FROM Guests",
         })
      connection_->Execute(sql);
    // A trigger's body holds a ";", at which the dialect's ODBC runner
    // splits its statements: it is made as written.
    const DriverConfiguration native =
        GetParam() == DriverConfiguration::kEmbedded ? GetParam() : DriverConfiguration::kOdbcAsWritten;
    // A second connection on the same file writes the trigger. For the embedded driver, that
    // connection uses the configuration under test itself.
    auto writer = CreateConnection(DriverOf(native));
    writer->Open(DriverParams(native, File()));
    writer->Execute(u"CREATE TRIGGER GuestsStamp AFTER INSERT ON Guests BEGIN SELECT 1; END");
  }

  // Creates the database on first use or opens it. On failure, a Windows build skips the test and
  // other builds record a failure. Either way the unopened connection is returned, so callers
  // check HasFailure, IsSkipped or Connected.
  std::unique_ptr<Connection> Connect() {
    auto connection = CreateConnection(DriverOf(GetParam()));
    try {
      connection->CreateOrOpen(DriverParams(GetParam(), File()));
    } catch (const DbError& e) {
#if defined(_WIN32)
      // GTEST_SKIP returns from the function it is in: a lambda keeps this one's value.
      [&] { GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what(); }();
#else
      ADD_FAILURE() << "The database cannot be opened (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what();
#endif
    }
    return connection;
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // The database name as the configuration's parameters give it; the process view is expected to
  // report the same name.
  String DatabaseName() const { return *DriverParams(GetParam(), File()).Get(u"Database"); }

  // Expects at least one row and takes its first value as an integer; at() throws when the result
  // has no rows.
  std::int64_t Count(StringView sql, const std::vector<Param>& params = {}) {
    return connection_->Execute(sql, params).rows.rows.at(0).at(0).AsInteger();
  }

  TempFolder folder_;
  std::unique_ptr<Connection> connection_;
};

// sysobjects is answered from the SQLite schema: tables give U, views V, triggers TR, and
// registered procedures P. Names compare without case, and an index is not listed under U.
TEST_P(CatalogueTest, ObjectsAreListedWithTheServersTypeCodes) {
  // The procedure is registered through a static of Session rather than on connection_, so the
  // test removes it itself.
  dialect::Session::RegisterProcedure(u"dbo.TestCatalogueProcedure", {{u"@Id"}},
                                      [](dialect::Session&, std::vector<Param>&) { return std::int64_t{0}; });
  // Each case gives the count the existence check should return for one name and type code.
  const struct {
    const char* name;
    const char* type;
    std::int64_t count;
  } cases[] = {
      {"Guests", "U", 1},
      {"guests", "U", 1},
      {"Guests", "V", 0},
      {"GuestNames", "V", 1},
      {"GuestsStamp", "TR", 1},
      {"GuestsByName", "U", 0},
      {"TestCatalogueProcedure", "P", 1},
      {"TestCatalogueProcedure", "U", 0},
      {"Nowhere", "U", 0},
      {"Guests", "U ", 1},  // the server's CHAR(2) compares without its trailing blanks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type);
    EXPECT_EQ(Count(u"/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = "
                    u":ObjectName AND xtype = :ObjectType",
                    {TextIn(u"ObjectName", FromUtf8(c.name)), TextIn(u"ObjectType", FromUtf8(c.type))}),
              c.count);
  }
  // The dbo., master.. and sys. prefixes all reach the same view; through master.. the trigger is
  // listed too.
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM dbo.sysobjects WHERE xtype = 'U' AND name = 'Guests'"), 1);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM master..sysobjects WHERE type = 'TR'"), 1);
  // Registered as dbo.TestCatalogueProcedure, the procedure is still found and unregistered under
  // its bare name.
  dialect::Session::UnregisterProcedure(u"TestCatalogueProcedure");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.sysobjects WHERE xtype = 'P' AND name = 'TestCatalogueProcedure'"), 0)
      << "an unregistered procedure is gone";
}

// Joining syscolumns to sysobjects lists the columns of tables and views and the parameters of
// procedures. Parameters are listed with an @ prefix whether or not they were registered with one,
// and no table column matches an @ name.
TEST_P(CatalogueTest, ColumnsAndParametersJoinTheirObjects) {
  dialect::Session::RegisterProcedure(u"TestCatalogueGuest",
                                      {{u"Id", ParamDirection::kInput}, {u"Name", ParamDirection::kOutput}},
                                      [](dialect::Session&, std::vector<Param>&) { return std::int64_t{0}; });
  const struct {
    StringView object;
    StringView column;
    std::int64_t count;
  } cases[] = {
      {u"Guests", u"Room", 1},
      {u"GUESTS", u"room", 1},
      {u"Guests", u"Rooms", 0},
      {u"GuestNames", u"Name", 1},
      {u"Nowhere", u"Name", 0},
      {u"TestCatalogueGuest", u"@Id", 1},
      {u"TestCatalogueGuest", u"@Name", 1},
      {u"TestCatalogueGuest", u"Id", 0},
      {u"Guests", u"@Id", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.object) + "." + ToUtf8(c.column));
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM syscolumns c WITH (NOLOCK) JOIN sysobjects o WITH (NOLOCK) ON o.id = c.id "
                    u"WHERE o.name = :TableName AND c.name = :FieldName",
                    {TextIn(u"TableName", c.object), TextIn(u"FieldName", c.column)}),
              c.count);
  }
  dialect::Session::UnregisterProcedure(u"TestCatalogueGuest");
  // A table made after the first look is there at the next.
  connection_->Execute(u"CREATE TABLE Later (Stamp INTEGER)");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM syscolumns JOIN sysobjects ON sysobjects.id = syscolumns.id "
                  u"WHERE sysobjects.name = 'Later' AND syscolumns.name = 'Stamp'"),
            1);
}

// Inside a transaction the catalogue sees the transaction's own CREATE TABLE. After Rollback that
// table is gone and the catalogue still answers.
TEST_P(CatalogueTest, ARolledBackTransactionLeavesTheCatalogueWorking) {
  connection_->BeginTransaction(IsolationLevel::kReadCommitted);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'Guests'"), 1);
  connection_->Execute(u"CREATE TABLE Dropped (x INTEGER)");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'Dropped'"), 1);
  connection_->Rollback();
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'Dropped'"), 0);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'Guests'"), 1);
}

// Both open connections on the database appear in sysprocesses under their @@SPID, with the
// database's name and a blocked value of 0.
TEST_P(CatalogueTest, ProcessesListEveryOpenConnectionAndNobodyBlocks) {
  // Uses the same file, so other joins the same database. If it could not open, the assertion ends
  // the test.
  auto other = Connect();
  ASSERT_TRUE(other->Connected());
  const std::int64_t own = Count(u"SELECT @@SPID");
  const std::int64_t others = other->Execute(u"SELECT @@SPID").rows.rows.at(0).at(0).AsInteger();
  const StatementResult r = connection_->Execute(
      u"SELECT p.spid, LTRIM(RTRIM(p.program_name)) AS Program, d.name AS DatabaseName, p.blocked "
      u"FROM master..sysprocesses p WITH (NOLOCK) JOIN master..sysdatabases d WITH (NOLOCK) ON d.dbid = p.dbid "
      u"WHERE d.name = :DatabaseName ORDER BY p.spid",
      {TextIn(u"DatabaseName", DatabaseName())});
  std::vector<std::int64_t> spids;
  for (const auto& row : r.rows.rows) {
    spids.push_back(row.at(0).AsInteger());
    EXPECT_EQ(row.at(2).AsString(), DatabaseName());
    EXPECT_EQ(row.at(3).AsInteger(), 0);
  }
  EXPECT_NE(std::find(spids.begin(), spids.end(), own), spids.end());
  EXPECT_NE(std::find(spids.begin(), spids.end(), others), spids.end());
  // The blocking-process trace's own text runs, and finds no blocker.
  const String processInfo =
      u"/*TDbProcess.SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, LTRIM(RTRIM(hostname)) AS "
      u"Terminal\r\n, LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = "
      u"master..sysprocesses.dbid))) as DatabaseName\r\n, LTRIM(RTRIM(program_name)) AS Program\r\nfrom "
      u"master..sysprocesses  WITH (NOLOCK)\r\nwhere spid in (\r\nselect blocked\r\nfrom master..sysprocesses  WITH "
      u"(NOLOCK)\r\nwhere blocked <> 0 and spid = " +
      FromAscii(std::to_string(own)) + u")";
  const StatementResult trace = connection_->Execute(processInfo);
  // No process blocks own, so the statement returns a result set with no rows, which differs from
  // returning no result set.
  EXPECT_TRUE(trace.hasRows);
  EXPECT_TRUE(trace.rows.rows.empty());
  // Once closed, other's spid is no longer listed.
  other->Close();
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM master..sysprocesses WHERE spid = :Spid", {IntIn(u"Spid", others)}), 0)
      << "a closed connection is no process";
}

// Runs statements in the form the table-bound query writes them (table hints, OPTION clauses,
// IsNull, dbo. prefixes) against SQLite. The cases depend on their order. The two inserts give Ids
// 1 and 2, the update sets row 1 to A=c, B=4, and only row 2 has Col x. So IsNull(Col, x) = x
// matches both rows, and after the delete one row is left for the count.
TEST_P(CatalogueTest, TheTableBoundQuerysStatementsRun) {
  connection_->Execute(u"CREATE TABLE T (Id INTEGER PRIMARY KEY, A VARCHAR(10), B INTEGER, Col VARCHAR(10))");
  const struct {
    const char* what;
    String tsql;
    std::vector<Param> params;
    std::int64_t affected;  // -1: a result set of `rows` rows
    std::size_t rows;
  } cases[] = {
      {"insert",
       u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.T WITH (ROWLOCK) (B,A) VALUES (:B,:A)",
       {IntIn(u"B", 2), TextIn(u"A", u"a")},
       1,
       0},
      {"second insert",
       u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.T WITH (ROWLOCK) (B,A,Col) VALUES (:B,:A,:Col)",
       {IntIn(u"B", 3), TextIn(u"A", u"b"), TextIn(u"Col", u"x")},
       1,
       0},
      {"update",
       u"UPDATE dbo.T SET A=:A\r\n,B=:B\r\nWHERE Id=:Id",
       {TextIn(u"A", u"c"), IntIn(u"B", 4), IntIn(u"Id", 1)},
       1,
       0},
      {"select for update",
       u"SELECT * FROM dbo.T WITH (UPDLOCK,ROWLOCK) \r\nWHERE dbo.T.Col = :Col\r\nORDER BY dbo.T.Col DESC\r\nOPTION "
       u"(FAST 10)",
       {TextIn(u"Col", u"x")},
       -1,
       1},
      {"select past locks",
       u"SELECT * FROM dbo.T WITH (READPAST,READCOMMITTED) \r\nWHERE IsNull(dbo.T.Col, :Col) = :Col",
       {TextIn(u"Col", u"x")},
       -1,
       2},
      {"select without locks",
       u"SELECT * FROM dbo.T WITH (NOLOCK) \r\nWHERE dbo.T.A = :A AND NOT dbo.T.Col IS NULL\r\nOPTION (FAST 10)",
       {TextIn(u"A", u"b")},
       -1,
       1},
      {"mapping field",
       u"/*TExtQuery.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.T WITH (NOLOCK) ",
       {},
       -1,
       2},
      {"delete",
       u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.T WITH (ROWLOCK)\r\nWHERE Id=:Id",
       {IntIn(u"Id", 2)},
       1,
       0},
      {"count", u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM T WITH (NOLOCK) ", {}, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StatementResult r = connection_->Execute(c.tsql, c.params);
    // Writes are checked by their affected count, queries only by their number of rows.
    if (c.affected >= 0) {
      EXPECT_EQ(r.rowsAffected, c.affected);
    } else {
      EXPECT_EQ(r.rows.rows.size(), c.rows);
    }
  }
  // Confirms the update's values persisted on row 1.
  const StatementResult row = connection_->Execute(u"SELECT A, B FROM dbo.T WITH (NOLOCK) WHERE Id = 1");
  EXPECT_EQ(row.rows.rows.at(0).at(0).AsString(), u"c");
  EXPECT_EQ(row.rows.rows.at(0).at(1).AsInteger(), 4);
  // Runs after the delete, so one row is expected. SPACE(4095) adds a last column of 4095 blanks,
  // named by its alias.
  const StatementResult mapping = connection_->Execute(
      u"/*TExtQuery.AddMappingFieldStr*/ SELECT *,SPACE(4095) AS TABLE_MAPPING FROM dbo.T WITH (NOLOCK) ");
  ASSERT_EQ(mapping.rows.rows.size(), 1u);
  EXPECT_EQ(mapping.rows.columns.back(), u"TABLE_MAPPING");
  EXPECT_EQ(mapping.rows.rows[0].back().AsString(), String(4095, u' '));
}

// A catalogue name the dialect does not map, here sys.objects, fails with a DbError whose message
// includes the T-SQL as given.
TEST_P(CatalogueTest, AnUnknownCatalogueNameFailsQuotingTheStatement) {
  const String tsql = u"SELECT name FROM sys.objects WHERE type = 'U'";
  try {
    connection_->Execute(tsql);
    ADD_FAILURE() << "not refused";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find(ToUtf8(tsql)), std::string::npos) << e.what();
  }
}

// Names each instantiation after its configuration, so the driver shows in the test names.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& info) {
  return testing::ConfigurationName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CatalogueTest, ::testing::ValuesIn(testing::DialectConfigurations()), NameOf);

}  // namespace
}  // namespace rt::db
