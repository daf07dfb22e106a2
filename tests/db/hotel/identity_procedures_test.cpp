// The hotel's counter procedure GetNextNumber on the embedded database, over
// every configuration that runs T-SQL through the dialect session (the
// embedded driver, and the ODBC driver with the SQLite ODBC driver behind
// it): which counter row a call takes, what it writes, its catalogue entry,
// its failures, and two sessions drawing from one counter at once.

#include "db/hotel/identity_procedures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/db/driver_configurations.h"
#include "tests/db/hotel/hotel_test_database.h"
#include "tools/date_helpers.h"

namespace rt::db::hotel {
namespace {

using platform::testing::TempFolder;
using testing::DriverConfiguration;

// The declared type comes from the value itself, so Value::Text makes a text parameter and a NULL
// Value takes the NULL value's type.
Param In(StringView name, Value value) {
  return Param{String(name), value.Type(), ParamDirection::kInput, std::move(value)};
}

// The call as the framework's stored-procedure object makes it.
std::vector<Param> Call(StringView table, std::int64_t increase, std::optional<std::int64_t> hotel,
                        std::optional<std::int64_t> department = std::nullopt, StringView date = u"20141201") {
  // Identity is an output parameter starting NULL, placed third as in the catalogue's order; the
  // procedure writes the drawn number into it.
  std::vector<Param> params = {In(u"TableName", Value::Text(String(table))), In(u"Increase", Value::Integer(increase)),
                               Param{u"Identity", FieldType::kInteger, ParamDirection::kOutput, Value()}};
  // No hotel or department is sent as NULL, not as -1.
  params.push_back(In(u"HotelCustomerNumber", hotel ? Value::Integer(*hotel) : Value()));
  params.push_back(In(u"LoginPkDepartment", department ? Value::Integer(*department) : Value()));
  // The change date is text in yyyymmdd form.
  params.push_back(In(u"AChangeDate", Value::Text(String(date))));
  return params;
}

// Finds the output by name; -999, a number no counter here yields, stands for a NULL output or a
// missing parameter.
std::int64_t IdentityOf(const std::vector<Param>& params) {
  for (const Param& param : params)
    if (param.name == u"Identity") return param.value.IsNull() ? -999 : param.value.AsInteger();
  ADD_FAILURE() << "no Identity parameter";
  return -999;
}

// One connection per test on a fresh file, counters seeded in SetUp, for each dialect
// configuration.
class IdentityProceduresTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    RegisterIdentityProcedures();
    db_ = Open();
    if (db_ == nullptr) return;
    for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
    // -1 in HotelCustomerNumber or FkDepartment marks the row that is not particular to a hotel or
    // department.
    Run(u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField) VALUES "
        u"('RESERVATIONIDENTITY', -1, -1, 100), "  // shared by all hotels
        u"('RESERVATIONIDENTITY', 12, -1, 500), "  // hotel 12's own
        u"('BILLIDENTITY', -1, -1, 7000), "        // bills of no department
        u"('BILLIDENTITY', -1, 3, 3000), "         // department 3's bills
        u"('INVOICEIDENTITY', -1, -1, 40), "       // invoices, also in IdentityInvoice
        u"('CUSTOMERIDENTITY', -1, -1, NULL)");    // never drawn yet
    // Invoice counters are read from IdentityInvoice, not from IdentityFields.
    Run(u"INSERT INTO IdentityInvoice (DBTableName, HotelCustomerNumber, IdentityField) VALUES "
        u"('INVOICEIDENTITY', -1, 80000), ('INVOICEIDENTITY', 12, 90000)");
  }
  // Registers again in case a test unregistered the procedure.
  void TearDown() override { RegisterIdentityProcedures(); }

  // Serves both SetUp and the second session of the concurrency test, on the same file.
  std::unique_ptr<Connection> Open() { return testing::OpenHotelTestDatabase(GetParam(), folder_.Join("hotel.db")); }
  void Run(StringView sql) { db_->Execute(sql); }
  // Returns -999 for NULL, so a never-drawn counter can be told apart.
  std::int64_t Number(StringView sql) {
    const Value value = db_->Execute(sql).rows.rows.at(0).at(0);
    return value.IsNull() ? -999 : value.AsInteger();
  }
  // params is taken by value because the call writes Identity into it.
  std::int64_t Draw(std::vector<Param> params) {
    db_->CallProcedure(kGetNextNumber, params);
    return IdentityOf(params);
  }

  TempFolder folder_;
  std::unique_ptr<Connection> db_;
};

// The catalogue lists the six parameters in call order, Identity included.
TEST_P(IdentityProceduresTest, TheCatalogueListsTheProcedureWithItsParameters) {
  const std::vector<Param> name = {In(u"Name", Value::Text(kGetNextNumber))};
  EXPECT_EQ(db_->Execute(u"SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = :Name AND xtype = 'P'", name)
                .rows.rows.at(0)
                .at(0)
                .AsInteger(),
            1);
  std::vector<String> listed;
  for (const auto& row : db_->Execute(u"SELECT c.name FROM syscolumns c WITH (NOLOCK) JOIN sysobjects o WITH "
                                      u"(NOLOCK) ON o.id = c.id WHERE o.name = :Name ORDER BY c.colid",
                                      name)
                             .rows.rows)
    listed.push_back(row.at(0).AsString());
  EXPECT_EQ(listed, (std::vector<String>{u"@TableName", u"@Increase", u"@Identity", u"@HotelCustomerNumber",
                                         u"@LoginPkDepartment", u"@AChangeDate"}));
}

