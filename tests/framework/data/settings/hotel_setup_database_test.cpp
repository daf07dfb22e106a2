// The hotel settings on a real embedded hotel database, through each backend
// this build has (the embedded driver; the ODBC driver with the SQLite ODBC
// driver behind it): reading with its cache and its per-hotel rules, writing
// with its change log in a transaction of its own, secret values kept out of
// every log and failure, the system date, the default snapshot, the settings
// screen's model, and the shared list beside the pool.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dialect/session.h"
#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/records/cash_box_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/records/login_smx.h"
#include "framework/data/settings/hotel_setup_default_values_fx.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/data/settings/shared_hotel_setup.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "framework/util/file_log.h"
#include "framework/util/format_settings.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using testing::Backend;
using ::testing::HasSubstr;
using ::testing::Not;

// A marker used as a secret setting's value; the secret test checks that it never appears in the
// change log, in the framework log or in any failure text.
constexpr char kCanary[] = "Kanar1e-77";
// The hotel's system date, 30 November 2014, in the day count the settings API reads and writes:
// whole days, with the time of day as the fraction.
constexpr double k30November2014 = 41973;
// The clock: 1 December 2014, 09:15:30 (a day after the hotel's system date).
constexpr double kClockTime = (9 * 3600 + 15 * 60 + 30) / 86400.0;

using Rows = std::vector<std::string>;

// Every line the framework log is handed, as text.
class CapturingLog : public TFileLog {
 public:
  // One entry per delivered message: the current method, then the parameter text or the joined
  // string list.
  std::vector<std::string> lines;

 protected:
  // Only the two message types cast to here add their text; any other message still adds a line
  // that holds only the method.
  void Deliver(TLogEntryType, int, std::unique_ptr<TLogMessage> message) override {
    std::string text = ToUtf8(CurrentMethod()) + ": ";
    // A message of both kinds would have both texts appended, parameters first.
    if (const auto* params = dynamic_cast<const TParameterList*>(message.get())) text += ToUtf8(params->Text);
    if (const auto* list = dynamic_cast<const TStringListLog*>(message.get()))
      for (const String& line : list->StringList) text += ToUtf8(line);
    lines.push_back(text);
  }
};

