// The table access classes on open queries over a real embedded database
// made from the hotel schema: every property of every class written into a
// new row of the open client, applied, then read back from the rows of a
// fresh query; and a column that only an open dataset has.

#include <gtest/gtest.h>

#include <cmath>

#include "db/drivers.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/framework/data/access/access_cases.h"

namespace rt::framework {
namespace {

using testing::AccessClassCases;
using testing::Kind;
using testing::Sample;
using testing::SampleFor;

class TableAccessDatabaseTest : public ::testing::Test {
 protected:
  // Initialization runs once before the suite's first test and Finalization once after its last,
  // so every test's queries and table definitions fall between the two.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // Each test gets a new database file in its own temporary folder, so every table starts empty
  // and rows written by one test never reach another.
  void SetUp() override {
    db::ConnectionParams params;
    params.Set(u"HostName", u"localhost");
    params.Set(u"Database", FromUtf8(folder.Join("hotel.db")));
    // The throwaway connection only makes the database file; the session state below then opens
    // that same file through the sqlite driver.
    db::CreateConnection(u"sqlite")->CreateOrOpen(params);
    TNameValueList stateParams;
    stateParams.Add(String(kParamDriver) + u"=sqlite");
    stateParams.Add(u"Database=" + FromUtf8(folder.Join("hotel.db")));
    state.SetupConnection(u"1", stateParams, false, 2000);
    // The state must count as connected before the schema statements run, since they are executed
    // through it.
    state.SetConnected(true);
    for (const String& statement : schema::EmbeddedSchemaStatements()) state.Execute(statement);
  }

  // Whether the property has a column of the definition that the caller
  // writes (an identity is the database's to give).
  static bool Writable(const TTableDef& def, const String& name) {
    // Exist gives a negative index for a property with no column in the definition. Such
    // properties, and auto-increment columns the database fills itself, are skipped by writer and
    // reader alike, so both loops count positions the same way.
    const int index = def.Exist(name);
    return index >= 0 && def.Items(index).DataType != TFieldType::ftAutoInc;
  }

  platform::testing::TempFolder folder;
  TPSQLConnection state;
};

void ExpectSame(const Sample& read, const Sample& written) {
  // Date-times are days as a double, so they are compared within one second (1/86400 of a day)
  // rather than exactly; every other kind must match exactly, alternative included.
  if (const double* days = std::get_if<double>(&written)) {
    ASSERT_TRUE(std::holds_alternative<double>(read));
    EXPECT_LT(std::fabs(std::get<double>(read) - *days), 1.0 / 86400.0);
  } else {
    EXPECT_EQ(read, written);
  }
}

TEST_F(TableAccessDatabaseTest, EveryPropertyWrittenIntoANewRowReadsBackFromTheDatabase) {
  for (const auto& c : AccessClassCases()) {
    SCOPED_TRACE(ToUtf8(c.className));
    {
      // The writer lives in its own block, so it is gone once its updates are applied and the
      // reader below sees only what reached the database.
      TExtQuery writer(nullptr, &state);
      writer.SetTableDef(&c.definition());
      TBasicClient& client = writer.Client();
      client.Open();
      client.Append();
      // Counts only the written properties; the reader advances it the same way, so each property
      // is compared with the very sample it was given.
      int position = 0;
      for (const auto& p : c.properties)
        if (Writable(c.definition(), p.name)) p.write(writer, SampleFor(p.kind, position++, p.name));
      client.Post();
      ASSERT_TRUE(client.ExtApplyUpdates());
    }
    TExtQuery reader(nullptr, &state);
    reader.SetTableDef(&c.definition());
    reader.Open();
    // This table held no rows before, so the reader's current row is the one just applied.
    ASSERT_FALSE(reader.IsEmpty());
    int position = 0;
    for (const auto& p : c.properties) {
      if (!Writable(c.definition(), p.name)) continue;
      SCOPED_TRACE(ToUtf8(p.name));
      ExpectSame(p.read(reader), SampleFor(p.kind, position++, p.name));
    }
  }
}

// On an open client a write goes into the appended row; the definition's attribute must stay null,
// unlike a closed write, which becomes a WHERE condition.
TEST_F(TableAccessDatabaseTest, OnAnOpenClientAWriteChangesTheCurrentRow) {
  for (const auto& c : AccessClassCases()) {
    SCOPED_TRACE(ToUtf8(c.className));
    TExtQuery query(nullptr, &state);
    query.SetTableDef(&c.definition());
    TBasicClient& client = query.Client();
    client.Open();
    client.Append();
    int position = 0;
    for (const auto& p : c.properties) {
      if (!Writable(c.definition(), p.name)) continue;
      SCOPED_TRACE(ToUtf8(p.name));
      const Sample sample = SampleFor(p.kind, position++, p.name);
      p.write(query, sample);
      ExpectSame(p.read(query), sample);
      EXPECT_TRUE(query.TableDef()->GetItem(p.name).FieldValue.IsNull()) << "not a query-by-example value";
    }
    // Cancel drops the appended row, so nothing is posted for the next class.
    client.Cancel();
  }
}

TEST_F(TableAccessDatabaseTest, CustomerNumberWrittenBeforeOpeningSelectsThatCustomer) {
  state.Execute(u"INSERT INTO Customer (CustomerNumber, LASTNAME) VALUES (1, 'Berg'), (2, 'Lund')");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  TCustomerAccess customer(query);
  // Written before Open, the number becomes the WHERE condition, so of the two rows only customer
  // 2 comes back.
  customer.SetCustomerNumber(2);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(customer.LASTNAME(), u"Lund");
  EXPECT_EQ(customer.CustomerNumber(), 2);
}

TEST_F(TableAccessDatabaseTest, CustomerGroupIdReadsFromAnOpenDatasetThatHasTheColumn) {
  state.Execute(u"INSERT INTO Customer (CustomerNumber) VALUES (7)");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  // The select adds a computed CustomerGroupID column, which the access class reads from the
  // dataset although the definition has no such column.
  query.SelectSQL().Add(u"SELECT C.*, 12 AS CustomerGroupID FROM Customer C");
  query.Open();
  EXPECT_EQ(TCustomerAccess(query).CustomerGroupID(), 12);
}

TEST_F(TableAccessDatabaseTest, AColumnTheOpenResultLacksFails) {
  state.Execute(u"INSERT INTO Customer (CustomerNumber) VALUES (7)");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  query.Open();
  // The plain select has no CustomerGroupID column, so the read throws.
  EXPECT_ANY_THROW(static_cast<void>(TCustomerAccess(query).CustomerGroupID()));
}

}  // namespace
}  // namespace rt::framework
