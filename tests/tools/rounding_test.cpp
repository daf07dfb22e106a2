#include "tools/rounding.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace rt::tools {
namespace {

TEST(RoundToDecimals, CurrencyAmountsRoundOnTheirBinaryValue) {
  struct Case {
    std::int64_t count;
    std::int64_t rounded;
  };
  const Case cases[] = {
      {150, 200},        // 0.015 -> 0.02: an exact tie would go to even
      {123450, 123400},  // 12.345 -> 12.34
      {10550, 10500},    // 1.055 -> 1.05: just below the tie in binary
      {10650, 10700},    // 1.065 -> 1.07: just above
      {2950, 2900},      // 0.295 -> 0.29
      {-10550, -10500},  // the sign does not change the rule
      {40, 0},           // 0.004
      {12345000, 12345000},
      {-999900, -999900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(RoundToDecimals(Currency::FromCount(c.count), 2).Count(), c.rounded);
  }
}

#if defined(__i386__) || defined(__x86_64__)
// What a host may leave in the x87 control word: 53-bit precision (usual on
// Windows) and rounding towards zero.
class HostControlWord {
 public:
  explicit HostControlWord(unsigned short word) {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    __asm__ volatile("fldcw %0" : : "m"(word));
  }
  ~HostControlWord() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }
  static unsigned short Current() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
  }

 private:
  unsigned short saved_ = 0;
};

TEST(RoundToDecimals, IgnoresTheHostsPrecisionAndRoundingSettings) {
  for (const unsigned short word : std::initializer_list<unsigned short>{
           0x027F /* 53-bit */, 0x0E7F /* 53-bit, towards zero */, 0x007F /* 24-bit */}) {
    SCOPED_TRACE(word);
    HostControlWord host(word);
    EXPECT_EQ(RoundToDecimals(Currency::FromCount(10550), 2).Count(), 10500);
    EXPECT_EQ(RoundToDecimals(Currency::FromCount(10650), 2).Count(), 10700);
    EXPECT_EQ(RoundToDecimals(Currency::FromCount(150), 2).Count(), 200);
    EXPECT_EQ(RoundToDecimals(Currency::FromCount(2950), 2).Count(), 2900);
    EXPECT_EQ(HostControlWord::Current(), word);  // the host's setting is back
  }
}
#endif

TEST(RoundToDecimals, ExtendedValuesTieToEven) {
  EXPECT_EQ(RoundToDecimals(2.5L, 0), 2.0L);
  EXPECT_EQ(RoundToDecimals(3.5L, 0), 4.0L);
  EXPECT_EQ(RoundToDecimals(-2.5L, 0), -2.0L);
  EXPECT_EQ(RoundToDecimals(0.125L, 2), 12.0L * (1.0L / 100.0L));
  EXPECT_EQ(RoundToDecimals(1250.0L, -2), 1200.0L);
  EXPECT_EQ(RoundToDecimals(1350.0L, -2), 1400.0L);
}

TEST(RoundToDecimals, CurrencyOutOfRangeIsAnError) {
  EXPECT_THROW(Currency::FromExtended(1e19L), CurrencyOverflow);
  EXPECT_EQ(RoundToDecimals(Currency::FromCount(INT64_MAX - 7), 4).Count(), INT64_MAX - 7);
}

TEST(VatShare, IsThePercentOfAGrossAmount) {
  EXPECT_EQ(VatShare(25, 4), 20.0);
  EXPECT_DOUBLE_EQ(VatShare(12, 4), 10.7143);
  EXPECT_DOUBLE_EQ(VatShare(6, 4), 5.6604);
  EXPECT_EQ(VatShare(0, 4), 0.0);
  EXPECT_DOUBLE_EQ(VatShare(12, 2), 10.71);
}

}  // namespace
}  // namespace rt::tools
