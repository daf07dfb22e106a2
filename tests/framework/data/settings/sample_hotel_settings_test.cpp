// The sample hotel database's settings read through the settings layer, as
// a user trying the demo would: the hotel's name and address, a hotel's own
// values beside the general ones, and the system date.

#include <gtest/gtest.h>

#include <optional>

#include "framework/data/records/customer_fx.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/format_settings.h"
#include "host/sample_hotel.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

#if defined(RT_DB_WITH_SQLITE)

using platform::testing::TempFolder;
using platform::testing::WriteBytes;

// Runs only in a build with SQLite. It writes the sample database into a temporary folder and a
// connection file naming it, then starts the units in order before any setting is read.
TEST(SampleHotelSettings, TheDemosSettingsReadAsAHotelWouldSetThem) {
  platform::testing::FakeEnv env;
  platform::ScopedEnv scoped(env);
  // The format settings are reset here and again at the end, so locale state left by another test
  // cannot change how values read, and this test leaves none behind.
  ResetFormatSettings();
  TempFolder folder;
  const std::string file = folder.Join("hotel.db");
  host::WriteSampleHotelDatabase(file);
  WriteBytes(folder.Join("UserId.Sys"), testing::ConnectionFileText({"Embedded", u"sqlite"}, file));
  TMorvaneFXUnitController::Initialization();
  TPoolableUnitController::Initialization();
  TMorvaneBroadcasterUnitController::Initialization();
  THotelSetupKLUnitController::Initialization();
  TCustomerFXUnitController::Initialization();
  THotelSetupFXUnitController::Initialization();
  THotelSetupMXUnitController::Initialization();
  // Opens the session through the connection file written above, after every unit has been
  // initialized.
  StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder.Join("UserId.Sys")), u"");

  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Hotell Tarnholme");
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsZipCode) + u" " + THotelSetupTX::Setting(TSetting::hsCityName),
            u"123 45 Tarnholme");
  EXPECT_FALSE(THotelSetupTX::SettingBool(TSetting::hsForceOnCashierID));
  // The currency key has no row, so the reader answers the setting's declared default of -1 rather
  // than failing.
  EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsHotelCurrency), -1) << "no row: the declared default";
  // Hotel 2 (customer 2) has four stars of its own; the others the general three.
  struct Case {
    int customer;
    int stars;
    const char16_t* journal;
  };
  // Customer 3 has no stars of its own and reads the general three. It has no journal number
  // either, so it reads as the empty string.
  for (const Case& c : {Case{1, 3, u"J-101"}, Case{2, 4, u"J-202"}, Case{3, 3, u""}}) {
    SCOPED_TRACE(c.customer);
    EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsNoOfStars, c.customer), c.stars);
    EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsJournalNo, c.customer), c.journal);
  }
  // Customer 0 asks for the general value.
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsNoOfStars, 0, {TSettingOption::shoBreakOnFirstDiffDefault}), u"3")
      << "hotel 1's general three already differ from the declared one";
  EXPECT_EQ(THotelSetupTX::SystemDateGet(), 41973.0) << "30 November 2014";

  // The units are stopped and the format settings reset, so the next test starts with no unit
  // state from this one.
  THotelSetupMXUnitController::Finalization();
  THotelSetupFXUnitController::Finalization();
  TCustomerFXUnitController::Finalization();
  THotelSetupKLUnitController::Finalization();
  TPoolableUnitController::Finalization();
  TMorvaneBroadcasterUnitController::Finalization();
  TMorvaneFXUnitController::Finalization();
  ResetFormatSettings();
}

#endif

}  // namespace
}  // namespace rt::framework
