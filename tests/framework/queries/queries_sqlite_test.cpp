// Query objects on the embedded database through the access adapter.

#include <gtest/gtest.h>

#include "db/drivers.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

class QueriesOnSqliteTest : public ::testing::Test {
 protected:
  // Points the state at a SQLite file in the temporary folder, creates that file through a
  // separate driver connection, and only then marks the state connected. It seeds two rows in a
  // fixed order, so autoincrement gives them ids 1 and 2: type 7 with a NULL export code, then
  // type 1 with code 12. The tests below depend on these values and ids.
  void SetUp() override {
    TNameValueList params;
    params.Add(String(kParamDriver) + u"=sqlite");
    params.Add(u"Database=" + FromUtf8(folder.Join("hotel.db")));
    state.SetupConnection(u"1", params, false, 2000);
    // A state's connect never creates the database.
    db::ConnectionParams create;
    create.Set(u"Database", FromUtf8(folder.Join("hotel.db")));
    db::CreateConnection(u"sqlite")->CreateOrOpen(create);
    state.SetConnected(true);
    state.Execute(
        u"CREATE TABLE Accounts (PK_Account INTEGER PRIMARY KEY AUTOINCREMENT, AccountNumber VARCHAR(10), "
        u"AccountText VARCHAR(50), AccountType INT, ExportProjectCodeNumber INT, MarkAsDeleted VARCHAR(1))");
    state.Execute(
        u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, ExportProjectCodeNumber, MarkAsDeleted) "
        u"VALUES ('3740', 'Decimal differences', 7, NULL, '0')");
    state.Execute(
        u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, ExportProjectCodeNumber, MarkAsDeleted) "
        u"VALUES ('3000', 'Sales', 1, 12, '0')");
  }

  platform::testing::TempFolder folder;
  TPSQLConnection state;
};

TEST_F(QueriesOnSqliteTest, ACallersQueryWithAParameterReadsFieldsByName) {
  TExtQuery query(nullptr, &state);
  query.SQL().Clear();
  // The statement keeps its table hint and a named parameter; the test expects it to open on
  // SQLite with the parameter bound by name.
  query.SQL().Add(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff");
  query.SQL().Add(u" AND MarkAsDeleted = '0'");
  query.ParamByName(u"atDiff").value = db::Value::Integer(7);
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName(u"AccountNumber").AsString(), u"3740");
  EXPECT_EQ(query.FieldByName(u"AccountText").AsString(), u"Decimal differences");
  EXPECT_TRUE(query.FieldByName(u"ExportProjectCodeNumber").IsNull());
  // A NULL integer column reads as 0 through AsInteger, so only IsNull tells a missing value from
  // a stored zero.
  EXPECT_EQ(query.FieldByName(u"ExportProjectCodeNumber").AsInteger(), 0);
  query.Next();
  EXPECT_TRUE(query.Eof());

  // The query is closed before the parameter changes, and reopening runs the statement again with
  // type 1. That selects the 'Sales' row, whose export code is 12.
  query.Close();
  query.ParamByName(u"atDiff").value = db::Value::Integer(1);
  query.Open();
  EXPECT_EQ(query.FieldByName(u"ExportProjectCodeNumber").AsInteger(), 12);
}

TEST_F(QueriesOnSqliteTest, AnInsertGivesItsIdentityAndRowCountOnTheSameConnection) {
  TExtQuery insert(nullptr, &state);
  insert.SQL().Add(u"INSERT INTO Accounts (AccountNumber, AccountType) VALUES (:Number, 3)");
  insert.ParamByName(u"Number").value = db::Value::Text(u"2610");
  EXPECT_EQ(insert.ExecSQL(false, false), 1);
  int identity = 0;
  EXPECT_TRUE(insert.GetIdentity(identity));
  // The identity is 3 because the fixture's two inserts already took ids 1 and 2 on this same
  // connection.
  EXPECT_EQ(identity, 3);

  TExtQuery update(nullptr, &state);
  update.SQL().Add(u"UPDATE Accounts SET MarkAsDeleted = '1' WHERE AccountType < 5");
  // Two rows match: types 1 and 3 are below 5, while type 7 is not. With these two flags the
  // query's SQL text is emptied after the run.
  EXPECT_EQ(update.ExecSQL(true, true), 2);
  EXPECT_EQ(update.SQL().Count(), 0);
  int rows = -1;
  EXPECT_TRUE(update.GetRowCount(rows));
  EXPECT_EQ(rows, 2);
}

TEST_F(QueriesOnSqliteTest, AFailedOpenOnALiveConnectionPropagatesTheDatabasesMessage) {
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT NoSuchColumn FROM Accounts");
  try {
    query.Open();
    FAIL() << "the statement must fail";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchColumn"), std::string::npos) << e.what();
  }
  // After the failed open, the query is not left active.
  EXPECT_FALSE(query.Active());
}

}  // namespace
}  // namespace rt::framework