// Each test runs once for each backend in testing::Backends(). The fixture makes a fresh database
// file in a temporary folder, fills in the schema and a small set of hotels, users and setup rows,
// and starts the framework units on that file.
class HotelSetupDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  // The FX unit controller lasts the whole suite, while the pool and settings units are started
  // and stopped for each test.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  void SetUp() override {
    env_.computerName = u"DESK-7";
    env_.now = {2014, 12, 1, 9, 15, 30, 0};
    // The fake machine name and clock are in place before the database and units are touched, so
    // every read of the time sees 1 December 2014 09:15:30.
    scopedEnv_.emplace(env_);
    ResetFormatSettings();
    // The connection file points at the same database file this fixture opens directly, so both
    // connections see the same rows.
    WriteBytes(folder_.Join("UserId.Sys"), testing::ConnectionFileText(GetParam(), File()));
    try {
      db_ = testing::OpenDatabase(GetParam(), File());
      for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      // On Windows a driver that cannot be reached skips the test; elsewhere it fails the test.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot make the test database: " << e.what();
#endif
    }
    // Setup rows 1 to 4 are HotelName with a caption and help text, NoOfStars empty,
    // FiscalPrinterSweden with no caption, and a key that no catalogue member has.
    for (const char16_t* sql : {
             // Four hotels: customer numbers 11 to 14, hotel numbers 1 to 4.
             u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
             u"MarkAsDeleted) VALUES (11, 7, 'Tarnholme', 1, 1, 0), (12, 7, 'Strand', 2, 0, 0), "
             u"(13, 7, 'Fjall', 3, 0, 0), (14, 7, 'Hamn', 4, 0, 0)",
             u"INSERT INTO Personel (UserIDNumber, UserIDCode) VALUES (7, 'ANNA')",
             u"INSERT INTO System (SYSTEMDATE) VALUES ('2014-11-30')",
             u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue, LabelName, TextValue, UserGroup) VALUES "
             u"(1, 'HotelName', 'Tarnholme', 'Name', 'The hotel''s name', 2), "
             u"(2, 'NoOfStars', '', 'Stars', NULL, 3), "
             u"(3, 'FiscalPrinterSweden', '', NULL, NULL, 1), "
             u"(4, 'SomethingOfAnOldVersion', 'x', 'Old', NULL, 1)",
         })
      db_->Execute(sql);
    // The units start only after the data is in, and user 7 (ANNA) is the login each write is
    // logged under.
    StartUnits();
    LoginSMX()->SetLoginInfo(7, TUserType::utSystem, 2);
  }
  void TearDown() override {
    // Uninstalled here as well, because a test's CapturingLog is a local that an early failing
    // assertion could leave installed.
    InstallSharedFileLog(nullptr);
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
    TCashBoxFXUnitController::Initialization();
    TLoginSMXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // As the library stops: the units before the pool, the broadcaster after it.
  void StopUnits() {
    TLoginSMXUnitController::Finalization();
    TCashBoxFXUnitController::Finalization();
    THotelSetupMXUnitController::Finalization();
    THotelSetupFXUnitController::Finalization();
    TCustomerFXUnitController::Finalization();
    THotelSetupKLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // Each row becomes its columns joined by |, with NULL shown as -, so the expectations can tell
  // an empty string from NULL.
  Rows Query(StringView sql) {
    Rows rows;
    for (const auto& row : db_->Execute(sql).rows.rows) {
      std::string text;
      for (std::size_t i = 0; i < row.size(); ++i)
        text += (i == 0 ? "" : "|") + (row[i].IsNull() ? "-" : ToUtf8(row[i].AsString()));
      rows.push_back(text);
    }
    return rows;
  }
  // The settings change log, oldest first: row, hotel, old value, log text.
  Rows ChangeLog() {
    return Query(
        u"SELECT L.HotelSetupNumber, L.CustomerNumber, L.OldKeyValue, M.Text FROM HotelSetupLog L INNER JOIN "
        u"LogMorvane M ON M.LogNumber = L.LogNumber ORDER BY M.LogNumber");
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

// --- Reading ---

TEST_P(HotelSetupDatabaseTest, AGeneralValueIsReadOnceUntilTheCacheIsCleared) {
  // The first read fills the cache; the UPDATE below goes around the framework, so only CacheClear
  // lets the new value through.
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Tarnholme");
  db_->Execute(u"UPDATE HotelSetup SET KeyValue = 'Strand' WHERE SEARCHKEY = 'HotelName'");
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Tarnholme") << "the cached value";
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName, -1), u"Tarnholme") << "-1 is the general value too";
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Strand") << "read again after CacheClear";
  // The general read leaves Loaded at 0, where -1 means that nothing is cached.
  EXPECT_EQ(SettingRecord(TSetting::hsHotelName).Loaded, 0);
}

TEST_P(HotelSetupDatabaseTest, APerHotelReadOfAGeneralSettingFailsWhileTheGeneralReadsWork) {
  struct Case {
    int customer;
    std::optional<const char*> value;  // none: the read fails
  };
  // Customers 0 and -1 both ask for the general value. Any other number, whether a hotel (12) or
  // not (5), is a per-hotel read of a setting that is not per hotel, and it throws.
  for (const Case& c : std::vector<Case>{{5, std::nullopt}, {0, "Tarnholme"}, {-1, "Tarnholme"}, {12, std::nullopt}}) {
    SCOPED_TRACE(c.customer);
    if (c.value) {
      EXPECT_EQ(ToUtf8(THotelSetupTX::Setting(TSetting::hsHotelName, c.customer)), *c.value);
      continue;
    }
    try {
      THotelSetupTX::Setting(TSetting::hsHotelName, c.customer);
      ADD_FAILURE() << "the hotel name is no hotel's own";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(ToUtf8(e.Message()),
                "THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
                "HotelSetupKL.Setting.SearchKey: HotelName");
    }
  }
}

TEST_P(HotelSetupDatabaseTest, AnEmptyStoredValueReadsAsTheDefaultButAsItselfForAHotelWithoutItsOwn) {
  // The Boolean's declared default made "1", so that falling back to it shows.
  SettingRecord(TSetting::hsFiscalPrinterSweden).Default = u"1";
  // A hotel's values live in HotelSetupValue, tied to a setup row and a customer through
  // HotelSetupValueXTab: NoOfStars (row 2) gets 5 for hotel 13 and empty for hotel 14, and
  // FiscalPrinterSweden (row 3) gets yes and 0.
  db_->Execute(
      u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (1, '5'), (2, ''), (3, 'yes'), (4, '0')");
  db_->Execute(
      u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (2, 13, 1), "
      u"(2, 14, 2), (3, 13, 3), (3, 14, 4)");
  struct Case {
    const char* what;
    TSetting setting;
    int customer;
    const char16_t* text;
    std::function<void(TSetting, int)> typed;
  };
  const auto integer = [](int expected) {
    return [expected](TSetting s, int c) { EXPECT_EQ(THotelSetupTX::SettingInt(s, c), expected); };
  };
  const auto boolean = [](bool expected) {
    return [expected](TSetting s, int c) { EXPECT_EQ(THotelSetupTX::SettingBool(s, c), expected); };
  };
  // As text, an empty general value becomes the default, while a hotel with no own value or an
  // empty one reads as empty; the typed reads fall back to the default in both cases. A setting
  // with no row at all reads as its default even for a hotel.
  const std::vector<Case> cases = {
      {"general, empty", TSetting::hsNoOfStars, 0, u"1", integer(1)},
      {"hotel without its own", TSetting::hsNoOfStars, 12, u"", integer(1)},
      {"hotel with its own", TSetting::hsNoOfStars, 13, u"5", integer(5)},
      {"hotel whose own is empty", TSetting::hsNoOfStars, 14, u"", integer(1)},
      {"Boolean, general, empty", TSetting::hsFiscalPrinterSweden, 0, u"1", boolean(true)},
      {"Boolean, hotel without its own", TSetting::hsFiscalPrinterSweden, 12, u"", boolean(true)},
      {"Boolean, hotel's own no Boolean", TSetting::hsFiscalPrinterSweden, 13, u"yes", boolean(true)},
      {"Boolean, hotel's own", TSetting::hsFiscalPrinterSweden, 14, u"0", boolean(false)},
      {"no row at all", TSetting::hsNoOfBeds, 12, u"0", integer(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each read, so the typed read cannot take its value from what the text read
    // cached.
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::Setting(c.setting, c.customer), c.text);
    THotelSetupTX::CacheClear();
    c.typed(c.setting, c.customer);
  }
  // A Boolean read of an integer setting throws, and the message names the key.
  try {
    THotelSetupTX::SettingBool(TSetting::hsNoOfStars);
    ADD_FAILURE() << "an integer is no Boolean";
  } catch (const EGeneralError& e) {
    EXPECT_THAT(ToUtf8(e.Message()), HasSubstr("HotelSetupTX.SettingBoolean: SettingKind is not correct"));
    EXPECT_THAT(ToUtf8(e.Message()), HasSubstr("SearchKey: NoOfStars or developer"));
  }
}

TEST_P(HotelSetupDatabaseTest, BreakOnFirstDiffDefaultTakesTheFirstHotelThatDiffers) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> values;  // of the hotels 11 to 14, none: no own value
    const char16_t* expected;
  };
  // For customer 0 the read walks hotels 11 to 14 and returns the first value that is not the
  // default 1, so 1,3,1,4 gives hotel 12's 3; when every hotel has 1 the result is 1, and a hotel
  // with no own value contributes the empty general text.
  const std::vector<Case> cases = {
      {"three as the default, the fourth not", {u"1", u"1", u"1", u"4"}, u"4"},
      {"the second differs first", {u"1", u"3", u"1", u"4"}, u"3"},
      {"all as the default: the last hotel's", {u"1", u"1", u"1", u"1"}, u"1"},
      {"a hotel without its own has the general value", {u"1", nullptr, u"1", u"1"}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->Execute(u"DELETE FROM HotelSetupValueXTab");
    db_->Execute(u"DELETE FROM HotelSetupValue");
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      if (c.values[i] == nullptr) continue;
      const String n = FromUtf8(std::to_string(i + 1));
      // Hotel i + 1 gets value number n, and its customer number is 1 followed by n, so n = 1 to 4
      // gives customers 11 to 14.
      db_->Execute(u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (" + n + u", '" + c.values[i] +
                   u"')");
      db_->Execute(u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (2, 1" +
                   n + u", " + n + u")");
    }
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsNoOfStars, 0, {TSettingOption::shoBreakOnFirstDiffDefault}),
              c.expected);
    // The walk caches nothing, so Loaded stays -1.
    EXPECT_EQ(SettingRecord(TSetting::hsNoOfStars).Loaded, -1) << "nothing cached";
  }
}

// --- Writing ---

TEST_P(HotelSetupDatabaseTest, WritingAGeneralSettingWithoutARowCreatesItAndLogsTheNewValueAsTheOld) {
  // Address has no row yet. The write inserts the row with an empty caption and logs the new value
  // as the old one as well, and the log gives customer -1 for a general write.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsAddress, u"Storgatan 1"));
  EXPECT_EQ(Query(u"SELECT KeyValue, LabelName FROM HotelSetup WHERE SEARCHKEY = 'Address'"), Rows{"Storgatan 1|"});
  const Rows number = Query(u"SELECT HotelSetUpNumber FROM HotelSetup WHERE SEARCHKEY = 'Address'");
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(ChangeLog(), (Rows{number[0] + "|-1|Storgatan 1|Hotel-setting \"Address\" changed value from "
                                           "\"Storgatan 1\" to \"Storgatan 1\""}));
  // The log row has the hotel's system date with the time of day, and its user.
  EXPECT_EQ(Query(u"SELECT UserIdNumber, DateStamp FROM LogMorvane"), Rows{"7|2014-11-30 09:15:30"});
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsAddress), u"Storgatan 1");
}

