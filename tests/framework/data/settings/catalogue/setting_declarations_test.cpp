/*
 * Exercises the process-wide setting table: its build from the catalogue, the duplicate-key check
 * that runs with that build, the log reports made at unit start-up, the per-machine defaults, and
 * lookups by key and by member name. Each test runs in a fixture that installs a fake environment
 * with a temporary current folder, a fixed clock and main module, and a program-files folder the
 * test chooses. Tests either call THotelSetupKLUnitController::Initialization themselves or let
 * SettingRecord build the table on first use. The fixture's destructor detaches the shared log and
 * finalizes the unit, so no table state carries into the next test.
 */
#include "framework/data/settings/catalogue/setting_declarations.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/file_log.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

using platform::testing::Exists;
using platform::testing::FakeEnv;
using platform::testing::ReadBytes;
using platform::testing::TempFolder;

// The expected problem text is a heading, two carriage returns, then the doubled key on both sides
// of the equals sign; the log later splits it into three lines at the two returns.
constexpr char16_t kRealDeleteTwice[] =
    u"HotelSetupKL.initialization: A setting is present twice!\r\r"
    u"RealDeleteTransactionUserID = RealDeleteTransactionUserID";
constexpr char16_t kAllowCommaTwice[] =
    u"HotelSetupKL.initialization: A setting is present twice!\r\r"
    u"AllowCommaInDebtorExportTextfields = AllowCommaInDebtorExportTextfields";

// A machine whose program-files folder the test chooses (nothing: the shell
// knows none).
class MachineEnv : public FakeEnv {
 public:
  // Left empty to model a machine whose shell reports no program-files folder.
  std::optional<String> programFiles;
  // Records every folder id asked for, in order, so a test can check which folder start-up
  // requested.
  std::vector<int> folderRequests;
  std::optional<String> SpecialFolder(int csidl) override {
    folderRequests.push_back(csidl);
    // Only the low byte is compared, so a request for the program-files id with flag bits set
    // above it still gets the chosen folder; any other id gets nothing.
    return (csidl & 0xFF) == 0x26 ? programFiles : std::nullopt;
  }
};

// Keeps every entry the framework log is handed.
class CapturingLog : public TFileLog {
 public:
  // Holds the entry type and the message's lines as the log received them.
  struct Entry {
    TLogEntryType type;
    std::vector<String> lines;
  };
  std::vector<Entry> entries;
  // When set, every delivery throws, standing in for a log receiver that fails while start-up
  // reports.
  bool failDelivery = false;

 protected:
  void Deliver(TLogEntryType entryType, int, std::unique_ptr<TLogMessage> message) override {
    if (failDelivery) throw std::runtime_error("the log's receiver is gone");
    // Messages that are not string lists are still recorded, with no lines, so the entry count
    // stays exact.
    const auto* list = dynamic_cast<const TStringListLog*>(message.get());
    entries.push_back({entryType, list != nullptr ? list->StringList : std::vector<String>{}});
  }
};

class SettingDeclarationsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir and env exist before scoped installs env, and
  // scoped is destroyed first.
  SettingDeclarationsTest() : scoped(env) {
    env.currentDirectory = dir.PathText();
    env.mainModulePath = u"C:\\Hotel\\NightAudit.exe";
    // The fixed clock gives the daily log its file name and every logged line its time stamp.
    env.now = platform::LocalTime{2014, 11, 30, 2, 13, 45, 7};
    env.programFiles = u"C:\\Program Files (x86)";
  }
  // Detaching the capturing log before it goes out of scope, and finalizing the unit, keeps one
  // test's table, findings and log from reaching the next test.
  ~SettingDeclarationsTest() override {
    InstallSharedFileLog(nullptr);
    THotelSetupKLUnitController::Finalization();
  }

  // The daily log is named from the fake clock's day and the main module's name, under Logs in the
  // temporary current folder.
  std::string LogPath() const { return dir.Join("Logs/20141130.NightAudit.Txt"); }

  TempFolder dir;
  MachineEnv env;
  platform::ScopedEnv scoped;
};

