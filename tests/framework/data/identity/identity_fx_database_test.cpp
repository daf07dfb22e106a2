// The identity counters on a real embedded hotel database, through each
// backend this build has: a missing counter made and drawn from, numbers
// drawn inside the caller's transaction, the bill series per department in
// single- and multi-hotel set-ups.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/error.h"
#include "framework/data/identity/identity_fx.h"
#include "framework/data/morvane_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "framework/util/format_settings.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;

// Parameterised over each backend in testing::Backends(). Every test gets a new database in a
// temporary folder, seeded with two hotel customers and several identity counters.
class IdentityFXDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  // The definition unit is started once per suite and outlives every test's own unit starts and
  // stops.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  void SetUp() override {
    env_.computerName = u"DESK-7";
    env_.now = {2014, 12, 1, 9, 15, 30, 0};
    scopedEnv_.emplace(env_);
    ResetFormatSettings();
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    // A null connection means this backend made no database, so SetUp returns before seeding or
    // starting any unit.
    if (db_ == nullptr) return;
    // Customer 11 is local hotel 1 and customer 12 is hotel 2. Both are of type 7, the customer
    // type the overview query joins on.
    db_->Execute(
        u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
        u"MarkAsDeleted) VALUES (11, 7, 'Tarnholme', 1, 1, 0), (12, 7, 'Strand', 2, 0, 0)");
    // Bill series: the general one, departments 3 and 12 of their own, a
    // hotel's, and one of a department 0; a reservation series of department 5.
    db_->Execute(
        u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField) VALUES "
        u"('BILLIDENTITY', -1, -1, 7000), ('BILLIDENTITY', -1, 3, 3000), ('RESERVATIONIDENTITY', -1, 5, 10), "
        u"('BILLIDENTITY', 12, 0, 100), ('BILLIDENTITY', -1, 12, 12000)");
    StartUnits();
  }
  void TearDown() override {
    StopUnits();
    ResetFormatSettings();
    scopedEnv_.reset();
  }

  // Starts the units and binds the session pool to the same UserId.Sys file the database was made
  // with. StopUnits stops them in the opposite order, except that the pool stops before the
  // broadcaster.
  void StartUnits() {
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    THotelSetupKLUnitController::Initialization();
    TCustomerFXUnitController::Initialization();
    THotelSetupFXUnitController::Initialization();
    THotelSetupMXUnitController::Initialization();
    TIdentityFXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  void StopUnits() {
    TIdentityFXUnitController::Finalization();
    THotelSetupMXUnitController::Finalization();
    THotelSetupFXUnitController::Finalization();
    TCustomerFXUnitController::Finalization();
    THotelSetupKLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  // Replaces one HotelSetup key, stored under user group 1. It then clears the setup cache, so the
  // next read of the setting sees the new value rather than a cached one.
  void Store(StringView key, StringView value) {
    db_->Execute(u"DELETE FROM HotelSetup WHERE SEARCHKEY = '" + String(key) + u"'");
    db_->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue, UserGroup) VALUES ('" + String(key) + u"', '" +
                 String(value) + u"', 1)");
    THotelSetupTX::CacheClear();
  }
  // Renders each result row as its columns joined by '|', with '-' for NULL. A whole query result
  // can then be compared as a vector of strings.
  std::vector<std::string> Rows(StringView sql) {
    std::vector<std::string> rows;
    for (const auto& row : db_->Execute(sql).rows.rows) {
      std::string text;
      for (std::size_t i = 0; i < row.size(); ++i)
        text += (i == 0 ? "" : "|") + (row[i].IsNull() ? "-" : ToUtf8(row[i].AsString()));
      rows.push_back(text);
    }
    return rows;
  }

  std::string File() const { return folder_.Join("hotel.db"); }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

TEST_P(IdentityFXDatabaseTest, GetNextAutoCreateMakesAMissingCounterAndDrawsFromIt) {
  TXState& state = TXState::Get(u"Test.Draw", nullptr, true, true);
  EXPECT_FALSE(TIdentityFX::IdentityExists(TIdentityType::idtProjectCode, 12));
  // Hotel customer 12 has no project code counter, so the first call creates one and draws from
  // it.
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(TIdentityType::idtProjectCode, 12, &state), 2) << "made at 1, then one step";
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(TIdentityType::idtProjectCode, 12, &state), 3) << "made once";
  // Dropping with true keeps the state's work: the counter is still there afterwards. Dropping
  // with false, as in the tests below, undoes it.
  TXState::Drop(&state, true);
  EXPECT_TRUE(TIdentityFX::IdentityExists(TIdentityType::idtProjectCode, 12));
  EXPECT_FALSE(TIdentityFX::IdentityExists(TIdentityType::idtProjectCode, 11)) << "another hotel's counter";
  // After two draws the row holds customer 12, department -1 and value 3. ChangeDate is cut to the
  // day of the draw, whereas CreateIdentity without a state writes the full time stamp, as the
  // notes test below shows.
  EXPECT_EQ(Rows(u"SELECT HotelCustomerNumber, FkDepartment, IdentityField, ChangeDate FROM IdentityFields WHERE "
                 u"DBTableName = 'PROJECTCODEIDENTITY'"),
            std::vector<std::string>{"12|-1|3|2014-12-01 00:00:00"})
      << "the draw's day replaced the time the counter was made";
}