TEST_P(HotelSetupDatabaseTest, GeneralAndHotelValuesAreWrittenWithTheirChanges) {
  // The quote is stored as written, and the row keeps its caption and help text.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsHotelName, u"Tarnholme 'Strand'"));
  EXPECT_EQ(Query(u"SELECT KeyValue, LabelName, TextValue FROM HotelSetup WHERE HotelSetUpNumber = 1"),
            Rows{"Tarnholme 'Strand'|Name|The hotel's name"})
      << "a program's write keeps the caption and help text";
  // Two writes for hotel 12 leave only the second value; the first write for each hotel logs N/A
  // as the old value.
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(TSetting::hsNoOfStars, 3, 12));
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(TSetting::hsNoOfStars, 5, 12));
  // The caption and help text given with a hotel's write do not reach the general row.
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(TSetting::hsNoOfStars, 2, 13, u"Stars", u"How many"));
  EXPECT_EQ(Query(u"SELECT X.CustomerNumber, V.KeyValue FROM HotelSetupValueXTab X INNER JOIN HotelSetupValue V ON "
                  u"V.PK_ValueNumber = X.FK_ValueNumber WHERE X.HotelSetupNumber = 2 ORDER BY X.CustomerNumber"),
            (Rows{"12|5", "13|2"}))
      << "one value per hotel, the second write replacing the first";
  EXPECT_EQ(Query(u"SELECT KeyValue, LabelName, TextValue FROM HotelSetup WHERE HotelSetUpNumber = 2"),
            Rows{"|Stars|-"})
      << "a hotel's value leaves the general row alone";
  EXPECT_EQ(ChangeLog(), (Rows{
                             "1|-1|Tarnholme|Hotel-setting \"HotelName\" changed value from \"Tarnholme\" to "
                             "\"Tarnholme 'Strand'\"",
                             "2|12|N/A|Hotel-setting \"NoOfStars\" changed value from \"N/A\" to \"3\"",
                             "2|12|3|Hotel-setting \"NoOfStars\" changed value from \"3\" to \"5\"",
                             "2|13|N/A|Hotel-setting \"NoOfStars\" changed value from \"N/A\" to \"2\"",
                         }));
  // Read back without clearing anything, and after.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsNoOfStars, 12), 5);
    // Hotel 14 has no own value and the general value is empty, so the integer read gives the
    // default, 1.
    EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsNoOfStars, 14), 1) << "no own value: the empty general one";
    EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Tarnholme 'Strand'");
    THotelSetupTX::CacheClear();
  }

  // A hotel's value of a setting without a row: the row is made without a
  // general value, so the other hotels and the general reads keep the default.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsJournalNo, u"J-12", 12));
  EXPECT_EQ(Query(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'JournalNo'"), Rows{""});
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsJournalNo, 12), u"J-12");
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsJournalNo, 13), u"");

  // A hotel's own value of a general setting is refused with nothing written.
  const Rows before = ChangeLog();
  // The refusal comes before anything is logged, so the change log is the same afterwards.
  EXPECT_THROW(THotelSetupTX::SetSetting(TSetting::hsHotelName, u"x", 12), EMorvaneException);
  EXPECT_EQ(ChangeLog(), before);
}