TEST_F(SettingDeclarationsTest, StartUpFindsExactlyTheTwoKeysTheCatalogueDeclaresTwice) {
  THotelSetupKLUnitController::Initialization();
  // The problems come in catalogue order, one per key that is declared twice.
  EXPECT_EQ(SettingDeclarationProblems(), (std::vector<String>{kRealDeleteTwice, kAllowCommaTwice}));
  // A lookup by either key finds the member declared first.
  EXPECT_EQ(SettingByKey(u"RealDeleteTransactionUserID"), TSetting::haRealDeleteTransactionUserID);
  EXPECT_EQ(SettingByKey(u"AllowCommaInDebtorExportTextfields"), TSetting::hsAllowCommaInDebtorExport);
  // The later members keep their own rows and still carry the shared key; only lookup by key
  // prefers the earlier member.
  EXPECT_EQ(SettingRecord(TSetting::hsRealDeleteTransactionUserID).SearchKey, u"RealDeleteTransactionUserID");
  EXPECT_EQ(SettingRecord(TSetting::hsAllowCommaInDebtorExportTextfields).SearchKey,
            u"AllowCommaInDebtorExportTextfields");
}

TEST_F(SettingDeclarationsTest, StartUpReportsEachProblemOnceInBothLogsAndShowsNothing) {
  CapturingLog log;
  InstallSharedFileLog(&log);
  // The capturing log is installed before start-up, because only start-up reports the problems.
  THotelSetupKLUnitController::Initialization();

  // Each problem becomes its own error entry, not one combined entry.
  ASSERT_EQ(log.entries.size(), 2u);
  for (const CapturingLog::Entry& entry : log.entries) EXPECT_EQ(entry.type, TLogEntryType::letError);
  // The two carriage returns split each message into a heading, an empty line and the doubled key.
  EXPECT_EQ(log.entries[0].lines, (std::vector<String>{u"HotelSetupKL.initialization: A setting is present twice!", u"",
                                                       u"RealDeleteTransactionUserID = RealDeleteTransactionUserID"}));
  EXPECT_EQ(log.entries[1].lines,
            (std::vector<String>{u"HotelSetupKL.initialization: A setting is present twice!", u"",
                                 u"AllowCommaInDebtorExportTextfields = AllowCommaInDebtorExportTextfields"}));
  // The daily file keeps each message on one line, writes every carriage return as [13], ends the
  // entry with CR LF, and stamps the fake clock's time to tenths of a second.
  EXPECT_EQ(ReadBytes(LogPath()),
            "- 02:13:45,7\tError \t: HotelSetupKL.initialization: A setting is present twice![13][13]"
            "RealDeleteTransactionUserID = RealDeleteTransactionUserID\r\n"
            "- 02:13:45,7\tError \t: HotelSetupKL.initialization: A setting is present twice![13][13]"
            "AllowCommaInDebtorExportTextfields = AllowCommaInDebtorExportTextfields\r\n");
  EXPECT_TRUE(env.messages.empty()) << "no message box while the library loads";
  EXPECT_TRUE(env.notices.empty());
}

TEST_F(SettingDeclarationsTest, AFailingFrameworkLogKeepsNeitherTheDailyLogNorTheStartUpFromWorking) {
  CapturingLog log;
  log.failDelivery = true;
  InstallSharedFileLog(&log);
  // The throw from the framework log must be contained inside start-up; the problems are still
  // recorded and the table can still be used.
  ASSERT_NO_THROW(THotelSetupKLUnitController::Initialization());
  EXPECT_EQ(SettingDeclarationProblems().size(), 2u);
  EXPECT_EQ(SettingRecord(TSetting::hsForceOnCashierID).SearchKey, u"ForceOnCashierID");
  // The daily file is written whether or not the framework log delivers.
  EXPECT_NE(ReadBytes(LogPath()).find("RealDeleteTransactionUserID"), std::string::npos);
}

TEST_F(SettingDeclarationsTest, ATableBuiltOnFirstUseReportsNothing) {
  // There is no Initialization call here: SettingRecord builds the table on first use, and the
  // duplicate check runs as part of that build.
  EXPECT_EQ(SettingRecord(TSetting::hsNoOfStars).Default, u"1");
  EXPECT_EQ(SettingDeclarationProblems().size(), 2u) << "the check ran";
  EXPECT_FALSE(Exists(LogPath())) << "only the unit's start-up reports";
}

