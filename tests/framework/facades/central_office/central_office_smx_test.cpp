// The central office facade on a real embedded hotel database, through each
// backend this build has: the set-up type from the settings, the Boolean
// central-office settings, and the local hotel's number in single- and
// multi-hotel (cotMPMS) set-ups.

#include "framework/facades/central_office/central_office_smx.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/error.h"
#include "framework/data/morvane_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/format_settings.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;

// Runs once for each backend from testing::Backends(). Each test gets a new database file and
// connection file in its own temporary folder.
class CentralOfficeSMXTest : public ::testing::TestWithParam<Backend> {
 protected:
  // The base FX unit starts once per suite. The other units start and stop around each test's
  // database.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // The fake environment is filled in before it is installed. Keeping the ScopedEnv in an optional
  // lets SetUp emplace it afterwards and lets TearDown reset it before env_ is destroyed.
  void SetUp() override {
    env_.computerName = u"DESK-7";
    env_.now = {2014, 12, 1, 9, 15, 30, 0};
    scopedEnv_.emplace(env_);
    ResetFormatSettings();
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    // If the database cannot be made, the helper has already skipped or failed the test. No rows
    // are inserted, the units are not started, and gtest does not run the body.
    if (db_ == nullptr) return;
    // Three hotels: customer numbers 11 to 13, hotel numbers 1 to 3; this
    // database's own hotel is number 3.
    db_->Execute(
        u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
        u"MarkAsDeleted) VALUES (11, 7, 'Tarnholme', 1, 0, 0), (12, 7, 'Strand', 2, 0, 0), "
        u"(13, 7, 'Fjall', 3, 1, 0)");
    StartUnits();
  }
  void TearDown() override {
    StopUnits();
    ResetFormatSettings();
    scopedEnv_.reset();
  }

  void StartUnits() {
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    THotelSetupKLUnitController::Initialization();
    TCustomerFXUnitController::Initialization();
    THotelSetupFXUnitController::Initialization();
    THotelSetupMXUnitController::Initialization();
    // Opens the session through the connection file written by MakeTestHotelDatabase.
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  void StopUnits() {
    THotelSetupMXUnitController::Finalization();
    THotelSetupFXUnitController::Finalization();
    TCustomerFXUnitController::Finalization();
    THotelSetupKLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  // Stores a general setting's value and lets the next read see it.
  void Store(StringView key, StringView value) {
    // Deleting first leaves exactly one general row (UserGroup 1) for the key. CacheClear then
    // makes the next read go to the table instead of a cached value.
    db_->Execute(u"DELETE FROM HotelSetup WHERE SEARCHKEY = '" + String(key) + u"'");
    db_->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue, UserGroup) VALUES ('" + String(key) + u"', '" +
                 String(value) + u"', 1)");
    THotelSetupTX::CacheClear();
  }
  // The stored number 7 reads as cotMPMS, as the first test checks.
  void MultiHotel() { Store(u"CentralBookingType", u"7"); }

  std::string File() const { return folder_.Join("hotel.db"); }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  // A connection of the test's own, used to write rows the units read through their session.
  std::unique_ptr<db::Connection> db_;
};

TEST_P(CentralOfficeSMXTest, TheCentralBookingTypeIsTheStoredNumber) {
  // Before anything is stored there is no row, so the default 0 reads as cotNone.
  EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), TCentralOfficeType::cotNone) << "no row: the default 0";
  struct Case {
    const char16_t* stored;
    TCentralOfficeType type;
  };
  // Only the numbers 0, 1, 3, 6 and 7 map to named types here. Empty text, 8 and -2 fall back to
  // cotNone. MultiHotel is true only for 7.
  for (const Case& c : std::vector<Case>{{u"0", TCentralOfficeType::cotNone},
                                         {u"1", TCentralOfficeType::cotChainQuery},
                                         {u"3", TCentralOfficeType::cotCentralNoLink},
                                         {u"6", TCentralOfficeType::cotInternetDirect},
                                         {u"7", TCentralOfficeType::cotMPMS},
                                         {u"", TCentralOfficeType::cotNone},
                                         {u"8", TCentralOfficeType::cotNone},
                                         {u"-2", TCentralOfficeType::cotNone}}) {
    SCOPED_TRACE(ToUtf8(c.stored));
    Store(u"CentralBookingType", c.stored);
    EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), c.type);
    EXPECT_EQ(TCentralOfficeSMX::MultiHotel(), c.type == TCentralOfficeType::cotMPMS);
  }
}