TEST_P(HotelSetupDatabaseTest, TypedWritesStoreTheirTexts) {
  struct Case {
    const char* what;
    std::function<bool()> write;
    const char16_t* key;
    const char* stored;
    std::function<void()> readBack;
  };
  // 7:30 on the system date: 7.5 / 24 = 0.3125 of a day past the date.
  const double at0730 = k30November2014 + 7.5 / 24;
  // The stored texts are Boolean 1, the time only as 07:30, the float with the comma the format
  // settings give, the date and time in full, and the date alone as YYYYMMDD, which reads back as
  // midnight.
  const std::vector<Case> cases = {
      {"Boolean", [] { return THotelSetupTX::SetSettingBool(TSetting::hsForceOnCashierID, true); }, u"ForceOnCashierID",
       "1", [] { EXPECT_TRUE(THotelSetupTX::SettingBool(TSetting::hsForceOnCashierID)); }},
      {"integer", [] { return THotelSetupTX::SetSettingInt(TSetting::hsCentralBookingType, -3); },
       u"CentralBookingType", "-3", [] { EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsCentralBookingType), -3); }},
      {"time", [&] { return THotelSetupTX::SetSettingTime(TSetting::hsInterfaceDefaultDepartureTime, at0730); },
       u"InterfaceDefaultDepartureTime", "07:30",
       [] { EXPECT_NEAR(THotelSetupTX::SettingTime(TSetting::hsInterfaceDefaultDepartureTime), 7.5 / 24, 1e-9); }},
      {"float in the regional format", [] { return THotelSetupTX::SetSettingFloat(TSetting::hsVatValue0, 12.5); },
       u"VatValue0", "12,5", [] { EXPECT_EQ(THotelSetupTX::SettingFloat(TSetting::hsVatValue0), 12.5); }},
      {"date and time", [&] { return THotelSetupTX::SetSettingDateTime(TSetting::hsBonusPointsExpiredDate, at0730); },
       u"BonusPointsExpiredDate", "2014-11-30 07:30:00",
       [&] { EXPECT_NEAR(THotelSetupTX::SettingDateTime(TSetting::hsBonusPointsExpiredDate), at0730, 1e-6); }},
      {"time stamp",
       [&] { return THotelSetupTX::SetSettingDateTimeYYYYMMDD(TSetting::hsBudgetLastUpdateDate, at0730); },
       u"BudgetLastUpdateDate", "20141130",
       [] { EXPECT_EQ(THotelSetupTX::SettingDateTimeYYYYMMDD(TSetting::hsBudgetLastUpdateDate), k30November2014); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.write());
    EXPECT_EQ(Query(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = '" + String(c.key) + u"'"), Rows{c.stored});
    // Each value is read back once right after the write and once more after CacheClear.
    c.readBack();
    THotelSetupTX::CacheClear();
    c.readBack();
  }
  // A stored text that is no time reads as the default's time, else midnight.
  db_->Execute(u"UPDATE HotelSetup SET KeyValue = 'noon' WHERE SEARCHKEY = 'InterfaceDefaultDepartureTime'");
  THotelSetupTX::CacheClear();
  // With an empty default the unreadable text gives midnight, 0.0.
  EXPECT_EQ(THotelSetupTX::SettingTime(TSetting::hsInterfaceDefaultDepartureTime), 0.0);
  // Once the default is a time, it is used instead: 11:00 is 11 / 24 of a day.
  SettingRecord(TSetting::hsInterfaceDefaultDepartureTime).Default = u"11:00";
  EXPECT_NEAR(THotelSetupTX::SettingTime(TSetting::hsInterfaceDefaultDepartureTime), 11.0 / 24, 1e-9);
}

TEST_P(HotelSetupDatabaseTest, NothingIsWrittenWhileNobodyIsLoggedIn) {
  // With nobody logged in, the user check fails before anything is written: no setup row, no log
  // row, and the read gives the empty text.
  LoginSMX()->Logout();
  try {
    THotelSetupTX::SetSetting(TSetting::hsAddress, u"Storgatan 1");
    ADD_FAILURE() << "a change needs a user to log it under";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "THotelSetupMX.Log: No user is logged in!");
  }
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM HotelSetup WHERE SEARCHKEY = 'Address'"), Rows{"0"});
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM LogMorvane"), Rows{"0"});
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsAddress), u"") << "no value the database does not have";
}