TEST_F(SettingDeclarationsTest, StartUpMakesTheThreeMachineDefaults) {
  THotelSetupKLUnitController::Initialization();
  // This default is a fixed text set at start-up, not read from the machine.
  EXPECT_EQ(SettingRecord(TSetting::hsCCITransactionTextSetup).Default,
            u"[CardTypeText] [CardNo] [ExpireDate] [ResearchNo] [AuthStatus] [AuthCode] [AccountCreditText]");
  const String delimiter(1, platform::kPathDelimiter);
  // Built as program-files folder, delimiter, FirstSpot, delimiter, DataSource; the delimiter
  // comes from the platform, so the expectation holds on either path style.
  EXPECT_EQ(SettingRecord(TSetting::hsInterface_ISP_DB_LocalFolder).Default,
            u"C:\\Program Files (x86)" + delimiter + u"FirstSpot" + delimiter + u"DataSource");
  EXPECT_EQ(SettingRecord(TSetting::hsInterface_ISP_DB_PWD_EncryptorPath).Default,
            u"C:\\Program Files (x86)" + delimiter + u"FirstSpot" + delimiter + u"Dispatcher");
  ASSERT_FALSE(env.folderRequests.empty());
  EXPECT_EQ(env.folderRequests.front() & 0xFF, 0x26) << "the program-files folder, CSIDL_PROGRAM_FILES";
  // The catalogue itself declares none of the three.
  EXPECT_EQ(SettingDeclaration(TSetting::hsCCITransactionTextSetup).Default, u"");
  EXPECT_EQ(SettingDeclaration(TSetting::hsInterface_ISP_DB_LocalFolder).Default, u"");
}

TEST_F(SettingDeclarationsTest, WithoutAProgramFilesFolderTheDefaultsStartAtTheDelimiter) {
  // With the folder reset, SpecialFolder returns nothing for every id.
  env.programFiles.reset();
  THotelSetupKLUnitController::Initialization();
  const String delimiter(1, platform::kPathDelimiter);
  // With no folder the first part is empty, so the path starts with the delimiter; with a
  // backslash delimiter it reads \FirstSpot\DataSource.
  EXPECT_EQ(SettingRecord(TSetting::hsInterface_ISP_DB_LocalFolder).Default,
            delimiter + u"FirstSpot" + delimiter + u"DataSource");
}

