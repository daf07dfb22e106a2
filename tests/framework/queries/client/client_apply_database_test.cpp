// A table-bound query's client dataset on a real SQLite database, through
// every driver configuration that takes the dialect step (the embedded
// driver on Linux; the ODBC driver with the SQLite ODBC driver behind it,
// under Wine too): rows read, changed, inserted and deleted in memory, then
// written back in one apply, with a second connection interfering; and
// detail queries following the master's current row.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/client/data_set_provider.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"
#include "framework/sessions/session_exceptions.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"

namespace rt::framework {
namespace {

using db::Value;
using db::testing::DriverConfiguration;

// Matches a piece anywhere in the text, so the error-message checks need not pin down the whole
// message.
bool Contains(const String& text, StringView part) { return text.find(part) != String::npos; }

// Each run gets a fresh temp folder holding hotel.db and two connections to it: state carries the
// queries under test, and other reads back what was written and makes the interfering changes.
class ClientApplyDatabaseTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  // The database file is created through the driver before either connection opens. If that fails,
  // SetUp returns at once, so no connection, table or table definition is made.
  void SetUp() override {
    try {
      db::CreateConnection(db::testing::DriverOf(GetParam()))
          ->CreateOrOpen(db::testing::DriverParams(GetParam(), folder.Join("hotel.db")));
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "The database cannot be made (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what();
#endif
    }
    // Both connections open before the schema exists, so other only sees what state has written
    // and committed.
    Connect(state);
    Connect(other);
    // Id is AUTOINCREMENT, so the three rooms get ids 1, 2 and 3 and the next insert gets 4.
    // Number is UNIQUE, which the failing-apply tests rely on.
    state.Execute(
        u"CREATE TABLE Rooms (Id INTEGER PRIMARY KEY AUTOINCREMENT, Number VARCHAR(10) NOT NULL UNIQUE, "
        u"Beds INT, Wing INT)");
    state.Execute(u"CREATE TABLE Wings (WingId INTEGER PRIMARY KEY, WingName VARCHAR(20))");
    state.Execute(u"CREATE TABLE Beds (RoomId INT NOT NULL, BedNo INT NOT NULL, PRIMARY KEY (RoomId, BedNo))");
    // Room 102 has a NULL Wing, which the null-key detail test uses.
    state.Execute(u"INSERT INTO Rooms (Number, Beds, Wing) VALUES ('101', 1, 1), ('102', 2, NULL), ('103', 3, 2)");
    state.Execute(u"INSERT INTO Wings VALUES (1, 'North'), (2, 'South')");
    // Rooms 1, 2 and 3 get one, two and three bed rows, the counts the detail tests expect.
    state.Execute(u"INSERT INTO Beds VALUES (1, 1), (2, 1), (2, 2), (3, 1), (3, 2), (3, 3)");

    // The two ftUnknown entries are the relations that Relation() looks up by name. ROOMBEDS ties
    // Id to RoomId in Beds, and WINGS ties Wing to WingId in Wings.
    rooms.SetTableName(u"Rooms");
    rooms.Add(u"Beds", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
    // Id is ftAutoInc: appended rows get placeholder keys -1, -2 and so on until an apply writes
    // them and takes the database's identity.
    rooms.Add(u"Id", TFieldType::ftAutoInc, 4, false, false, true, 1, 0, u"", u"", u"", u"");
    rooms.Add(u"Number", TFieldType::ftString, 10, true, true, false, 0, 0, u"", u"", u"", u"");
    rooms.Add(u"Wing", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
    rooms.Add(u"ROOMBEDS", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Id", u"RoomId", u"Beds", u"");
    rooms.Add(u"WINGS", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Wing", u"WingId", u"Wings", u"");
    beds.SetTableName(u"Beds");
    beds.Add(u"BedNo", TFieldType::ftInteger, 4, true, false, true, 1, 0, u"", u"", u"", u"");
    beds.Add(u"RoomId", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
    wings.SetTableName(u"Wings");
    wings.Add(u"WingId", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
    wings.Add(u"WingName", TFieldType::ftString, 20, false, true, false, 0, 0, u"", u"", u"", u"");
  }

  // A session state on the test's database, as the access adapter opens one.
  void Connect(TPSQLConnection& s) {
    // The parameter list always names the driver. Of Database, OdbcDriver and Dialect, only those
    // the configuration carries are added, so a configuration without an ODBC driver passes no
    // OdbcDriver entry.
    TNameValueList params;
    const db::ConnectionParams driver = db::testing::DriverParams(GetParam(), folder.Join("hotel.db"));
    params.Add(String(kParamDriver) + u"=" + db::testing::DriverOf(GetParam()));
    for (StringView name : {u"Database", u"OdbcDriver", u"Dialect"})
      if (const auto value = driver.Get(name)) params.Add(String(name) + u"=" + *value);
    s.SetupConnection(u"1", params, false, 2000);
    s.SetConnected(true);
  }

  // Beds of the current row and the ones after it, one value a row, each
  // edit posted to the change log.
  static void EditBeds(TBasicClient& client, std::initializer_list<int> beds) {
    // Next is only called between values, so n values change n consecutive rows starting at the
    // current one. From the first row, {7, 8} sets room 101 to 7 beds and room 102 to 8.
    bool first = true;
    for (int value : beds) {
      if (!first) client.Next();
      first = false;
      client.Edit();
      client.SetFieldValue(u"Beds", Value::Integer(value));
      client.Post();
    }
  }

  // The rooms as the other connection reads them: "number:beds" in id order.
  std::vector<std::string> RoomsInDatabase() {
    // Reading through the other connection shows what reached the database, not what the client
    // holds in memory. A NULL Beds prints as "-", so a new room 104 with no beds reads "4:104:-".
    TExtQuery read(nullptr, &other);
    read.SQL().Add(u"SELECT Id, Number, Beds FROM Rooms ORDER BY Id");
    read.Open();
    std::vector<std::string> rows;
    for (; !read.Eof(); read.Next())
      rows.push_back(std::to_string(read.FieldByName(u"Id").AsInteger()) + ":" +
                     ToUtf8(read.FieldByName(u"Number").AsString()) + ":" +
                     (read.FieldByName(u"Beds").IsNull() ? std::string("-")
                                                         : std::to_string(read.FieldByName(u"Beds").AsInteger())));
    return rows;
  }

  // Members are destroyed in reverse order, so both connections and the table definitions go
  // before the temp folder.
  platform::testing::TempFolder folder;
  TPSQLConnection state;
  TPSQLConnection other;
  TTableDef rooms;
  TTableDef beds;
  TTableDef wings;
};

TEST_P(ClientApplyDatabaseTest, EditsInsertsAndDeletesAreWrittenInOneApply) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  client.Open();
  ASSERT_EQ(client.RecordCount(), 3);
  EXPECT_TRUE(query.ActiveExt()) << "the client's activity is the query's";
  // Record 2 is room 102. Then First and Delete remove room 101, and Append adds 104 under
  // placeholder key -1. All three changes wait for one apply.
  client.SetRecNo(2);
  client.Edit();
  client.SetFieldValue(u"Beds", Value::Integer(5));
  client.Post();
  client.First();
  client.Delete();
  client.Append();
  EXPECT_EQ(client.FieldValue(u"Id").AsInteger(), -1);
  client.SetFieldValue(u"Number", Value::Text(u"104"));
  client.Post();
  EXPECT_TRUE(query.Modified());

  // ApplyUpdates returns the number of rows that failed, so 0 means every change was written.
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  EXPECT_FALSE(query.Modified());
  EXPECT_EQ(RoomsInDatabase(), (std::vector<std::string>{"2:102:5", "3:103:3", "4:104:-"}));
  // After the apply, the client's row for 104 holds the identity the database gave it (4), not -1.
  // That is why the later edit can find the row.
  EXPECT_TRUE(client.Locate(u"Number", {Value::Text(u"104")}));
  EXPECT_EQ(client.FieldValue(u"Id").AsInteger(), 4) << "the inserted row took its identity";
  client.Edit();
  client.SetFieldValue(u"Beds", Value::Integer(1));
  client.Post();
  EXPECT_EQ(client.ApplyUpdates(0), 0) << "a row inserted by an earlier apply is found by its identity";
  EXPECT_EQ(RoomsInDatabase().back(), "4:104:1");
  // The client now holds the rows in the order 102, 103, 104: the deleted row is gone and the
  // insert is at the end.
  EXPECT_EQ(client.GetValuesAsCSV(u"Number"), u"102,103,104");
}

TEST_P(ClientApplyDatabaseTest, NewRowsCountTheirKeysDownFromMinusOne) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  client.Open();
  std::vector<std::int64_t> keys;
  // Three appends before any apply get -1, -2 and -3. After the apply, the 3 original rows plus 3
  // new ones make 6.
  for (const char16_t* number : {u"201", u"202", u"203"}) {
    client.Append();
    keys.push_back(client.FieldValue(u"Id").AsInteger());
    client.SetFieldValue(u"Number", Value::Text(number));
    client.Post();
  }
  EXPECT_EQ(keys, (std::vector<std::int64_t>{-1, -2, -3}));
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  EXPECT_EQ(RoomsInDatabase().size(), 6u);
}

TEST_P(ClientApplyDatabaseTest, AFailingRowLeavesTheDatabaseAsItWasAndIsTakenBack) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  client.Open();
  // The edit sets room 101 to 9 beds and comes before the insert. The insert of 102 then breaks
  // the UNIQUE constraint, so the whole apply fails.
  client.Edit();
  client.SetFieldValue(u"Beds", Value::Integer(9));
  client.Post();
  client.Append();
  client.SetFieldValue(u"Number", Value::Text(u"102"));  // taken: the UNIQUE constraint refuses it
  client.Post();
  try {
    client.ApplyUpdates(0);
    FAIL() << "the apply must fail";
  } catch (const EGeneralError& e) {
    const String& message = e.Message();
    // The message starts with the client's prefix, carries the database's constraint text, and
    // ends with the statement the query generated.
    EXPECT_EQ(message.rfind(u"TBasicClient.ApplyUpdates: ", 0), 0u) << ToUtf8(message);
    EXPECT_TRUE(Contains(message, u"UNIQUE")) << ToUtf8(message);
    EXPECT_TRUE(
        Contains(message, u"\rTExtQuery.SQL (may be incorrect SQL): /*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Rooms"))
        << ToUtf8(message);
  }
  // Nothing from this apply stays in the database: the earlier edit is rolled back along with the
  // insert.
  EXPECT_EQ(RoomsInDatabase(), (std::vector<std::string>{"1:101:1", "2:102:2", "3:103:3"}))
      << "the edit before the failing row is not left written";
  EXPECT_EQ(client.RecordCount(), 3) << "the failed insert was taken back";
  EXPECT_EQ(client.ChangeCount(), 1) << "the edit is still pending";
  // Because the edit was still pending, applying again writes only it, and room 101 ends with 9
  // beds.
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  EXPECT_EQ(RoomsInDatabase().front(), "1:101:9");
}

TEST_P(ClientApplyDatabaseTest, ARowDeletedMeanwhileByAnotherConnectionFailsTheApply) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  // With re-raising off, ExtApplyUpdates reports the failure through its result and the failed
  // count instead of throwing.
  client.SetReRaiseReconcileError(false);
  client.Open();
  EditBeds(client, {7, 8});
  // This removes room 102 after the client read it, so the client's edit of that row finds no row
  // to change.
  other.Execute(u"DELETE FROM Rooms WHERE Number = '102'");

  int failed = 0;
  EXPECT_FALSE(client.ExtApplyUpdates(failed));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(client.ReconciledError(), u"Record not found or changed by another user");
  // Room 101 still has 1 bed, so its edit was not left written either. Of the two changes only
  // 101's stays pending.
  EXPECT_EQ(RoomsInDatabase(), (std::vector<std::string>{"1:101:1", "3:103:3"}));
  EXPECT_EQ(client.ChangeCount(), 1) << "the row that still exists keeps its change";
}

// Rows are found by their key only and only the changed columns are written:
// another connection's change to another column stays, and to the same
// column the apply's value is the last one written.
TEST_P(ClientApplyDatabaseTest, ARowChangedMeanwhileByAnotherConnectionKeepsItsOtherColumns) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  client.Open();
  EditBeds(client, {7, 8});
  other.Execute(u"UPDATE Rooms SET Number = '201' WHERE Id = 1");
  other.Execute(u"UPDATE Rooms SET Beds = 5 WHERE Id = 2");

  // On success the count holds the number of changes written, not a failure count: 2 here.
  int failed = -1;
  EXPECT_TRUE(client.ExtApplyUpdates(failed));
  EXPECT_EQ(failed, 2) << "the number of changes";
  // Room 1 keeps the other connection's Number 201 but gets the client's 7 beds. Room 2 gets 8
  // beds over the other connection's 5.
  EXPECT_EQ(RoomsInDatabase(), (std::vector<std::string>{"1:201:7", "2:102:8", "3:103:3"}));
  EXPECT_EQ(client.ChangeCount(), 0);
}

TEST_P(ClientApplyDatabaseTest, InsideTheCallersTransactionAnApplyIsASavepoint) {
  // The caller's open transaction holds an uncommitted change to room 103 that must survive the
  // failed apply.
  state.BeginTrans();
  state.Execute(u"UPDATE Rooms SET Beds = 4 WHERE Number = '103'");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&rooms);
  TBasicClient& client = query.Client();
  client.Open();
  client.Append();
  client.SetFieldValue(u"Number", Value::Text(u"101"));  // refused
  client.Post();
  // The refused insert undoes only the apply's own work. The outer transaction and its update of
  // room 103 stay.
  EXPECT_THROW(client.ApplyUpdates(0), EGeneralError);
  EXPECT_TRUE(state.InTransaction()) << "the caller's transaction goes on";
  client.Append();
  client.SetFieldValue(u"Number", Value::Text(u"105"));
  client.Post();
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  state.Commit();
  // Committing the caller's transaction writes both the earlier update (room 103 to 4 beds) and
  // room 105, which got identity 4.
  EXPECT_EQ(RoomsInDatabase(), (std::vector<std::string>{"1:101:1", "2:102:2", "3:103:4", "4:105:-"}));
}

TEST_P(ClientApplyDatabaseTest, ADetailFollowsTheMastersCurrentRow) {
  TExtQuery master(nullptr, &state);
  master.SetTableDef(&rooms);
  // The detail query is created with master as its owner and is not deleted by the test.
  auto* bedQuery = new TExtQuery(&master, &state);
  bedQuery->SetTableDef(&beds);
  // Relation returns the detail it was given, tied to the master through the ROOMBEDS definition.
  TExtQuery* detail = master.Relation(u"ROOMBEDS", bedQuery);
  ASSERT_EQ(detail, bedQuery);
  TBasicClient& client = master.Client();
  client.Open();
  detail->Open();
  // Walks the detail from its first row and collects RoomId. The number of entries is the number
  // of beds the detail selected for the master's current row.
  auto bedsOfDetail = [&] {
    std::vector<std::int64_t> rows;
    for (detail->First(); !detail->Eof(); detail->Next()) rows.push_back(detail->FieldByName(u"RoomId").AsInteger());
    return rows;
  };
  // Moving the master's cursor alone changes the detail's rows: 1, 2 and 3 entries for rooms 101,
  // 102 and 103.
  client.First();
  EXPECT_EQ(bedsOfDetail(), (std::vector<std::int64_t>{1}));
  client.Next();
  EXPECT_EQ(bedsOfDetail(), (std::vector<std::int64_t>{2, 2}));
  client.Next();
  EXPECT_EQ(bedsOfDetail(), (std::vector<std::int64_t>{3, 3, 3}));
}

TEST_P(ClientApplyDatabaseTest, AMasterRowWithANullKeySelectsNoDetailRows) {
  TExtQuery master(nullptr, &state);
  master.SetTableDef(&rooms);
  auto* wingQuery = new TExtQuery(&master, &state);
  wingQuery->SetTableDef(&wings);
  TExtQuery* detail = master.Relation(u"WINGS", wingQuery);
  TBasicClient& client = master.Client();
  client.Open();
  detail->Open();
  EXPECT_EQ(detail->FieldByName(u"WingName").AsString(), u"North");
  // A NULL master key selects nothing, rather than matching detail rows whose key is NULL.
  client.Next();  // room 102 has no wing
  EXPECT_TRUE(detail->IsEmpty());
  client.Next();
  EXPECT_EQ(detail->FieldByName(u"WingName").AsString(), u"South");
}

TEST_P(ClientApplyDatabaseTest, AMasterWithoutACurrentRowClosesItsDetailUntilItHasOneAgain) {
  TExtQuery master(nullptr, &state);
  master.SetTableDef(&rooms);
  auto* bedQuery = new TExtQuery(&master, &state);
  bedQuery->SetTableDef(&beds);
  TExtQuery* detail = master.Relation(u"ROOMBEDS", bedQuery);
  TBasicClient& client = master.Client();
  client.Open();
  detail->Open();
  ASSERT_TRUE(detail->Active());
  client.Close();
  // Filtering Number on 999 leaves the master empty. SetSqlChanged makes the next Open rebuild its
  // statement with the new value.
  master.TableDef()->SetValues(u"Number", Variant(u"999"));
  master.SetSqlChanged();
  client.Open();
  EXPECT_TRUE(client.IsEmpty());
  EXPECT_FALSE(detail->Active()) << "no master row, no detail";
  client.Close();
  // With Number 103 the master has one row again, and the detail reopens with that room's 3 beds.
  master.TableDef()->SetValues(u"Number", Variant(u"103"));
  master.SetSqlChanged();
  client.Open();
  ASSERT_TRUE(detail->Active()) << "the detail closed by the relation opens again";
  EXPECT_EQ(detail->RecordCount(), 3);
}

// Names each instantiation after its driver configuration, so a failure report shows which driver
// failed.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& info) {
  return db::testing::ConfigurationName(info.param);
}

// Only the configurations from DialectConfigurations run this suite.
INSTANTIATE_TEST_SUITE_P(Drivers, ClientApplyDatabaseTest, ::testing::ValuesIn(db::testing::DialectConfigurations()),
                         NameOf);

}  // namespace
}  // namespace rt::framework