TEST_P(IdentityFXDatabaseTest, AHotelsCounterIsMadeBesideTheSharedOne) {
  // The hotel customer 12 has no reservation series of its own (the shared
  // one is not its), so one of its own is made and drawn from.
  TXState& state = TXState::Get(u"Test.Draw", nullptr, true, true);
  db_->Execute(
      u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField) VALUES "
      u"('RESERVATIONIDENTITY', -1, -1, 900)");
  // Customer 12's own counter is created at 1 and stepped to 2, untouched by the shared row at
  // 900.
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(TIdentityType::idtReservation, 12, &state), 2);
  // Customer -1 reaches the shared row, so 900 + 1 = 901.
  EXPECT_EQ(TIdentityFX::GetNext(TIdentityType::idtReservation, 1, -1, -1, 0, &state), 901) << "the shared one";
  TXState::Drop(&state, true);
}

TEST_P(IdentityFXDatabaseTest, ANumberDrawnInsideATransactionGoesWithIt) {
  TXState& state = TXState::Get(u"Test.Draw", nullptr, true, true);
  // The second argument is the step: 7000 + 1 = 7001, then 7001 + 10 = 7011.
  EXPECT_EQ(TIdentityFX::GetNext(TIdentityType::idtBill, 1, -1, -1, 0, &state), 7001);
  EXPECT_EQ(TIdentityFX::GetNext(TIdentityType::idtBill, 10, -1, -1, 0, &state), 7011);
  // Dropping with false rolls both draws back, leaving the general bill series at its seeded 7000.
  TXState::Drop(&state, false);
  EXPECT_EQ(Rows(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'BILLIDENTITY' AND "
                 u"HotelCustomerNumber = -1 AND FkDepartment = -1"),
            std::vector<std::string>{"7000"});
}

TEST_P(IdentityFXDatabaseTest, CreateIdentityOnAStateIsPartOfItsTransaction) {
  TXState& state = TXState::Get(u"Test.Create", nullptr, true, true);
  // A counter made on a state belongs to that state's transaction, so dropping with false removes
  // it. Made with nullptr, it is written at once with department -1 and the clock's full time
  // stamp.
  TIdentityFX::CreateIdentity(TIdentityType::idtNotes, -1, 50, &state);
  TXState::Drop(&state, false);
  EXPECT_FALSE(TIdentityFX::IdentityExists(TIdentityType::idtNotes, -1));
  TIdentityFX::CreateIdentity(TIdentityType::idtNotes, -1, 50, nullptr);
  EXPECT_EQ(Rows(u"SELECT IdentityField, FkDepartment, ChangeDate FROM IdentityFields WHERE DBTableName = "
                 u"'NOTESIDENTITY'"),
            std::vector<std::string>{"50|-1|2014-12-01 09:15:30"});
}