TEST_F(SettingDeclarationsTest, TheRowsTheFrameworkReadsAreDeclaredAsItExpects) {
  using enum TSettingKind;
  using enum TTabPageName;
  struct Case {
    TSetting setting;
    TSettingKind kind;
    TTabPageName page;
    bool perHotel;
    StringView defaultValue;
  };
  // Each case fixes the kind, tab page, per-hotel flag and default that the catalogue must declare
  // for that member.
  const Case cases[] = {
      {TSetting::hsForceOnCashierID, skBoolean, tpnCashier, false, u"0"},
      {TSetting::hsUseQuickLogin, skBoolean, tpnCashier, false, u"0"},
      {TSetting::hsQuickUserChange, skBoolean, tpnCashier, false, u"0"},
      {TSetting::hsOneClickPosting, skBoolean, tpnCashier, false, u"0"},
      {TSetting::hsBookkeepingPerHotel, skBoolean, tpnCentralOffice, false, u"0"},
      {TSetting::hsCentralBookingRefreshPlansOnActivate, skBoolean, tpnCentralOffice, false, u"0"},
      {TSetting::hsCentralBookingType, skInteger, tpnCentralOffice, false, u"0"},
      {TSetting::hsCentralOfficeSeperateResSeries, skBoolean, tpnCentralOffice, false, u"0"},
      {TSetting::hsExportOnDomino, skBoolean, tpnCentralOffice, false, u"0"},
      {TSetting::hsJournalNo, skString, tpnStatistic, true, u""},
      {TSetting::hsNoOfBeds, skInteger, tpnStatistic, true, u"0"},
      {TSetting::hsNoOfConferenceRooms, skInteger, tpnStatistic, true, u"0"},
      {TSetting::hsNoOfConferenceSquareMeters, skInteger, tpnStatistic, true, u"0"},
      {TSetting::hsNoOfConferenceParticipants, skInteger, tpnStatistic, true, u"0"},
      {TSetting::hsNoOfStars, skInteger, tpnStatistic, true, u"1"},
      {TSetting::hsSeparateEconomyByStaffDep, skBoolean, tpnEconomy, false, u"0"},
      {TSetting::hsHotelName, skString, tpnNameAddress, false, u"Hotel name"},
      {TSetting::hsAddress, skString, tpnNameAddress, false, u""},
      {TSetting::hsZipCode, skString, tpnNameAddress, false, u""},
      {TSetting::hsCityName, skString, tpnNameAddress, false, u""},
      {TSetting::hsCountryCode, skInteger, tpnNameAddress, false, u"0"},
      {TSetting::hsHotelCurrency, skInteger, tpnNameAddress, false, u"-1"},
      {TSetting::hsTelephone, skString, tpnNameAddress, false, u""},
      {TSetting::hsEMail, skString, tpnNameAddress, false, u""},
      {TSetting::hsSENo, skString, tpnNameAddress, false, u""},
      {TSetting::hsFiscalPrinterSweden, skBoolean, tpnLicences, true, u"0"},
      {TSetting::hsDefaultPasswordExpireAfter, skInteger, tpnMisc, false, u"0"},
      {TSetting::hsMinimumPasswordLength, skInteger, tpnMisc, false, u"0"},
      {TSetting::hsReportAutomationUserName1, skString, tpnReport, false, u"Report automation 1"},
      {TSetting::hsReportAutomationUserName2, skString, tpnReport, false, u"Report automation 2"},
  };
  THotelSetupKLUnitController::Initialization();
  for (const Case& c : cases) {
    const TSettingRecord& row = SettingRecord(c.setting);
    const std::string name = ToUtf8(SettingName(c.setting));
    // A row's SettingType must equal the member it was fetched by, so the table is indexed by enum
    // value.
    EXPECT_EQ(row.SettingType, c.setting) << name;
    EXPECT_EQ(row.Kind, c.kind) << name;
    EXPECT_EQ(row.Tab, c.page) << name;
    EXPECT_EQ(row.PH, c.perHotel) << name;
    EXPECT_EQ(row.Default, c.defaultValue) << name;
    // Without an explicit key, the search key is the member name minus its two-letter prefix;
    // hsNoOfStars, for example, gives NoOfStars.
    EXPECT_EQ(row.SearchKey, SettingName(c.setting).substr(2)) << name;
    EXPECT_FALSE(row.AG) << name;
    // A freshly built row has Loaded at -1 and nothing cached.
    EXPECT_EQ(row.Loaded, -1) << name;
    EXPECT_EQ(row.Cached, u"") << name;
  }
}