TEST_P(HotelSetupDatabaseTest, AFailedWriteIsRolledBackAndLeavesNoValueBehind) {
  // Read first, so HotelName is cached, and after the failed write the read must still give the
  // old value.
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Tarnholme");
  // Without the change-log table every write fails, and the rollback has to take the setup row and
  // the LogMorvane row along with it.
  db_->Execute(u"DROP TABLE HotelSetupLog");
  struct Case {
    const char* what;
    TSetting setting;
    const char16_t* key;
    Rows stored;
    const char16_t* read;
  };
  const std::vector<Case> cases = {
      {"a new row", TSetting::hsAddress, u"Address", {}, u""},
      {"an existing row", TSetting::hsHotelName, u"HotelName", {"Tarnholme"}, u"Tarnholme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(THotelSetupTX::SetSetting(c.setting, u"never"), std::exception);
    EXPECT_EQ(Query(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = '" + String(c.key) + u"'"), c.stored);
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM LogMorvane"), Rows{"0"}) << "the database log's row went too";
    EXPECT_EQ(THotelSetupTX::Setting(c.setting), c.read);
  }
  // The write's own state went back to the pool with nothing open.
  TXState& again = TXState::Get(THotelSetupTX::kSetSettingStateName);
  EXPECT_FALSE(again.InTransaction());
  TXState::Drop(&again, false);
}

TEST_P(HotelSetupDatabaseTest, SecretValuesStayOutOfEveryLogAndFailure) {
  CapturingLog log;
  // Installed for this test only; TearDown uninstalls it too in case an assertion returns early.
  InstallSharedFileLog(&log);
  const String canary = FromUtf8(kCanary);
  // The mail password twice, so that the second change's old value is the secret.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsPassword, canary));
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsPassword, canary + u"-2"));
  // A hotel's own secret, twice.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsEniroDenmarkPassword, canary, 12));
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsEniroDenmarkPassword, canary + u"-3", 12));
  // An ordinary setting keeps its values in the log.
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsHotelName, u"Strand"));

  EXPECT_EQ(Query(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'EMail_Password'"),
            Rows{std::string(kCanary) + "-2"})
      << "the setting's own row keeps its value";
  EXPECT_EQ(Query(u"SELECT KeyValue FROM HotelSetupValue"), Rows{std::string(kCanary) + "-3"});
  const Rows changes = ChangeLog();
  ASSERT_EQ(changes.size(), 5u);
  // A secret shows as ***** in the text and in the old-value column, on both sides; a hotel's
  // first write still shows N/A as the old value.
  EXPECT_THAT(changes[0], HasSubstr("Hotel-setting \"EMail_Password\" changed value from \"*****\" to \"*****\""));
  EXPECT_THAT(changes[1], HasSubstr("|-1|*****|Hotel-setting \"EMail_Password\" changed value from \"*****\""));
  EXPECT_THAT(changes[2], HasSubstr("|12|N/A|Hotel-setting \"EniroDenmarkPassword\" changed value from \"N/A\" to "
                                    "\"*****\""));
  EXPECT_THAT(changes[3], HasSubstr("|12|*****|"));
  EXPECT_THAT(changes[4], HasSubstr("from \"Tarnholme\" to \"Strand\""));
  for (const std::string& row : changes) EXPECT_THAT(row, Not(HasSubstr(kCanary)));
  // Five writes give five framework log lines.
  ASSERT_EQ(log.lines.size(), 5u) << "each change is logged";
  EXPECT_THAT(log.lines[0], HasSubstr("THotelSetupMX.SetSetting"));
  EXPECT_THAT(log.lines[4], HasSubstr("to \"Strand\""));

  // Failing writes: no trace of the value in what is raised or logged.
  db_->Execute(u"DROP TABLE HotelSetupValue");
  db_->Execute(u"DROP TABLE HotelSetupLog");
  for (const auto& [setting, customer] : std::vector<std::pair<TSetting, int>>{
           {TSetting::hsEniroDenmarkPassword, 12}, {TSetting::hsEniroDenmarkPassword, 13}, {TSetting::hsPassword, 0}}) {
    SCOPED_TRACE(customer);
    try {
      THotelSetupTX::SetSetting(setting, canary + u"-4", customer);
      ADD_FAILURE() << "the write must fail without its tables";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), Not(HasSubstr(kCanary)));
    }
  }
  // The five earlier lines plus one per failure make eight.
  ASSERT_EQ(log.lines.size(), 8u) << "each failure is logged once" << ::testing::PrintToString(log.lines);
  for (const std::string& line : log.lines) EXPECT_THAT(line, Not(HasSubstr(kCanary)));
  InstallSharedFileLog(nullptr);
}

// --- The system date ---

