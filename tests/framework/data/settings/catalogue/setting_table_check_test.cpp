/*
 * Tests CompleteAndCheckSettingTable. It fills each empty search key from the row's position and
 * leaves every row's Loaded at -1. It then reports two kinds of finding: a row whose setting is
 * not the member its position names, and any two rows that share a setting or share a key once
 * trimmed and compared without letter case. Each expected list gives the misplaced rows first,
 * then the pairs in the order of a walk over every pair, and ends with the catalogue's own two
 * double keys. CheckPairByPair states that walk directly, and a randomized test compares the two
 * on many tables.
 */
#include "framework/data/settings/catalogue/setting_table_check.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/util/text_case.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

constexpr char16_t kTwice[] = u"HotelSetupKL.initialization: A setting is present twice!\r\r";

TSetting Member(int number) { return static_cast<TSetting>(number); }

// The catalogue's own findings, which every table built from it carries.
const String kCatalogueRealDelete = String(kTwice) + u"RealDeleteTransactionUserID = RealDeleteTransactionUserID";
const String kCatalogueAllowComma =
    String(kTwice) + u"AllowCommaInDebtorExportTextfields = AllowCommaInDebtorExportTextfields";

// A fresh index for each call, sized to the row count, so no key from an earlier table is ever
// seen.
std::vector<String> Check(std::vector<TSettingRecord>& rows) {
  TSettingKeyIndex keys(rows.size());
  return CompleteAndCheckSettingTable(rows, keys);
}

// The check as the hotel system wrote it: every pair, one by one.
std::vector<String> CheckPairByPair(std::vector<TSettingRecord> rows) {
  std::vector<String> problems;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row is out of place when its setting is not the member numbered by its position; these
    // findings come before every pair finding.
    if (rows[i].SettingType != Member(static_cast<int>(i))) {
      problems.push_back(u"HotelSetupKL (" + String(SettingName(rows[i].SettingType)) + u") <> HotelSetupTL (" +
                         String(SettingName(Member(static_cast<int>(i)))) + u")");
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Empty keys are filled before the pair walk, from the position's member name less its
    // two-letter prefix, so position 81 gets RealDeleteTransactionUserID.
    if (rows[i].SearchKey.empty()) rows[i].SearchKey = String(SettingName(Member(static_cast<int>(i))).substr(2));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      // The two conditions are joined by or, so a pair that shares both its setting and its key is
      // still reported only once.
      if (rows[i].SettingType == rows[j].SettingType ||
          AnsiSameText(tools::Trim(rows[i].SearchKey), tools::Trim(rows[j].SearchKey))) {
        // The earlier row's key comes first, each written as it stands and untrimmed.
        problems.push_back(String(kTwice) + rows[i].SearchKey + u" = " + rows[j].SearchKey);
      }
    }
  }
  return problems;
}

TEST(SettingTableCheck, TheCatalogueAsDeclaredHasOnlyItsTwoDoubleKeys) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  EXPECT_EQ(Check(rows), (std::vector<String>{kCatalogueRealDelete, kCatalogueAllowComma}));
}

TEST(SettingTableCheck, KeysAreDerivedFromThePositionAndNothingIsLeftCached) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  // Row 142 has no key of its own and is given load state; row 143 carries an explicit key and a
  // Loaded of 5, so the test sees both the key derivation and the reset of Loaded.
  rows[142].Loaded = 0;
  rows[142].Cached = u"1";
  rows[143].Loaded = 5;
  Check(rows);
  EXPECT_EQ(rows[142].SearchKey, u"ForceOnCashierID");
  EXPECT_EQ(rows[143].SearchKey, u"CashierDisabling") << "an explicit key stays";
  EXPECT_EQ(rows[81].SearchKey, u"RealDeleteTransactionUserID") << "the name less its first two letters";
  for (const TSettingRecord& row : rows) EXPECT_EQ(row.Loaded, -1);
}

TEST(SettingTableCheck, ARowOutOfPlaceIsNamedAndMeetsTheRowItClaims) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  // The keys ExtrasEnabled and UseDepTimeInArrangement differ, so the pair is found only through
  // the setting the two rows share.
  rows[5].SettingType = TSetting::hsUseDepTimeInArrangement;  // row 6's member
  EXPECT_EQ(Check(rows), (std::vector<String>{
                             u"HotelSetupKL (hsUseDepTimeInArrangement) <> HotelSetupTL (hsExtrasEnabled)",
                             String(kTwice) + u"ExtrasEnabled = UseDepTimeInArrangement",
                             kCatalogueRealDelete,
                             kCatalogueAllowComma,
                         }));
}

TEST(SettingTableCheck, KeysEqualButForBlanksAndLetterCaseArePresentTwice) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  // The padded lower-case key meets the row whose derived key is HallWareText1, and the message
  // keeps the padding as written.
  rows[10].SearchKey = u"  hallwaretext1 ";
  // Three keys that are equal once trimmed give all three pairs, in the order 2-3, 2-4, 3-4.
  rows[2].SearchKey = u"Same";
  rows[3].SearchKey = u"SAME";
  rows[4].SearchKey = u"same\t";
  EXPECT_EQ(Check(rows), (std::vector<String>{
                             String(kTwice) + u"Same = SAME",
                             String(kTwice) + u"Same = same\t",
                             String(kTwice) + u"SAME = same\t",
                             String(kTwice) + u"  hallwaretext1  = HallWareText1",
                             kCatalogueRealDelete,
                             kCatalogueAllowComma,
                         }));
}

TEST(SettingTableCheck, APairThatSharesTypeAndKeyIsNamedOnce) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  // Row 20 now shares both the setting and the key with row 19, which gives one pair finding, not
  // two.
  rows[20].SettingType = TSetting::hsHallWareText3;  // row 19's member, and its key
  rows[20].SearchKey = u"HallWareText3";
  EXPECT_EQ(Check(rows), (std::vector<String>{
                             u"HotelSetupKL (hsHallWareText3) <> HotelSetupTL (hsHallWareText4)",
                             String(kTwice) + u"HallWareText3 = HallWareText3",
                             kCatalogueRealDelete,
                             kCatalogueAllowComma,
                         }));
}

// Random tables with many shared keys and misplaced rows: the findings and
// their order are those of the walk over every pair.
TEST(SettingTableCheck, FindsWhatTheWalkOverEveryPairFindsInItsOrder) {
  // The empty key gets filled from the position before the comparison; the two non-ASCII keys
  // differ only in letter case.
  const StringView keys[] = {u"Alpha", u"alpha",         u" ALPHA",        u"Beta",  u"beta\t", u"Gamma",
                             u"",      u"\u00DCn\u00EF", u"\u00FCN\u00CF", u"Delta", u"Epsilon"};
  std::mt19937 random(20141130);
  for (int round = 0; round < 200; ++round) {
    const int size = 1 + static_cast<int>(random() % 60);
    std::vector<TSettingRecord> rows(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      TSettingRecord& row = rows[static_cast<std::size_t>(i)];
      // About one row in five gets a random member, which may be out of place or repeat another
      // row's setting.
      row.SettingType = random() % 5 == 0 ? Member(static_cast<int>(random() % 60)) : Member(i);
      row.SearchKey = String(keys[random() % std::size(keys)]);
      // About one row in three gets a key that no other row has.
      if (random() % 3 == 0) row.SearchKey = u"Own" + FromAscii(std::to_string(i));
    }
    const std::vector<String> expected = CheckPairByPair(rows);
    EXPECT_EQ(Check(rows), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace rt::framework