TEST_F(SettingDeclarationsTest, ExplicitKeysStandAndEveryOtherKeyIsTheNameLessItsPrefix) {
  // Lists the members whose declared key differs from their name; the keys are compared exactly,
  // including letter case and punctuation.
  const std::pair<TSetting, StringView> explicitKeys[] = {
      {TSetting::hsDUMMYdoNOTuse, u"DUMMY! USED FOR SETTINGS WHICH ARE NOT ADDED HERE YET!"},
      {TSetting::hsCashierDisabled, u"CashierDisabling"},
      {TSetting::hsBigWareList, u"EnableBigWareList"},
      {TSetting::hsAllowedInactivityPeriodMonths, u"AllowedCustomerInactivityMonths"},
      {TSetting::hsCustomerSearchChars, u"CustomerDefaultAmountOfCharsToSearchFor"},
      {TSetting::hsCustomerSearchNumbers, u"CustomerDefaultAmountOfNumbersToSearchFor"},
      {TSetting::hsCCITransactionTextSetup, u"InterfaceCreditCardTransactionTextSetup"},
      {TSetting::hsCCILocalSiteNo, u"Interface.CreditCard.LocalSiteNo"},
      {TSetting::hsCCISeqNo, u"Interface.CreditCard.SeqNo"},
      {TSetting::hsFEIInvoiceCounterPostAccNo, u"Interface.FinancialExport.InvoiceCounterPostAccNo"},
      {TSetting::hsMakeKeyPax, u"Interface.KeyCard.PaxSetting"},
      {TSetting::hsInterface_CounsumptionImport_Name, u"Interface.CounsumptionImport.Name"},
      {TSetting::hsInterface_CC_DibsTicket_Enabled, u"Interface.CreditCard.DibsTicket.enabled"},
      {TSetting::hsFlexIncludeHalls, u"Interface.FlexControl.HeatControl.IncludeHalls"},
      {TSetting::hsHeatIncludeHalls, u"InterFace.HeatControl.IncludeHalls"},
      {TSetting::hsHeatOutputFileLocation, u"InterFace.HeatControl.OutputFileLocation"},
      {TSetting::hsHeatCreateFileInterval, u"InterFace.HeatControl.CreateFileInterval"},
      {TSetting::hsHeatTurnOnHoursBefore, u"InterFace.HeatControl.TurnOnHoursBeforeArrival"},
      {TSetting::hsPercentOfOccupiedBedsDependsOnOOO, u"ProcentOfOccupiedBedsDependsOnUOO"},
      {TSetting::hsAllowCommaInDebtorExport, u"AllowCommaInDebtorExportTextfields"},
      {TSetting::hsHost, u"EMail_Host"},
      {TSetting::hsSMTPPort, u"EMail_Port"},
      {TSetting::hsUserId, u"EMail_UserId"},
      {TSetting::hsPassword, u"EMail_Password"},
      {TSetting::hsAuthentication, u"EMail_Authentication"},
      {TSetting::hsEmailRecipient, u"Email_Recipient"},
      {TSetting::hsEmailFrom, u"EMail_From"},
      {TSetting::hsEmailCheckInterval, u"EMail_Check_Interval"},
      {TSetting::hsEmailSendMessage, u"EMail_SendMessage"},
      {TSetting::hsEMailTryToSend, u"EMail_TryToSend"},
      {TSetting::hsEMailTimeOut, u"EMail_TimeOut"},
      {TSetting::hsEMailLogOffTimeOut, u"EMail_LogOffTimeOut"},
      {TSetting::hsEmailLogDaysBack, u"EMail_LogDaysBack"},
      {TSetting::hsEMailLogInterval, u"EMail_LogInterval"},
      {TSetting::hsEMailDeleteMessage, u"EMail_DeleteMessage"},
      {TSetting::hsEMailDisabled, u"EMail_Disabled"},
      {TSetting::hsEMailRunOnStartUp, u"EMail_RunOnStartUp"},
      {TSetting::hsEMailCheckTable, u"EMail_CheckTable"},
      {TSetting::hsEMailHideProgram, u"EMail_HideProgram"},
      {TSetting::hsEMailCheckOnLine, u"EMail_CheckOnLine"},
      {TSetting::hsEMailUseDefaultTime, u"EMail_UseDefaultTime"},
      {TSetting::hsMrMrsOnReservationDisabling, u"MrMrsOnReservationDisabling"},
      {TSetting::hsCopySaveAllotmentDisabling, u"CopySaveAllotmentDisabling"},
      {TSetting::hsCopySaveButtonDisabling, u"CopySaveButtonDisabling"},
      {TSetting::hsBookingLookupProductsWithColors, u"BookingLookupProductsWithColors"},
  };
  THotelSetupKLUnitController::Initialization();
  // Indexed by enum value, which relies on the members running without gaps from 0 to
  // kSettingCount - 1.
  std::vector<bool> isExplicit(kSettingCount, false);
  for (const auto& [setting, key] : explicitKeys) {
    EXPECT_EQ(SettingDeclaration(setting).Key, key) << ToUtf8(SettingName(setting));
    EXPECT_EQ(SettingRecord(setting).SearchKey, key) << ToUtf8(SettingName(setting));
    isExplicit[static_cast<std::size_t>(setting)] = true;
  }
  // Every member not listed must declare no key and fall back to its name minus the prefix, so a
  // newly declared explicit key also has to be added to the list above.
  for (int i = 0; i < kSettingCount; ++i) {
    if (isExplicit[static_cast<std::size_t>(i)]) continue;
    const auto setting = static_cast<TSetting>(i);
    EXPECT_EQ(SettingDeclaration(setting).Key, u"") << i << " declares a key the list does not give";
    EXPECT_EQ(SettingRecord(setting).SearchKey, SettingName(setting).substr(2)) << i;
  }
}