TEST_P(HotelSetupDatabaseTest, TheSystemDateIsTheHotelsOrTodayWhenItCannotBeRead) {
  struct Case {
    const char* what;
    const char16_t* setup;
    double date;
  };
  // When the date cannot be read, the result is the clock's full now: day 41973 + 1 plus the time
  // of day.
  const double today = k30November2014 + 1 + kClockTime;
  const std::vector<Case> cases = {
      {"the stored date", u"UPDATE System SET SYSTEMDATE = '2014-11-30'", k30November2014},
      {"day first", u"UPDATE System SET SYSTEMDATE = '30.11.2014'", k30November2014},
      {"no date", u"UPDATE System SET SYSTEMDATE = 'not a date'", today},
      {"no row", u"DELETE FROM System", today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->Execute(c.setup);
    THotelSetupTX::SystemDateReload();
    EXPECT_NEAR(THotelSetupTX::SystemDateGet(), c.date, 1e-6);
    // The row is deleted after the reload, yet the next read gives the same date, so the value is
    // kept until the next reload.
    db_->Execute(u"DELETE FROM System");
    EXPECT_NEAR(THotelSetupTX::SystemDateGet(), c.date, 1e-6) << "remembered";
    db_->Execute(u"INSERT INTO System (SYSTEMDATE) VALUES ('2014-11-30')");
  }
  // The system date's day with the server clock's time of day.
  THotelSetupTX::SystemDateReload();
  // The stored day plus the clock's time of day: 41973 + 0.38576.
  EXPECT_NEAR(THotelSetupTX::SystemDateTimeGet(), k30November2014 + kClockTime, 1e-6);
  // A settings object made anew (the clock's own among them) reads the date again.
  EXPECT_NEAR(THotelSetupTX::SystemDateGet(), k30November2014, 1e-6);
  db_->Execute(u"UPDATE System SET SYSTEMDATE = '2014-12-24'");
  // Changing the row alone is not seen by the next read.
  EXPECT_NEAR(THotelSetupTX::SystemDateGet(), k30November2014, 1e-6);
  { THotelSetupFX fresh(nullptr); }
  EXPECT_NEAR(THotelSetupTX::SystemDateGet(), k30November2014 + 24, 1e-6);

  // A cash box is marked deleted with the hotel's date, not the machine's.
  db_->Execute(u"INSERT INTO CashBox (PK_CashBox, Name) VALUES (5, 'Bar')");
  TXState& work = TXState::Get(u"Work");
  TCashBoxFX boxes(nullptr, &work);
  boxes.Properties->SetPK_CashBox(5);
  boxes.Client().Open();
  boxes.Delete();
  EXPECT_EQ(boxes.Client().ApplyUpdates(0), 0);
  TXState::Drop(&work, true);
  // The mark is 24 December, the system date, with the clock's time of day, not 1 December.
  EXPECT_EQ(Query(u"SELECT MarkAsDeleted FROM CashBox WHERE PK_CashBox = 5"), Rows{"2014-12-24 09:15:30"});
}

// --- The default snapshot ---

TEST_P(HotelSetupDatabaseTest, TheDefaultSnapshotIsWrittenWhenItDiffers) {
  EXPECT_TRUE(THotelSetup_DefaultValuesFX::StoreDefaultValues());
  // One row per member except member 0: 1515 rows, numbered 1 to 1515.
  EXPECT_EQ(Query(u"SELECT COUNT(*), MIN(Number), MAX(Number) FROM HotelSetup_DefaultValues"), Rows{"1515|1|1515"});
  struct Case {
    TSetting setting;
    const char* row;
  };
  for (const Case& c : std::vector<Case>{{TSetting::hsNoOfStars, "NoOfStars|1"},
                                         {TSetting::hsHotelName, "HotelName|Hotel name"},
                                         {TSetting::hsPassword, "Password|"},  // the member's name, not the key
                                         {TSetting::hsJournalNo, "JournalNo|"}}) {
    const String number = FromUtf8(std::to_string(static_cast<int>(c.setting)));
    EXPECT_EQ(Query(u"SELECT SearchKey, DefaultValue FROM HotelSetup_DefaultValues WHERE Number = " + number),
              Rows{c.row});
  }
  // An identical snapshot returns false and writes nothing.
  EXPECT_FALSE(THotelSetup_DefaultValuesFX::StoreDefaultValues()) << "the same rows: nothing written";
  // A changed default and a row with no member make the stored snapshot differ; the next store
  // returns true and leaves exactly the 1515 catalogue rows.
  db_->Execute(u"UPDATE HotelSetup_DefaultValues SET DefaultValue = '9' WHERE SearchKey = 'NoOfStars'");
  db_->Execute(u"INSERT INTO HotelSetup_DefaultValues (Number, SearchKey, DefaultValue) VALUES (2000, 'Gone', '')");
  EXPECT_TRUE(THotelSetup_DefaultValuesFX::StoreDefaultValues());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM HotelSetup_DefaultValues WHERE SearchKey IN ('Gone') OR DefaultValue = '9'"),
            Rows{"0"});
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM HotelSetup_DefaultValues"), Rows{"1515"});
}

// --- The settings screen ---

