// The hotel information facade on a real embedded hotel database, through
// each backend this build has: a single hotel answered from the general
// settings whatever hotel number is asked for, several hotels (cotMPMS)
// answered from their customer rows, mail addresses and own settings, an
// unknown hotel number, the relaxed name and mail address, and the currency's
// fall-back to the country code.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/lookups/country_fx.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/data/settings/shared_hotel_setup.h"
#include "framework/facades/hotel/hotel_smx.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;

// Settings rows: general values, and the central booking type (7: cotMPMS
// in the multi-hotel tests).
class HotelSMXDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  // MorvaneFX is started once for the whole suite, across every backend, and stopped once after
  // the last test. The units started in SetUp sit on top of it for each test.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // The fake environment is installed first, so the database and every unit started below see it.
  // If the factory gives no connection, SetUp returns before any row is written or any unit is
  // started.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    if (db_ == nullptr) return;
    // The rows are tied together by number. HotelSetupValueXTab pairs a setting number with a
    // customer and a value number, so (8, 11, 1) gives customer 11 the journal number 'J-1' and
    // (10, 12, 4) gives customer 12 the beds 'many'. Customer 13 has no pairs and so reads the
    // general settings. Only customer 12's mail address has type 2, customer 13's country 5 has no
    // Countries row, and customer 20 has type 1 rather than 7.
    for (const char16_t* sql : {
             // Three hotels (customers 11 to 13, hotel numbers 1 to 3) and a guest.
             u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
             u"MarkAsDeleted, Address1, ZipCodeOverwrite, CityOverWrite, PhoneNumber, CompanyNumber, CountryNumber) "
             u"VALUES (11, 7, 'Tarnholme Strand', 1, 1, 0, 'Strandvagen 1', '111 22', 'Tarnholme', '+46 8 100', "
             u"'556000-1111', 46), "
             u"(12, 7, 'Fjallgarden', 2, 0, 0, 'Fjallvagen 2', '833 33', 'Are', '+46 647 200', '556000-2222', 49), "
             u"(13, 7, 'Hamnhotellet', 3, 0, 0, NULL, NULL, NULL, NULL, NULL, 5), "
             u"(20, 1, 'Guest', NULL, 0, 0, 'Guest road', '999 99', 'Elsewhere', '0', '0', 1)",
             u"INSERT INTO MailAddresses (CustomerNumber, MailAddressType, MailAddress) VALUES "
             u"(11, 0, 'strand@tarnholme.se'), (12, 2, 'invoice@fjall.se'), (13, 0, '')",
             u"INSERT INTO Countries (CountryNumber, CountryName, CountryCode, MarkAsDeleted, SortNumber) VALUES "
             u"(46, 'Sverige', 'S', 0, 1), (49, 'Tyskland', 'D', 0, 2), (1, 'Danmark', 'DK', 0, 2)",
             u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue) VALUES "
             u"(1, 'HotelName', 'Tarnholme Group'), (2, 'Address', 'Box 7'), (3, 'ZipCode', '100 01'), "
             u"(4, 'CityName', 'Stockholm'), (5, 'EMail', 'info@tarnholme.se'), (6, 'Telephone', '+46 8 000'), "
             u"(7, 'SENo', '556000-0000'), (8, 'JournalNo', 'J-0'), (9, 'CountryCode', '1'), "
             u"(10, 'NoOfBeds', '120'), (11, 'NoOfConferenceRooms', '4'), (12, 'NoOfConferenceSquareMeters', '350'), "
             u"(13, 'NoOfConferenceParticipants', '200'), (14, 'NoOfStars', '3'), (15, 'HotelCurrency', '-1'), "
             u"(16, 'CentralBookingType', '0')",
             // Hotel 1's own figures and journal number; hotel 2's beds are no number.
             u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (1, 'J-1'), (2, '40'), (3, '2'), "
             u"(4, 'many'), (5, '5'), (6, '15'), (7, '60'), (8, '25')",
             u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES "
             u"(8, 11, 1), (10, 11, 2), (11, 11, 3), (10, 12, 4), (14, 12, 5), (12, 11, 6), (13, 11, 7), "
             u"(14, 11, 8)",
         })
      db_->Execute(sql);
    // The units are started only after the rows are in, and TearDown stops each of them again.
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    THotelSetupKLUnitController::Initialization();
    TCustomerFXUnitController::Initialization();
    THotelSetupFXUnitController::Initialization();
    THotelSetupMXUnitController::Initialization();
    TCountryFXUnitController::Initialization();
    // The state collection gets the same UserId.Sys path that was handed to the database factory.
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // The scoped environment is dropped last, so the units stop under the fake environment. The
  // members then go in reverse declaration order, so db_ closes before folder_ removes the folder
  // holding the database file.
  void TearDown() override {
    TCountryFXUnitController::Finalization();
    THotelSetupMXUnitController::Finalization();
    THotelSetupFXUnitController::Finalization();
    TCustomerFXUnitController::Finalization();
    THotelSetupKLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
  }

  // Writes the CentralBookingType setting and clears the settings cache; without the clear, a
  // value read before the update could still be answered. The tests use 0, 1 and 6 for a single
  // hotel and 7 for several.
  void SetUpType(int AType) {
    db_->Execute(u"UPDATE HotelSetup SET KeyValue = '" + IntegerText(AType) +
                 u"' WHERE SEARCHKEY = 'CentralBookingType'");
    THotelSetupTX::CacheClear();
  }

  // The database file inside the test's temporary folder; SetUp hands this path to the factory.
  std::string File() const { return folder_.Join("hotel.db"); }

  platform::testing::FakeEnv env_;
  // Optional so that SetUp can open the scope and TearDown can close it explicitly, after the
  // units are stopped.
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

