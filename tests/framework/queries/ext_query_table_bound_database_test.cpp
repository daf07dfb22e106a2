// The table-bound query on a real SQLite database, through every driver
// configuration that takes the dialect step (the embedded driver on Linux;
// the ODBC driver with the SQLite ODBC driver behind it, under Wine too):
// open by example, insert, edit, delete and count, with the rows checked in
// the database afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"

namespace rt::framework {
namespace {

using db::testing::DriverConfiguration;

// One row as Rows() reads it back; Arrival is left out, and amountCount is the Currency's count
// for Amount. The defaulted == lets EXPECT_EQ compare whole vectors of rows field by field.
struct Guest {
  int id;
  String name;
  std::int64_t amountCount;
  bool vip;
  bool operator==(const Guest&) const = default;
};

class TableBoundDatabaseTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    const db::ConnectionParams driver = db::testing::DriverParams(GetParam(), folder.Join("hotel.db"));
    try {
      // The database file is created through a connection object that is thrown away at once, so
      // `state` below opens a file that already exists.
      db::CreateConnection(db::testing::DriverOf(GetParam()))->CreateOrOpen(driver);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      // GTEST_SKIP inside the catch returns from SetUp, so the test body does not run for this
      // configuration.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      // FAIL returns from SetUp as well, so the body never runs against a database that was not
      // made.
      FAIL() << "The database cannot be made (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what();
#endif
    }
    // The state as the access adapter opens one.
    TNameValueList params;
    params.Add(String(kParamDriver) + u"=" + db::testing::DriverOf(GetParam()));
    // Only the keys the driver parameters actually hold are passed on; a missing one is left out
    // rather than added empty.
    for (StringView name : {u"Database", u"OdbcDriver", u"Dialect"})
      if (const auto value = driver.Get(name)) params.Add(String(name) + u"=" + *value);
    state.SetupConnection(u"1", params, false, 2000);
    // Statements are run only after the state is marked connected, so this comes before the CREATE
    // TABLE.
    state.SetConnected(true);
    state.Execute(
        u"CREATE TABLE Guests (GuestNumber INT PRIMARY KEY, Name VARCHAR(50), Amount DECIMAL(19,4), "
        u"Vip BIT, Arrival DATETIME)");
    // The items are added in name order, and only GuestNumber gets true as its first flag. Amount
    // is defined as currency to match the DECIMAL(19,4) column.
    def.Add(u"Amount", true, 10, TFieldType::ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
    def.Add(u"Arrival", TFieldType::ftTimeStamp, 8, false, true, false, 0, 0, u"", u"", u"", u"");
    def.Add(u"GuestNumber", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
    def.Add(u"Name", TFieldType::ftString, 50, false, true, false, 0, 0, u"", u"", u"", u"");
    def.Add(u"Vip", TFieldType::ftBoolean, 1, false, true, false, 0, 0, u"", u"", u"", u"");
  }

  // Every query made here shares the one `def`, so values set through one query sit in the
  // definition the next query sees. Writes therefore pass true as ExecSQL's second argument, which
  // clears them.
  std::unique_ptr<TExtQuery> NewQuery() {
    auto query = std::make_unique<TExtQuery>(nullptr, &state);
    query->SetTableDef(&def);
    return query;
  }

  void InsertGuest(const Guest& guest) {
    auto query = NewQuery();
    query->Insert();
    query->SetAsInteger(u"GuestNumber", guest.id);
    query->SetAsString(u"Name", guest.name);
    query->SetAsCurrency(u"Amount", tools::Currency::FromCount(guest.amountCount));
    query->SetAsBoolean(u"Vip", guest.vip);
    query->SetAsSQLTimeStamp(u"Arrival", {2014, 11, 29, 14, 0, 0, 0});
    // ExecSQL returns the number of rows affected, so exactly one row must have been inserted.
    EXPECT_EQ(query->ExecSQL(false, true), 1);
  }

  // The rows as the database holds them, read with a plain statement.
  std::vector<Guest> Rows() {
    // This query has no table definition, so its SQL text goes to the database unchanged.
    TExtQuery plain(nullptr, &state);
    plain.SQL().Add(u"SELECT GuestNumber, Name, Amount, Vip FROM Guests ORDER BY GuestNumber");
    plain.Open();
    std::vector<Guest> rows;
    for (; !plain.Eof(); plain.Next()) {
      rows.push_back({static_cast<int>(plain.FieldByName(u"GuestNumber").AsInteger()),
                      plain.FieldByName(u"Name").AsString(), plain.FieldByName(u"Amount").AsCurrency().Count(),
                      plain.FieldByName(u"Vip").AsBoolean()});
    }
    return rows;
  }

  // Members are destroyed in reverse order, so `def` and `state` go before the temporary folder
  // that holds the database file.
  platform::testing::TempFolder folder;
  TPSQLConnection state;
  TTableDef def{u"Guests"};
};

TEST_P(TableBoundDatabaseTest, InsertOpenByExampleEditDeleteAndCount) {
  InsertGuest({1, u"Ann", 125000, true});
  InsertGuest({2, u"Bo", 0, false});
  // The apostrophe checks that values reach SQLite as bound parameters rather than spliced into
  // the text, and -5000 checks that a negative amount survives the trip.
  InsertGuest({3, u"O'Hara", -5000, false});
  EXPECT_EQ(Rows(),
            (std::vector<Guest>{{1, u"Ann", 125000, true}, {2, u"Bo", 0, false}, {3, u"O'Hara", -5000, false}}));

  // Open by example.
  auto query = NewQuery();
  // A value set before Open becomes a WHERE condition on its column; this is "open by example".
  query->SetAsString(u"Name", u"O'Hara");
  query->Open();
  ASSERT_FALSE(query->Eof());
  EXPECT_EQ(query->GetAsInteger(u"GuestNumber"), 3);
  EXPECT_EQ(query->GetAsCurrency(u"Amount"), tools::Currency::FromCount(-5000));
  // Arrival was never set in this query but is read back from the row, checking the DATETIME round
  // trip.
  EXPECT_EQ(query->GetAsSQLTimeStamp(u"Arrival"), (TSQLTimeStamp{2014, 11, 29, 14, 0, 0, 0}));
  query->Next();
  EXPECT_TRUE(query->Eof());
  query->Reset();
  query->SetAsInteger(u"GuestNumber", 2);
  // Greater-than together with equals makes >=, so GuestNumber >= 2 matches rows 2 and 3.
  query->SetOperator(u"GuestNumber", {TOperatorInWhere::oiwGreaterThan, TOperatorInWhere::oiwEquals});
  // A negative sort number sorts descending, so the first row is 3, O'Hara, and the count is 2.
  query->TableDef()->GetItem(u"GuestNumber").SortNumber = -1;
  query->Open();
  EXPECT_EQ(query->RecordCount(), 2);
  EXPECT_EQ(query->GetAsString(u"Name"), u"O'Hara");
  query->Reset();

  // Edit: the values before Edit choose the row, those after it are written.
  query->SetAsInteger(u"GuestNumber", 2);
  // Edit turns the GuestNumber = 2 set before it into the WHERE part and clears the values. The
  // Name and Vip set afterwards become the SET list.
  query->Edit();
  query->SetAsString(u"Name", u"Bo Berg");
  query->SetAsBoolean(u"Vip", true);
  EXPECT_EQ(query->ExecSQL(false, true), 1);

  // Delete.
  query->SetAsInteger(u"GuestNumber", 1);
  // Delete takes GuestNumber = 1 as its condition.
  query->Delete();
  EXPECT_EQ(query->ExecSQL(false, true), 1);
  EXPECT_EQ(Rows(), (std::vector<Guest>{{2, u"Bo Berg", 0, true}, {3, u"O'Hara", -5000, false}}));

  // Count, with and without conditions.
  EXPECT_EQ(NewQuery()->Count(), 2);
  // Vip = true matches only row 2 after the edit, so the count is 1.
  auto vips = NewQuery();
  vips->SetAsBoolean(u"Vip", true);
  EXPECT_EQ(vips->Count(), 1);
}

TEST_P(TableBoundDatabaseTest, ListsFindTheirRowsAndAListFromOutsideStaysAValue) {
  InsertGuest({1, u"Ann", 0, false});
  InsertGuest({2, u"Bo", 0, false});
  InsertGuest({3, u"O'Hara", 0, false});
  struct Case {
    const char16_t* column;
    const char16_t* list;
    int rows;
  };
  // The first three lists are plain values and match rows. The other four are not plain numbers,
  // so each item is bound as a text parameter, as in the scripted test; such a text matches no
  // GuestNumber and gives 0 rows.
  const Case cases[] = {
      {u"GuestNumber", u"1, 3", 2},
      {u"GuestNumber", u"-1,2", 1},
      {u"Name", u"'Ann','O''Hara'", 2},
      {u"GuestNumber", u"1) OR (1=1", 0},
      {u"GuestNumber", u"1 OR 1=1 --", 0},
      {u"GuestNumber", u"1); DELETE FROM Guests; --", 0},
      {u"GuestNumber", u"SELECT GuestNumber FROM Guests", 0},
  };
  for (const Case& c : cases) {
    auto query = NewQuery();
    query->SetAsCSV(c.column, c.list);
    query->Open();
    EXPECT_EQ(query->RecordCount(), c.rows) << ToUtf8(c.list);
  }
  // All three rows are still there, so the DELETE inside a list never ran as a statement.
  EXPECT_EQ(Rows().size(), 3u);
}

std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& info) {
  // Names each instantiation after its driver configuration, so a failure shows which driver path
  // broke.
  return db::testing::ConfigurationName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TableBoundDatabaseTest, ::testing::ValuesIn(db::testing::DialectConfigurations()),
                         NameOf);

}  // namespace
}  // namespace rt::framework
