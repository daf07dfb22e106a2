/*
 * Tests the setting catalogue: the text for each kind and settings page, the page and option sets,
 * the fixed numbers and names of the TSetting members, and each member's declared kind, page,
 * per-hotel flag, default and key. Two tests build one line per member, from its number, name and
 * key or from its declaration, and hash the whole text with FNV-1a, so any change in any member
 * alters the pinned sum. The totals test counts kinds, per-hotel flags and hidden pages over the
 * whole catalogue and checks that the places reserved for installations declare nothing.
 */
#include "framework/data/settings/catalogue/setting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "framework/data/settings/catalogue/setting_declarations.h"

namespace rt::framework {
namespace {

// FNV-1a over the UTF-8 bytes.
std::uint64_t Fnv1a64(const std::string& bytes) {
  // Each byte is XORed in before the multiply, so the sum depends on the order of the bytes as
  // well as on which bytes there are; the unsigned 64-bit product wraps by definition.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

TSetting Member(int number) { return static_cast<TSetting>(number); }

TEST(Setting, KindTextsAreTheMessagesOwnWithThreeYs) {
  const std::pair<TSettingKind, StringView> cases[] = {
      {TSettingKind::skUnknown, u"Unknown"},
      {TSettingKind::skString, u"String"},
      {TSettingKind::skBoolean, u"Boolean"},
      {TSettingKind::skInteger, u"Integer"},
      {TSettingKind::skTime, u"Time"},
      {TSettingKind::skColor, u"Color"},
      {TSettingKind::skFloat, u"Float"},
      {TSettingKind::skDateTime, u"DateTime"},
      {TSettingKind::skDateTimeYYYYMMDD, u"DateTimeYYYMMDD"},
  };
  // The last kind's text has only three Ys, as the test's name says, and is pinned as it is.
  for (const auto& [kind, text] : cases) EXPECT_EQ(SettingKindText(kind), text) << static_cast<int>(kind);
  // A kind number that has no text, here 9, yields the empty string.
  EXPECT_EQ(SettingKindText(static_cast<TSettingKind>(9)), u"");
}

TEST(Setting, EveryPageHasItsCaptionInOrder) {
  // One caption per page, in enumeration order; with 49 captions, kTabPageCount must be 49 for the
  // lookups below to agree, and a longer list would not compile.
  const StringView captions[kTabPageCount] = {
      u"Arrangement",
      u"Automization",
      u"Bill",
      u"Bonus Points",
      u"Booking",
      u"Cashier",
      u"Central Office",
      u"Check In",
      u"Cleaning",
      u"Commissions",
      u"Customer File",
      u"DatabaseClean",
      u"Distributor",
      u"Domino",
      u"Economy",
      u"Course",
      u"EMail",
      u"File Locations",
      u"Halls",
      u"Hall Scheduler",
      u"Header Names",
      u"InterFace",
      u"Letters",
      u"Licences",
      u"Maintenance",
      u"Misc",
      u"Name & Address",
      u"Name List",
      u"Night Audit",
      u"Online",
      u"Orderbo. & Budget",
      u"Owner",
      u"Pictures",
      u"Packets",
      u"Products",
      u"Rates",
      u"Report & List Design",
      u"Reservation Status",
      u"Room Assignment",
      u"Room Booking",
      u"SMS",
      u"Statistic",
      u"Stock",
      u"Table booking",
      u"Terminal",
      u"ToDo Rules",
      u"ToDo Setup",
      u"Yield",
      u"NotShown",
  };
  // Walks the pages by number, so a caption moved within the table shows here.
  for (int i = 0; i < kTabPageCount; ++i) EXPECT_EQ(TabPageText(static_cast<TTabPageName>(i)), captions[i]) << i;
  // Spot checks by member, so a reordered enumeration shows as well.
  EXPECT_EQ(TabPageText(TTabPageName::tpnEvents), u"Course");
  EXPECT_EQ(TabPageText(TTabPageName::tpnMaintenence), u"Maintenance");
  EXPECT_EQ(TabPageText(TTabPageName::tpnNotShown), u"NotShown");
  // tpnNotShown must stay last, because the loops here and in the page set test count on pages 0
  // to kTabPageCount - 1.
  EXPECT_EQ(static_cast<int>(TTabPageName::tpnNotShown), kTabPageCount - 1);
  EXPECT_EQ(TabPageText(static_cast<TTabPageName>(kTabPageCount)), u"");
}

TEST(Setting, PageSetsHoldEveryPage) {
  TTabPageNameSet pages;
  for (int i = 0; i < kTabPageCount; ++i) pages.Include(static_cast<TTabPageName>(i));
  // All 49 pages included give the low 49 bits set, (1 << 49) - 1, which fits the 64-bit word.
  EXPECT_EQ(pages.Bits(), (std::uint64_t{1} << kTabPageCount) - 1);
  EXPECT_TRUE(TSettingOptionSet{TSettingOption::shoBreakOnFirstDiffDefault}.Contains(
      TSettingOption::shoBreakOnFirstDiffDefault));
}

TEST(Setting, MembersKeepTheirNumbers) {
  // Numbers spread over the whole catalogue, among them both RealDeleteTransactionUserID members
  // (81 with the ha prefix, 187 with hs) and the first and last installation places.
  const std::pair<TSetting, int> cases[] = {
      {TSetting::hsDUMMYdoNOTuse, 0},
      {TSetting::hsChargePacketDepartmentEnabled, 1},
      {TSetting::haRealDeleteTransactionUserID, 81},
      {TSetting::hsForceOnCashierID, 142},
      {TSetting::hsCashierDisabled, 143},
      {TSetting::hsUseQuickLogin, 156},
      {TSetting::hsQuickUserChange, 157},
      {TSetting::hsOneClickPosting, 166},
      {TSetting::hsRealDeleteTransactionUserID, 187},
      {TSetting::hsCCITransactionTextSetup, 248},
      {TSetting::hsInterface_ISP_DB_LocalFolder, 290},
      {TSetting::hsInterface_ISP_DB_PWD_EncryptorPath, 291},
      {TSetting::hsBookkeepingPerHotel, 323},
      {TSetting::hsExportOnDomino, 327},
      {TSetting::hsJournalNo, 365},
      {TSetting::hsNoOfStars, 371},
      {TSetting::hsAllowCommaInDebtorExport, 387},
      {TSetting::hsAllowCommaInDebtorExportTextfields, 397},
      {TSetting::hsSeparateEconomyByStaffDep, 418},
      {TSetting::hsHotelName, 464},
      {TSetting::hsSENo, 478},
      {TSetting::hsFiscalPrinterSweden, 536},
      {TSetting::hsDefaultPasswordExpireAfter, 710},
      {TSetting::hsMinimumPasswordLength, 711},
      {TSetting::hsHost, 747},
      {TSetting::hsReportAutomationUserName1, 872},
      {TSetting::hsReportAutomationUserName2, 873},
      {TSetting::hsBookingLookupProductsWithColors, 803},
      {TSetting::hsVellanDefaultResStatus, 1495},
      {TSetting::hsReservedInstallation1496, 1496},
      {TSetting::hsReservedInstallation1515, 1515},
  };
  for (const auto& [member, number] : cases) {
    EXPECT_EQ(static_cast<int>(member), number) << ToUtf8(SettingName(member));
  }
  // Installation places start at 1496, and hsReservedInstallation1515 is the last member, so
  // kSettingCount is 1516.
  EXPECT_EQ(kFirstInstallationSetting, 1496);
  EXPECT_EQ(static_cast<int>(TSetting::hsReservedInstallation1515) + 1, kSettingCount);
}

TEST(Setting, NamesAreTheMembersOwnAndUnique) {
  EXPECT_EQ(SettingName(TSetting::hsDUMMYdoNOTuse), u"hsDUMMYdoNOTuse");
  EXPECT_EQ(SettingName(TSetting::hsForceOnCashierID), u"hsForceOnCashierID");
  EXPECT_EQ(SettingName(TSetting::haRealDeleteTransactionUserID), u"haRealDeleteTransactionUserID");
  EXPECT_EQ(SettingName(TSetting::hsonlineAvailCalendarDepKlik), u"hsonlineAvailCalendarDepKlik");
  EXPECT_EQ(SettingName(TSetting::hsReservedInstallation1496), u"hsReservedInstallation1496");
  // The number just past the last member has no name.
  EXPECT_EQ(SettingName(Member(kSettingCount)), u"");
  std::set<String> names;
  for (int i = 0; i < kSettingCount; ++i) {
    const StringView name = SettingName(Member(i));
    // Every name carries a two-letter prefix, hs or ha, which is what the key derivation in the
    // table check removes.
    EXPECT_TRUE(name.starts_with(u"hs") || name.starts_with(u"ha")) << i;
    names.emplace(name);
  }
  // The set holding as many names as there are members means no two members share a name.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kSettingCount));
}

// The numbers are stored in hotel databases with the keys beside them: any
// change of a number, a name or a key changes this sum. Only a setting added
// at the end may change it, and then on purpose.
TEST(Setting, NumbersNamesAndKeysArePinned) {
  std::string lines;
  for (int i = 0; i < kSettingCount; ++i) {
    // One line per member, number:name:key, in number order; the separators keep text from
    // shifting unnoticed between neighbouring fields.
    lines += std::to_string(i) + ":" + ToUtf8(SettingName(Member(i))) + ":" +
             ToUtf8(SettingRecord(Member(i)).SearchKey) + "\n";
  }
  EXPECT_EQ(Fnv1a64(lines), 0x800928f2f85fa7e8ull) << "numbers, names or keys of settings changed";
}

// Kinds, pages, per-hotel flags and declared defaults: a deliberate change of
// a declaration changes this sum too.
TEST(Setting, DeclarationsArePinned) {
  std::string lines;
  for (int i = 0; i < kSettingCount; ++i) {
    const TSettingDeclaration& declaration = SettingDeclaration(Member(i));
    // The kind and page go in as their enumeration numbers and PH as 1 or 0, so renumbering an
    // enumeration changes the sum as well.
    lines += std::to_string(i) + ":" + std::to_string(static_cast<int>(declaration.Kind)) + ":" +
             std::to_string(static_cast<int>(declaration.Tab)) + ":" + (declaration.PH ? "1" : "0") + ":" +
             ToUtf8(declaration.Default) + "\n";
  }
  EXPECT_EQ(Fnv1a64(lines), 0x8d2ef48ca9ab13e4ull) << "declared kinds, pages, per-hotel flags or defaults changed";
}

TEST(Setting, CatalogueHasTheDocumentedTotals) {
  std::map<TSettingKind, int> kinds;
  std::map<TTabPageName, int> pages;
  int perHotel = 0;
  for (int i = 0; i < kSettingCount; ++i) {
    const TSettingDeclaration& declaration = SettingDeclaration(Member(i));
    // operator[] starts a missing kind at zero, so a kind with no settings never appears in the
    // map.
    ++kinds[declaration.Kind];
    ++pages[declaration.Tab];
    if (declaration.PH) ++perHotel;
  }
  // skColor is absent, so the catalogue declares no color setting; the counts add up to 1516, the
  // whole catalogue.
  const std::map<TSettingKind, int> expectedKinds = {
      {TSettingKind::skUnknown, 21},  {TSettingKind::skString, 288},
      {TSettingKind::skBoolean, 696}, {TSettingKind::skInteger, 458},
      {TSettingKind::skTime, 15},     {TSettingKind::skFloat, 16},
      {TSettingKind::skDateTime, 17}, {TSettingKind::skDateTimeYYYYMMDD, 5},
  };
  EXPECT_EQ(kinds, expectedKinds);
  EXPECT_EQ(perHotel, 123);
  EXPECT_EQ(pages[TTabPageName::tpnNotShown], 27);
  // The places of the settings of single installations declare nothing.
  for (int i = kFirstInstallationSetting; i < kSettingCount; ++i) {
    const TSettingDeclaration& declaration = SettingDeclaration(Member(i));
    EXPECT_EQ(declaration.Kind, TSettingKind::skUnknown) << i;
    EXPECT_EQ(declaration.Tab, TTabPageName::tpnNotShown) << i;
    EXPECT_FALSE(declaration.PH) << i;
    EXPECT_EQ(declaration.Default, u"") << i;
    EXPECT_EQ(declaration.Key, u"") << i;
  }
}

}  // namespace
}  // namespace rt::framework