// Gathers the nine text answers in one fixed order, so a single list comparison checks them all;
// the expected lists in the tests follow this order.
std::vector<std::string> TextsOf(int AHotel) {
  return {ToUtf8(THotelSMX::HotelName(AHotel)),    ToUtf8(THotelSMX::Address(AHotel)),
          ToUtf8(THotelSMX::ZipCode(AHotel)),      ToUtf8(THotelSMX::City(AHotel)),
          ToUtf8(THotelSMX::EmailAddress(AHotel)), ToUtf8(THotelSMX::PhoneNumber(AHotel)),
          ToUtf8(THotelSMX::CVRNumber(AHotel)),    ToUtf8(THotelSMX::JournalNumber(AHotel)),
          ToUtf8(THotelSMX::CountryCode(AHotel))};
}

// Calls each figure getter and records whether it succeeded together with the value it left, e.g.
// "yes 120" for 120 beds or "no 0" when the getter fails.
std::vector<std::string> FiguresOf(int AHotel) {
  std::vector<std::string> figures;
  for (auto get : {&THotelSMX::GetNumberOfBeds, &THotelSMX::GetNumberOfConferenceRooms,
                   &THotelSMX::GetNumberOfConferenceSquareMeters, &THotelSMX::GetNumberOfConferenceParticipants,
                   &THotelSMX::GetNumberOfStars}) {
    // Preset to -7 so that a getter leaving n untouched would show. The expectations require 0 on
    // failure, so a failing getter must reset it.
    int n = -7;
    const bool ok = get(AHotel, n);
    figures.push_back((ok ? "yes " : "no ") + std::to_string(n));
  }
  return figures;
}

// Types 0, 1 and 6 all behave as a single hotel: any hotel number, including 0, 99 and -1, gets
// the general settings. The country code 'DK' comes from the CountryCode setting '1' looked up in
// the Countries rows, and CountryNumber returns that 1.
TEST_P(HotelSMXDatabaseTest, ASingleHotelAnswersFromTheSettingsWhateverTheNumber) {
  for (int type : {0, 1, 6}) {
    SetUpType(type);
    for (int hotel : {0, 1, 2, 99, -1}) {
      SCOPED_TRACE(std::to_string(type) + " hotel " + std::to_string(hotel));
      EXPECT_THAT(TextsOf(hotel), ::testing::ElementsAre("Tarnholme Group", "Box 7", "100 01", "Stockholm",
                                                         "info@tarnholme.se", "+46 8 000", "556000-0000", "J-0", "DK"));
      EXPECT_EQ(THotelSMX::HotelName(hotel, true), u"Tarnholme Group");
      EXPECT_EQ(THotelSMX::EmailAddress(hotel, true), u"info@tarnholme.se");
      EXPECT_EQ(THotelSMX::CountryNumber(hotel), 1);
      EXPECT_THAT(FiguresOf(hotel), ::testing::ElementsAre("yes 120", "yes 4", "yes 350", "yes 200", "yes 3"));
      EXPECT_EQ(THotelSMX::NumberOfBeds(hotel), 120);
    }
    // With one hotel the separator never appears.
    EXPECT_EQ(THotelSMX::HotelNames(u" / "), u"Tarnholme Group");
  }
}