TEST_F(SettingDeclarationsTest, LookupByKeyTrimsAndIgnoresLetterCase) {
  // Keys are trimmed and compared without regard to letter case, but they must match whole; a
  // prefix such as ForceOnCashier finds nothing.
  const std::pair<StringView, std::optional<TSetting>> cases[] = {
      {u"ForceOnCashierID", TSetting::hsForceOnCashierID},
      {u"  forceoncashierid\t", TSetting::hsForceOnCashierID},
      {u"CashierDisabling", TSetting::hsCashierDisabled},
      {u"CashierDisabled", std::nullopt},  // the member's name is not its key here
      {u"interface.creditcard.seqno", TSetting::hsCCISeqNo},
      {u"DUMMY! USED FOR SETTINGS WHICH ARE NOT ADDED HERE YET!", TSetting::hsDUMMYdoNOTuse},
      {u"ReservedInstallation1500", TSetting::hsReservedInstallation1500},
      {u"VellanDefaultResStatus", TSetting::hsVellanDefaultResStatus},
      {u"ForceOnCashier", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(SettingByKey(key), expected) << ToUtf8(key);
}

TEST_F(SettingDeclarationsTest, LookupByNameIgnoresLetterCase) {
  // Names include the prefix, so ha and hs members with the same tail are told apart, and a name
  // given without its prefix finds nothing.
  const std::pair<StringView, std::optional<TSetting>> cases[] = {
      {u"hsForceOnCashierID", TSetting::hsForceOnCashierID},
      {u"HSFORCEONCASHIERID", TSetting::hsForceOnCashierID},
      {u"hsCashierDisabled", TSetting::hsCashierDisabled},
      {u"hsCashierDisabling", std::nullopt},
      {u"haRealDeleteTransactionUserID", TSetting::haRealDeleteTransactionUserID},
      {u"hsRealDeleteTransactionUserID", TSetting::hsRealDeleteTransactionUserID},
      {u"hsReservedInstallation1515", TSetting::hsReservedInstallation1515},
      {u"ForceOnCashierID", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(SettingByName(name), expected) << ToUtf8(name);
}

TEST_F(SettingDeclarationsTest, TheCacheStartsEmptyAndStartUpEmptiesIt) {
  THotelSetupKLUnitController::Initialization();
  // The row comes back by reference, so writes through it change the shared table.
  TSettingRecord& row = SettingRecord(TSetting::hsNoOfBeds);
  row.Cached = u"120";
  row.Loaded = 7;
  EXPECT_EQ(SettingRecord(TSetting::hsNoOfBeds).Cached, u"120") << "the table is one, process-wide";
  // A second start-up sets Cached back to empty and Loaded back to -1 on every row, as the loop
  // below checks.
  THotelSetupKLUnitController::Initialization();
  EXPECT_EQ(SettingRecord(TSetting::hsNoOfBeds).Cached, u"");
  for (int i = 0; i < kSettingCount; ++i) EXPECT_EQ(SettingRecord(static_cast<TSetting>(i)).Loaded, -1) << i;
}

TEST_F(SettingDeclarationsTest, FinalizationFreesTheTableAndItsFindings) {
  THotelSetupKLUnitController::Initialization();
  SettingRecord(TSetting::hsNoOfBeds).Cached = u"120";
  // Finalization drops both the table and the findings; SettingDeclarationProblems does not
  // rebuild them, so it reads empty until SettingRecord builds the table again from the catalogue.
  THotelSetupKLUnitController::Finalization();
  EXPECT_TRUE(SettingDeclarationProblems().empty());
  EXPECT_EQ(SettingRecord(TSetting::hsNoOfBeds).Cached, u"") << "built again, from the catalogue";
  // An index one past the last member throws std::out_of_range rather than reading outside the
  // table.
  EXPECT_THROW(SettingRecord(static_cast<TSetting>(kSettingCount)), std::out_of_range);
}

}  // namespace
}  // namespace rt::framework
