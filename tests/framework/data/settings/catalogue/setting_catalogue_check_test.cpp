/*
 * Checks FindKeysDeclaredTwice, which pairs up catalogue keys that match once trimmed and compared
 * without regard to letter case. A fixed sample is checked at compile time through static_assert
 * and again at run time. Further tests cover the capacity-overflow flag and the flag for keys
 * beyond ASCII. Then 300 seeded random arrays are compared with a plain walk over every pair that
 * uses Trim and AnsiSameText. The Pairs helper flattens findings into (earlier, later) index pairs
 * and fails the test if the findings overflowed.
 */
#include "framework/data/settings/catalogue/setting_catalogue_check.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

#include "framework/util/text_case.h"
#include "tools/text_helpers.h"

namespace rt::framework::catalogue {
namespace {

// Callers must pass arrays whose matching pairs fit within kCapacity, since an overflow counts as
// a failure here.
template <std::size_t Count>
std::vector<std::pair<int, int>> Pairs(const std::array<StringView, Count>& keys) {
  const TKeyFindings findings = FindKeysDeclaredTwice(keys);
  EXPECT_FALSE(findings.overflow);
  std::vector<std::pair<int, int>> pairs;
  for (int k = 0; k < findings.count; ++k) {
    pairs.emplace_back(findings.pairs[static_cast<std::size_t>(k)].first,
                       findings.pairs[static_cast<std::size_t>(k)].second);
  }
  return pairs;
}

// Evaluated by the compiler, as the library's own findings are.
constexpr std::array<StringView, 6> kSample = {u"Alpha", u"Beta", u" alpha\t", u"Gamma", u"ALPHA", u"beta"};
// Indices 0, 2 and 4 all trim to alpha, giving 0-2, 0-4 and 2-4, and index 1 matches index 5, so
// there are four pairs and 0-2 comes first.
constexpr TKeyFindings kSampleFindings = FindKeysDeclaredTwice(kSample);
static_assert(kSampleFindings.count == 4);
static_assert(kSampleFindings.pairs[0].first == 0 && kSampleFindings.pairs[0].second == 2);
static_assert(!kSampleFindings.beyondAscii);

TEST(SettingCatalogueCheck, PairsComeOrderedByTheEarlierRowThenTheLater) {
  EXPECT_EQ(Pairs(kSample), (std::vector<std::pair<int, int>>{{0, 2}, {0, 4}, {1, 5}, {2, 4}}));
}

TEST(SettingCatalogueCheck, KeysBeyondAsciiAreLeftToTheRunTimeCheck) {
  constexpr std::array<StringView, 2> keys = {u"H\u00C5LL", u"h\u00E5ll"};
  EXPECT_TRUE(FindKeysDeclaredTwice(keys).beyondAscii);
}

TEST(SettingCatalogueCheck, FindingsBeyondItsCapacityAreFlagged) {
  std::array<StringView, 12> keys{};
  for (StringView& key : keys) key = u"Same";  // 66 pairs
  // Every one of the 12 keys matches every other, so the pairs outnumber the capacity and count
  // stops at kCapacity.
  const TKeyFindings findings = FindKeysDeclaredTwice(keys);
  EXPECT_TRUE(findings.overflow);
  EXPECT_EQ(findings.count, TKeyFindings::kCapacity);
}

// Random ASCII keys: the pairs of a walk over every pair, in its order.
TEST(SettingCatalogueCheck, FindsWhatTheWalkOverEveryPairFinds) {
  const StringView pool[] = {u"Alpha",   u"alpha", u" ALPHA", u"Beta",  u"beta\t", u"Gamma", u"",       u"Delta",
                             u"Epsilon", u"Zeta",  u"Eta",    u"Theta", u"Iota",   u"Kappa", u"Lambda", u"My"};
  // A fixed seed makes every round reproducible, so a failing round can be found again by its
  // number.
  std::mt19937 random(1496);
  for (int round = 0; round < 300; ++round) {
    std::array<StringView, 24> keys{};
    for (StringView& key : keys) key = pool[random() % std::size(pool)];
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 24; ++i) {
      for (int j = i + 1; j < 24; ++j) {
        if (AnsiSameText(tools::Trim(keys[static_cast<std::size_t>(i)]),
                         tools::Trim(keys[static_cast<std::size_t>(j)]))) {
          expected.emplace_back(i, j);
        }
      }
    }
    // Rounds with more pairs than fit are skipped, because Pairs treats an overflow as a failure.
    if (expected.size() > static_cast<std::size_t>(TKeyFindings::kCapacity)) continue;
    EXPECT_EQ(Pairs(keys), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace rt::framework::catalogue