// Under type 7 each hotel number is matched to a customer row's HotelNumber. Hotel 1 takes its
// journal number and all five figures from its own values. Hotel 2 keeps the general journal
// number 'J-0' and the general figures, except stars (5) and beds, whose 'many' fails to parse,
// giving "no 0" and NumberOfBeds 0.
TEST_P(HotelSMXDatabaseTest, SeveralHotelsAnswerFromTheirOwnRows) {
  SetUpType(7);
  const struct {
    int hotel;
    std::vector<std::string> texts;
    std::vector<std::string> figures;
    int countryNumber;
    int beds;
  } cases[] = {
      {1,
       {"Tarnholme Strand", "Strandvagen 1", "111 22", "Tarnholme", "strand@tarnholme.se", "+46 8 100", "556000-1111",
        "J-1", "S"},
       {"yes 40", "yes 2", "yes 15", "yes 60", "yes 25"},
       46,
       40},
      // The invoice address is no default address; beds that are no number.
      {2,
       {"Fjallgarden", "Fjallvagen 2", "833 33", "Are", "", "+46 647 200", "556000-2222", "J-0", "D"},
       {"no 0", "yes 4", "yes 350", "yes 200", "yes 5"},
       49,
       0},
      // Empty columns, an empty mail address, a country the list lacks.
      {3,
       {"Hamnhotellet", "", "", "", "", "", "", "J-0", ""},
       {"yes 120", "yes 4", "yes 350", "yes 200", "yes 3"},
       5,
       120},
      // No such hotel: empty, and no figure.
      {99, {"", "", "", "", "", "", "", "", ""}, {"no 0", "no 0", "no 0", "no 0", "no 0"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hotel);
    EXPECT_EQ(TextsOf(c.hotel), c.texts);
    EXPECT_EQ(FiguresOf(c.hotel), c.figures);
    EXPECT_EQ(THotelSMX::CountryNumber(c.hotel), c.countryNumber);
    EXPECT_EQ(THotelSMX::NumberOfBeds(c.hotel), c.beds);
  }
  // Only the three type-7 customers are named, in the order 11, 12, 13, joined by the given
  // separator; the guest row is left out.
  EXPECT_EQ(THotelSMX::HotelNames(u";"), u"Tarnholme Strand;Fjallgarden;Hamnhotellet");
}

// With the relaxed flag, an unknown hotel's name becomes all hotel names joined by " / ", and a
// missing or empty mail address falls back to the general EMail setting. Without the flag, hotel
// 99 gets empty text.
TEST_P(HotelSMXDatabaseTest, RelaxedAnswersFallBackForAnUnknownHotelOrAMissingAddress) {
  SetUpType(7);
  EXPECT_EQ(THotelSMX::HotelName(99), u"");
  EXPECT_EQ(THotelSMX::HotelName(99, true), u"Tarnholme Strand / Fjallgarden / Hamnhotellet");
  EXPECT_EQ(THotelSMX::HotelName(2, true), u"Fjallgarden");
  EXPECT_EQ(THotelSMX::EmailAddress(1, true), u"strand@tarnholme.se");
  EXPECT_EQ(THotelSMX::EmailAddress(2, true), u"info@tarnholme.se");
  EXPECT_EQ(THotelSMX::EmailAddress(3, true), u"info@tarnholme.se");
  EXPECT_EQ(THotelSMX::EmailAddress(99, true), u"info@tarnholme.se");
  EXPECT_EQ(THotelSMX::EmailAddress(99), u"");
}

// A HotelCurrency of -1 makes Currency fall back to the CountryCode setting '1'. A real value such
// as 46 is returned as it is, in single-hotel and several-hotel mode alike.
TEST_P(HotelSMXDatabaseTest, TheCurrencyFallsBackToTheCountryCode) {
  for (int type : {0, 7}) {
    SetUpType(type);
    EXPECT_EQ(THotelSMX::Currency(), 1) << "hotel currency -1";
    db_->Execute(u"UPDATE HotelSetup SET KeyValue = '46' WHERE SEARCHKEY = 'HotelCurrency'");
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSMX::Currency(), 46);
    // This restore needs no cache clear, because the next iteration's SetUpType clears the cache.
    db_->Execute(u"UPDATE HotelSetup SET KeyValue = '-1' WHERE SEARCHKEY = 'HotelCurrency'");
  }
}

// One instance per backend this build provides, each named after its backend.
INSTANTIATE_TEST_SUITE_P(Drivers, HotelSMXDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
// Keeps a build without any backend from failing on an uninstantiated suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HotelSMXDatabaseTest);

}  // namespace
}  // namespace rt::framework