TEST_P(HotelSetupDatabaseTest, TheScreensListsFollowTheMastersRow) {
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(TSetting::hsNoOfStars, 3, 12));
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(TSetting::hsNoOfStars, 4, 13));
  EXPECT_TRUE(THotelSetupTX::SetSetting(TSetting::hsHotelName, u"Strand"));
  // Built after the writes, so the model shows the four setup rows; the writes changed an existing
  // row and added hotel values, but no setup rows.
  THotelSetupMX model(nullptr, nullptr);
  TClientDataSet& master = *model.MasterDataset();
  ASSERT_EQ(master.RecordCount(), 4);
  // Ordered by page; an old version's key is on no page.
  Rows pages;
  for (master.First(); !master.Eof(); master.Next())
    pages.push_back(ToUtf8(master.FieldValue(THotelSetupFX::kPageNameField).AsString()) + "|" +
                    ToUtf8(master.FieldValue(THotelSetupDef::SEARCHKEY).AsString()) + "|" +
                    (master.FieldValue(THotelSetupFX::kPerHotelField).AsBoolean() ? "per hotel" : "general"));
  EXPECT_EQ(pages, (Rows{"Licences|FiscalPrinterSweden|per hotel", "Name & Address|HotelName|general",
                         "NotShown|SomethingOfAnOldVersion|general", "Statistic|NoOfStars|per hotel"}));

  // Locating NoOfStars filters the detail on its setup number, 2, and lists both hotels' values
  // with their customer names, in hotel order (Strand is hotel 2, Fjall hotel 3).
  master.Locate(THotelSetupDef::SEARCHKEY, {db::Value::Text(u"NoOfStars")});
  EXPECT_EQ(model.DetailFilterNumber(), 2);
  TClientDataSet& detail = *model.DetailDataset();
  EXPECT_EQ(ToUtf8(detail.Filter()), "HotelSetupNumber=2");
  EXPECT_TRUE(detail.Filtered());
  Rows values;
  for (detail.First(); !detail.Eof(); detail.Next())
    values.push_back(ToUtf8(detail.FieldValue(TCustomerDef::LASTNAME).AsString()) + "|" +
                     ToUtf8(detail.FieldValue(THotelSetupValueDef::KeyValue).AsString()));
  EXPECT_EQ(values, (Rows{"Strand|3", "Fjall|4"})) << "by hotel number";
  // The log dataset follows the same master row: two changes for NoOfStars, with the user's code
  // ANNA joined in.
  EXPECT_EQ(model.HotelSetupLogDataSet()->RecordCount(), 2);
  EXPECT_THAT(ToUtf8(model.HotelSetupLogDataSet()->FieldValue(TPersonelDef::UserIDCode).AsString()), "ANNA");

  master.Locate(THotelSetupDef::SEARCHKEY, {db::Value::Text(u"HotelName")});
  // HotelName has no hotel values and one logged change.
  EXPECT_EQ(detail.RecordCount(), 0);
  EXPECT_EQ(model.HotelSetupLogDataSet()->RecordCount(), 1);
  master.Close();
  // Closing the master sets both filters to -666, after which the log dataset shows no rows.
  EXPECT_EQ(model.DetailFilterNumber(), -666);
  EXPECT_EQ(ToUtf8(model.HotelSetupLogDataSet()->Filter()), "HotelSetupNumber=-666");
  EXPECT_EQ(model.HotelSetupLogDataSet()->RecordCount(), 0);

  EXPECT_TRUE(model.ReloadData());
  master.First();
  // An edit posted in the master does not count as a change to the model, and ApplyData reports
  // false.
  master.Edit();
  master.SetFieldValue(THotelSetupDef::KeyValue, db::Value::Text(u"edited"));
  master.Post();
  EXPECT_FALSE(model.Modified()) << "the model never writes";
  EXPECT_FALSE(model.ApplyData());
  EXPECT_TRUE(model.ValidateData());
}