// Cases run in order on shared data. The shared reservation row is at 101 after the first case, so
// a step of 5 for hotel 13 gives 106. Department 4 has no bill row, so bills fall back to 7000 and
// give 7001. Hotel 12's invoices step 2 from 90000 to 90002. A NULL counter counts from 0, so the
// first draw is 1.
TEST_P(IdentityProceduresTest, ACallTakesTheMostParticularCounterRowThereIs) {
  struct Case {
    const char* what;
    const char16_t* table;
    std::int64_t increase;
    std::optional<std::int64_t> hotel;
    std::optional<std::int64_t> department;
    std::int64_t number;
    const char16_t* check;  // the row that took the step
    std::int64_t stored;
  };
  const Case cases[] = {
      {"the shared row, no hotel given", u"RESERVATIONIDENTITY", 1, std::nullopt, std::nullopt, 101,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
       u"HotelCustomerNumber = -1",
       101},
      {"the hotel's own row", u"RESERVATIONIDENTITY", 1, 12, -1, 501,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
       u"HotelCustomerNumber = 12",
       501},
      {"a hotel without its own row: the shared row", u"RESERVATIONIDENTITY", 5, 13, -1, 106,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
       u"HotelCustomerNumber = -1",
       106},
      {"the department's bills", u"BILLIDENTITY", 1, -1, 3, 3001,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'BILLIDENTITY' AND FkDepartment = 3", 3001},
      {"a department without its own bills", u"BILLIDENTITY", 1, 12, 4, 7001,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'BILLIDENTITY' AND FkDepartment = -1", 7001},
      {"invoices from IdentityInvoice", u"INVOICEIDENTITY", 1, -1, -1, 80001,
       u"SELECT IdentityField FROM IdentityInvoice WHERE DBTableName = 'INVOICEIDENTITY' AND "
       u"HotelCustomerNumber = -1",
       80001},
      {"a hotel's invoices from IdentityInvoice", u"INVOICEIDENTITY", 2, 12, 3, 90002,
       u"SELECT IdentityField FROM IdentityInvoice WHERE DBTableName = 'INVOICEIDENTITY' AND "
       u"HotelCustomerNumber = 12",
       90002},
      {"a counter never drawn counts from 0", u"CUSTOMERIDENTITY", 1, -1, -1, 1,
       u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'CUSTOMERIDENTITY'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Draw(Call(c.table, c.increase, c.hotel, c.department)), c.number);
    EXPECT_EQ(Number(c.check), c.stored);
  }
  // Invoices step only their IdentityInvoice rows.
  EXPECT_EQ(Number(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'INVOICEIDENTITY'"), 40)
      << "the invoice row of IdentityFields stays as it was";
}

// Only the row drawn gets a ChangeDate; the date '20141201' is stored as a date beginning
// 2014-12-01.
TEST_P(IdentityProceduresTest, TheChangeDateIsTheDayGiven) {
  Draw(Call(u"RESERVATIONIDENTITY", 1, 12, -1, u"20141201"));
  const Value stored = db_->Execute(
                              u"SELECT ChangeDate FROM IdentityFields WHERE DBTableName = "
                              u"'RESERVATIONIDENTITY' AND HotelCustomerNumber = 12")
                           .rows.rows.at(0)
                           .at(0);
  ASSERT_FALSE(stored.IsNull());
  EXPECT_EQ(ToUtf8(stored.AsString()).substr(0, 10), "2014-12-01");
  EXPECT_EQ(Number(u"SELECT COUNT(*) FROM IdentityFields WHERE ChangeDate IS NOT NULL"), 1) << "only the row drawn";
}

// Within one transaction the second draw sees the first's step, 101 then 102. Rollback returns the
// counter to 100; a committed draw leaves it at 101.
TEST_P(IdentityProceduresTest, InsideTheCallersTransactionTheStepGoesWithIt) {
  db_->BeginTransaction(IsolationLevel::kReadCommitted);
  EXPECT_EQ(Draw(Call(u"RESERVATIONIDENTITY", 1, -1)), 101);
  EXPECT_EQ(Draw(Call(u"RESERVATIONIDENTITY", 1, -1)), 102);
  db_->Rollback();
  EXPECT_EQ(Number(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
                   u"HotelCustomerNumber = -1"),
            100);
  db_->BeginTransaction(IsolationLevel::kReadCommitted);
  EXPECT_EQ(Draw(Call(u"RESERVATIONIDENTITY", 1, -1)), 101);
  db_->Commit();
  EXPECT_EQ(Number(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
                   u"HotelCustomerNumber = -1"),
            101);
}

// No failing call changes a counter or adds one. SUM skips the NULL counter: 100 + 500 + 7000 +
// 3000 + 40 = 11640. Six rows still means no ALLOTMENTIDENTITY row was created.
TEST_P(IdentityProceduresTest, FailuresSayWhatIsWrongAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<Param> params;
    const char* message;
  };
  // Drops TableName, the first parameter, to leave it unsupplied.
  std::vector<Param> noTable = Call(u"X", 1, -1);
  noTable.erase(noTable.begin());
  const Case cases[] = {
      {"no such counter", Call(u"ALLOTMENTIDENTITY", 1, 12),
       "GetNextNumber: there is no counter 'ALLOTMENTIDENTITY' for the hotel customer 12"},
      {"no table name", noTable,
       "Procedure or function 'GetNextNumber' expects parameter '@TableName', which was not supplied."},
      {"a date that is none", Call(u"RESERVATIONIDENTITY", 1, -1, -1, u"20141341"),
       "Conversion failed when converting date and/or time from character string."},
      {"a step that is no number",
       {In(u"TableName", Value::Text(u"RESERVATIONIDENTITY")), In(u"Increase", Value::Text(u"one"))},
       "Error converting data type varchar to int."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Param> params = c.params;
    try {
      db_->CallProcedure(kGetNextNumber, params);
      ADD_FAILURE() << "the call went through";
    } catch (const DbError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
  }
  EXPECT_EQ(Number(u"SELECT SUM(IdentityField) FROM IdentityFields"), 100 + 500 + 7000 + 3000 + 40);
  EXPECT_EQ(Number(u"SELECT COUNT(*) FROM IdentityFields"), 6) << "no counter made";
}

// Two connections on one file each draw 1000 numbers from hotel 12's counter, which starts at 500.
// Between them they must get 2000 distinct numbers, 501 through 2500, rising on each side, and the
// counter ends at 2500.
TEST_P(IdentityProceduresTest, TwoSessionsDrawingAtOnceNeverGetTheSameNumber) {
  constexpr int kDraws = 1000;
  std::unique_ptr<Connection> second = Open();
  ASSERT_NE(second, nullptr);
  std::vector<std::int64_t> numbers[2];
  // An exception escaping a thread would end the process, so each side keeps its message here for
  // the checks after join.
  std::string failures[2];
  // The first draws each in the procedure's own transaction, the others in
  // the caller's, a batch a transaction (each commit waits for the disk).
  constexpr int kOwn = 100;
  constexpr int kBatch = 25;
  const auto draw = [&](Connection& connection, int side) {
    try {
      for (int i = 0; i < kDraws; ++i) {
        const bool batched = i >= kOwn;
        // Batches begin at i = 100, 125, ... and end at 124, 149, .... The 900 batched draws make
        // exactly 36 batches, so the last ends at i = 999. The i == kDraws - 1 test also closes a
        // batch left partial.
        if (batched && (i - kOwn) % kBatch == 0) connection.BeginTransaction(IsolationLevel::kReadCommitted);
        std::vector<Param> params = Call(u"RESERVATIONIDENTITY", 1, 12);
        connection.CallProcedure(kGetNextNumber, params);
        numbers[side].push_back(IdentityOf(params));
        if (batched && ((i - kOwn) % kBatch == kBatch - 1 || i == kDraws - 1)) connection.Commit();
      }
    } catch (const std::exception& e) {
      failures[side] = e.what();
    }
  };
  // std::ref hands each thread its connection by reference, not a copy.
  std::thread one(draw, std::ref(*db_), 0);
  std::thread two(draw, std::ref(*second), 1);
  one.join();
  two.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
  std::set<std::int64_t> distinct;
  for (const auto& side : numbers) {
    EXPECT_EQ(side.size(), static_cast<std::size_t>(kDraws));
    for (std::size_t i = 1; i < side.size(); ++i) EXPECT_LT(side[i - 1], side[i]) << "each side counts up";
    distinct.insert(side.begin(), side.end());
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(2 * kDraws));
  EXPECT_EQ(*distinct.begin(), 501);
  EXPECT_EQ(*distinct.rbegin(), 500 + 2 * kDraws);
  EXPECT_EQ(Number(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
                   u"HotelCustomerNumber = 12"),
            500 + 2 * kDraws);
}

// After unregistering, a call throws and the catalogue lists no GetNextNumber; TearDown registers
// it again.
TEST_P(IdentityProceduresTest, UnregisteredItIsUnknownToTheDatabase) {
  UnregisterIdentityProcedures();
  std::vector<Param> params = Call(u"RESERVATIONIDENTITY", 1, -1);
  EXPECT_THROW(db_->CallProcedure(kGetNextNumber, params), DbError);
  EXPECT_EQ(Number(u"SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE xtype = 'P' AND name = 'GetNextNumber'"), 0);
}

// Names each instantiation after its driver configuration.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& configuration) {
  return testing::ConfigurationName(configuration.param);
}

// Only the configurations that run T-SQL through the dialect session.
INSTANTIATE_TEST_SUITE_P(Dialect, IdentityProceduresTest, ::testing::ValuesIn(testing::DialectConfigurations()),
                         NameOf);

}  // namespace
}  // namespace rt::db::hotel