TEST_P(CentralOfficeSMXTest, TheBooleanSettingsReadTheirOwnKeysAsGeneralValues) {
  struct Case {
    const char16_t* key;
    bool (*read)(int);
  };
  const std::vector<Case> cases{
      {u"BookkeepingPerHotel", &TCentralOfficeSMX::BookkeepingPerHotel},
      {u"CentralBookingRefreshPlansOnActivate", &TCentralOfficeSMX::CentralBookingRefreshPlansOnActivate},
      {u"CentralOfficeSeperateResSeries", &TCentralOfficeSMX::CentralOfficeSeperateResSeries},
      {u"ExportOnDomino", &TCentralOfficeSMX::ExportOnDomino}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key));
    // All four readers read false before each store. This also checks that the previous case's
    // reset to "0" took effect.
    for (const Case& other : cases) EXPECT_FALSE(other.read(0)) << "the default \"0\"";
    Store(c.key, u"1");
    // Only the reader for the stored key turns true, so no two readers share a key.
    for (const Case& other : cases) EXPECT_EQ(other.read(0), other.key == c.key) << ToUtf8(other.key);
    EXPECT_TRUE(c.read(-1)) << "-1 reads the general value too";
    // Resets the key so the next case starts with every setting false.
    Store(c.key, u"0");
  }
}

TEST_P(CentralOfficeSMXTest, AHotelCustomerNumberFailsForTheGeneralSettings) {
  MultiHotel();
  Store(u"ExportOnDomino", u"1");
  try {
    // Customer 12 (hotel 2) asks for its own value of a setting that exists only as a general
    // value. THotelSetupMX.GetSetting raises an EMorvaneException naming the key.
    TCentralOfficeSMX::ExportOnDomino(12);
    ADD_FAILURE() << "the setting is no hotel's own";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
              "HotelSetupKL.Setting.SearchKey: ExportOnDomino");
  }
}

TEST_P(CentralOfficeSMXTest, ASingleHotelHasNoLocalHotelNumber) {
  for (const char16_t* type : {u"0", u"4", u"6"}) {
    SCOPED_TRACE(ToUtf8(type));
    Store(u"CentralBookingType", type);
    // None of 0, 4 or 6 is 7, so the answer is 0 even though customer 13 has LocalHotel = 1.
    EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0) << "hotel 3 is marked local, but only multi-hotel counts";
  }
}

TEST_P(CentralOfficeSMXTest, AMultiHotelSetUpAnswersTheLocalHotelsNumber) {
  MultiHotel();
  // Customer 13 is the row with LocalHotel = 1, and its hotel number is 3.
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 3);
}

TEST_P(CentralOfficeSMXTest, AMultiHotelSetUpWithoutALocalHotelAnswersZero) {
  // With LocalHotel cleared on every row, no hotel is local.
  db_->Execute(u"UPDATE Customer SET LocalHotel = 0");
  MultiHotel();
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);
}

TEST_P(CentralOfficeSMXTest, ALocalHotelWithoutAHotelNumberAnswersZero) {
  // The hotel list takes a local hotel row whatever its number.
  db_->Execute(u"UPDATE Customer SET HotelNumber = NULL WHERE CustomerNumber = 13");
  MultiHotel();
  // The local row's NULL hotel number reads as 0.
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);
}

// Each test name carries the backend's name. The allow macro keeps a build with no backends from
// failing because of an uninstantiated suite.
INSTANTIATE_TEST_SUITE_P(Drivers, CentralOfficeSMXTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CentralOfficeSMXTest);

}  // namespace
}  // namespace rt::framework