TEST_P(HotelSetupDatabaseTest, SearchListsTheMatchingSettingsAndTheKnownKeys) {
  ASSERT_TRUE(THotelSetup_DefaultValuesFX::StoreDefaultValues());
  THotelSetupMX model(nullptr, nullptr);
  TClientDataSet& master = *model.MasterDataset();
  const auto listed = [&master] {
    Rows rows;
    for (master.First(); !master.Eof(); master.Next())
      rows.push_back(ToUtf8(master.FieldValue(THotelSetupDef::SEARCHKEY).AsString()));
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // The flags choose key, caption and help text, and matching is by part of the text with letter
  // case ignored, so NAME finds the caption Name.
  model.Search(u"NAME", false, true, false);
  EXPECT_EQ(listed(), Rows{"HotelName"}) << "by caption";
  model.Search(u"hotel's", false, false, true);
  EXPECT_EQ(listed(), Rows{"HotelName"}) << "by help text";
  model.Search(u"tHiNgOfAn", true, true, false);
  EXPECT_EQ(listed(), Rows{"SomethingOfAnOldVersion"});
  model.Search(u"ofstars", true, false, false);
  // NoOfStars has a setup row of its own, so the catalogue entry for the same key is not listed
  // beside it.
  EXPECT_EQ(listed(), Rows{"NoOfStars"}) << "a listed key is not added again";
  model.Search(u"NoOfBed", true, false, false);
  ASSERT_EQ(listed(), Rows{"NoOfBeds"});
  master.First();
  // A known key with no setup row is listed with 9000 plus its member number, user group -1, an
  // empty value and its page's caption.
  EXPECT_EQ(master.FieldValue(THotelSetupDef::HotelSetUpNumber).AsInteger(),
            9000 + static_cast<int>(TSetting::hsNoOfBeds));
  EXPECT_EQ(master.FieldValue(THotelSetupDef::UserGroup).AsInteger(), -1);
  EXPECT_EQ(master.FieldValue(THotelSetupDef::KeyValue).AsString(), u"");
  EXPECT_EQ(master.FieldValue(THotelSetupFX::kPageNameField).AsString(), u"Statistic");
  EXPECT_EQ(master.ChangeCount(), 0) << "a search's list has nothing to write";
}

TEST_P(HotelSetupDatabaseTest, ASettingsRowIsLockedOnTheStateGiven) {
  // No lock trace is set while these tests run.
  EXPECT_EQ(THotelSetupFX::GetSetupLockTrace(), nullptr);
  TXState& work = TXState::Get(u"Work", nullptr, true);
  EXPECT_TRUE(THotelSetupFX::Lock(work, true, TSetting::hsHotelName));
  EXPECT_TRUE(THotelSetupFX::Lock(work, false, TSetting::hsHotelName));
  TXState::Drop(&work, true);
  TXState& other = TXState::Get(u"Other", nullptr, true, true);
  // The lock is run on whichever state is passed, here a second state made in a different way.
  EXPECT_TRUE(THotelSetupFX::Lock(other, true, TSetting::hsNoOfStars)) << "the lock query follows the state given";
  TXState::Drop(&other, false);
}

// --- The shared list ---

TEST_P(HotelSetupDatabaseTest, TheSharedListFollowsTheDefaultStateAndThePool) {
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Tarnholme");
  // The shared list starts out bound to the default state.
  EXPECT_EQ(SharedHotelSetup().State(), &TXState::GetDefaultState());

  // The default state freed under the list: a list on the new one.
  TStateCollection& states = *StateCollection();
  // Deleting the state named kReadOnlyStateName frees the default state under the list; the next
  // read must still work, and the list moves to the new default state.
  for (int i = 0; i < states.Count(); ++i)
    if (states.Item(i).PoolMeta().InstanceName() == kReadOnlyStateName) {
      states.Delete(i);
      break;
    }
  db_->Execute(u"UPDATE HotelSetup SET KeyValue = 'Fjall' WHERE SEARCHKEY = 'HotelName'");
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Fjall");
  EXPECT_EQ(SharedHotelSetup().State(), &TXState::GetDefaultState());

  // The pool closed and made anew: the list went with it.
  TPoolableUnitController::Finalization();
  EXPECT_EQ(SharedHotelSetupInstance(), nullptr);
  TPoolableUnitController::Initialization();
  StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  db_->Execute(u"UPDATE HotelSetup SET KeyValue = 'Hamn' WHERE SEARCHKEY = 'HotelName'");
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::Setting(TSetting::hsHotelName), u"Hamn");
}

// The statements as the database's session received them, word for word.
TEST_P(HotelSetupDatabaseTest, TheDatabaseReceivesTheStatementsWordForWord) {
  db_->Execute(u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (1, '4')");
  db_->Execute(u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (2, 13, 1)");
  // The session id of the default state's connection, under which the dialect session keeps the
  // last statement it received.
  const std::int64_t spid =
      TXState::GetDefaultState().SQLConnection().Execute(u"SELECT @@SPID").rows.rows.at(0).at(0).AsInteger();
  const auto lastSent = [&] { return ToUtf8(db::dialect::Session::LastStatementOf(spid).value_or(u"(none)")); };
  EXPECT_EQ(THotelSetupTX::SettingInt(TSetting::hsNoOfStars, 13), 4);
  // The per-hotel read is a single join for setup row 2 and customer 13, with NOLOCK hints and the
  // calling method as a leading comment.
  EXPECT_EQ(lastSent(),
            "/*THotelSetupValueFX.GetValue*/SELECT KeyValue FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN "
            "HotelSetupValueXTab  WITH (NOLOCK) ON PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=2 AND "
            "CustomerNumber=13");
  THotelSetupMX model(nullptr, nullptr);
  EXPECT_EQ(model.MasterDataset()->RecordCount(), 4);
  THotelSetupFX report(nullptr);
  report.SelectForHotelSetupReport(true);
  report.Open();
  EXPECT_EQ(lastSent(),
            "/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH "
            "(NOLOCK)\r\nWHERE NOT (LabelName is NULL) AND (LabelName <> '')\r\nAND ((UserGroup = 2) OR (UserGroup = "
            "3) OR (UserGroup = 4))");
  // Only captioned rows of user groups 2 to 4 count: HotelName (group 2) and NoOfStars (group 3);
  // FiscalPrinterSweden has no caption and the old key is in group 1.
  EXPECT_EQ(report.RecordCount(), 2) << "captioned rows of the user groups 2 to 4";
  // PerHotel is the constant 0 column the report's statement adds.
  EXPECT_FALSE(report.FieldByName(THotelSetupFX::kPerHotelField).AsBoolean());
  THotelSetupTX::SystemDateTimeGet();
  // The time of day comes from the server through getdate().
  EXPECT_EQ(lastSent(), "/*THotelSetupFX.GetSystemDateTime*/ SELECT getdate()");
}

// One instance per backend, named after the backend; the allow macro lets a build with no backends
// pass the uninstantiated-suite check.
INSTANTIATE_TEST_SUITE_P(Drivers, HotelSetupDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HotelSetupDatabaseTest);

}  // namespace
}  // namespace rt::framework