TEST_P(IdentityFXDatabaseTest, CreatingACounterTwiceFailsAndLeavesTheFirst) {
  TIdentityFX::CreateIdentity(TIdentityType::idtNotes, -1, 50, nullptr);
  // A second create for the same type and customer throws, and the first value of 50 stays.
  EXPECT_ANY_THROW(TIdentityFX::CreateIdentity(TIdentityType::idtNotes, -1, 70, nullptr));
  EXPECT_EQ(Rows(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'NOTESIDENTITY'"),
            std::vector<std::string>{"50"});
  // The reserved state went back to the pool: it is there for the next call.
  TIdentityFX::CreateIdentity(TIdentityType::idtNotes, 11, 1, nullptr);
  EXPECT_TRUE(TIdentityFX::IdentityExists(TIdentityType::idtNotes, 11));
}

TEST_P(IdentityFXDatabaseTest, SeriesCSVListsTheDepartmentsWithBillSeriesOfTheirOwn) {
  // separate and centralType are the values stored for SeparateEconomyByStaffDep and
  // CentralBookingType, and result is the expected list of departments.
  struct Case {
    const char16_t* separate;
    const char16_t* centralType;
    const char* result;
  };
  // Departments 3 and 12 are listed only with separate economy on and a central booking type of 0
  // or 3. Type 7 lists none either way. Neither the department 0 row of customer 12 nor the
  // reservation series of department 5 ever shows up, and neither does the general -1 row.
  const Case cases[] = {
      {u"0", u"0", ""}, {u"1", u"0", "3,12"}, {u"1", u"3", "3,12"}, {u"1", u"7", ""}, {u"0", u"7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.separate) + " / " + ToUtf8(c.centralType));
    Store(u"SeparateEconomyByStaffDep", c.separate);
    Store(u"CentralBookingType", c.centralType);
    EXPECT_EQ(ToUtf8(TIdentityFX::SeriesCSV(TIdentityType::idtBill)), c.result);
    EXPECT_EQ(ToUtf8(TIdentityFX::SeriesCSV(TIdentityType::idtRoom)), c.result) << "whatever the argument";
  }
}

TEST_P(IdentityFXDatabaseTest, SeriesCSVReadsTheCountersOnce) {
  Store(u"SeparateEconomyByStaffDep", u"1");
  EXPECT_EQ(ToUtf8(TIdentityFX::SeriesCSV(TIdentityType::idtBill)), "3,12");
  // A department 8 bill series added after the first call goes unseen until the unit restarts.
  // After the restart the new department comes last, after 3 and 12.
  db_->Execute(
      u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField) VALUES "
      u"('BILLIDENTITY', -1, 8, 8000)");
  EXPECT_EQ(ToUtf8(TIdentityFX::SeriesCSV(TIdentityType::idtBill)), "3,12") << "not read again";
  TIdentityFXUnitController::Finalization();
  TIdentityFXUnitController::Initialization();
  EXPECT_EQ(ToUtf8(TIdentityFX::SeriesCSV(TIdentityType::idtBill)), "3,12,8") << "after the unit's restart";
}

TEST_P(IdentityFXDatabaseTest, TheSeriesOverviewListsTheHotelsSeries) {
  // IdentityInvoice holds the bill and invoice series. The shared invoice row of customer -1
  // matches no customer in the inner join, so it drops out of the overview.
  db_->Execute(
      u"INSERT INTO IdentityInvoice (DBTableName, HotelCustomerNumber, IdentityField) VALUES "
      u"('BILLIDENTITY', 11, 500), ('INVOICEIDENTITY', -1, 80000), ('INVOICEIDENTITY', 12, 90000)");
  // Reservation series hang on the hotel's number, gift certificates on its
  // customer number.
  db_->Execute(
      u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField) VALUES "
      u"('RESERVATIONIDENTITY', 2, -1, 10), ('GIFTCERTIFICATEIDENTITY', 11, -1, 3), ('ROOMSIDENTITY', 11, -1, 4)");
  // Opened with no state and an empty type set. The scripted test shows the statement is the same
  // for the sets it tries.
  TIdentityFX overview(nullptr);
  overview.SelectIdentity({});
  overview.Open();
  std::vector<std::string> rows;
  for (; !overview.Eof(); overview.Next()) {
    std::string row;
    for (const char16_t* field :
         {u"DBTableName", u"IdentityField", u"LastName", u"HotelNumber", u"HotelCustomerNumber"}) {
      const db::Value value = overview.FieldValue(field);
      row += (row.empty() ? "" : "|") + (value.IsNull() ? std::string("-") : ToUtf8(value.AsString()));
    }
    rows.push_back(row);
  }
  // The reservation row joins on hotel number 2, while the gift certificate joins on customer
  // number 11. The ROOMSIDENTITY row and the seeded IdentityFields rows of customers -1 and 12
  // fall out. Rows sort by table name, then by customer number.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"BILLIDENTITY|500|Tarnholme|1|11", "GIFTCERTIFICATEIDENTITY|3|Tarnholme|1|11",
                                      "INVOICEIDENTITY|90000|Strand|2|12", "RESERVATIONIDENTITY|10|Strand|2|2"}));
}

TEST_P(IdentityFXDatabaseTest, AMissingCounterFailsWithTheProceduresText) {
  TXState& state = TXState::Get(u"Test.Draw", nullptr, true, true);
  try {
    // No YIELDIDENTITY counter exists for customer 11. Plain GetNext does not create one, so the
    // procedure's error reaches the caller as EGeneralError, its text after the TExtStoredProc
    // prefix.
    TIdentityFX::GetNext(TIdentityType::idtYield, 1, 11, -1, 0, &state);
    ADD_FAILURE() << "no counter, no number";
  } catch (const EGeneralError& e) {
    EXPECT_NE(ToUtf8(e.Message())
                  .find("TExtStoredProc.ExecProc Exception: GetNextNumber: there is no counter "
                        "'YIELDIDENTITY' for the hotel customer 11"),
              std::string::npos)
        << ToUtf8(e.Message());
  }
  // Dropped with false so the failed draw's transaction is rolled back.
  TXState::Drop(&state, false);
}

// One instantiation per backend, named after it. The allow macro keeps a build with no backends
// from failing on an uninstantiated suite.
INSTANTIATE_TEST_SUITE_P(Drivers, IdentityFXDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IdentityFXDatabaseTest);

}  // namespace
}  // namespace rt::framework
