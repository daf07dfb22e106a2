/*
 * Checks Currency as a 64-bit count of ten-thousandths: FromCount(-1) prints as -0.0001. Addition,
 * subtraction and negation throw CurrencyOverflow at the int64 limits instead of wrapping.
 * ToString writes the shortest form, so 12345000 prints as "1234.5".
 */
#include "tools/currency.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rt::tools {
namespace {

TEST(Currency, ArithmeticIsCheckedNotWrapped) {
  const Currency a = Currency::FromCount(12345);
  EXPECT_EQ((a + a).Count(), 24690);
  EXPECT_EQ((a - Currency::FromCount(20000)).Count(), -7655);
  EXPECT_EQ((-a).Count(), -12345);
  EXPECT_THROW(Currency::FromCount(INT64_MAX) + Currency::FromCount(1), CurrencyOverflow);
  EXPECT_THROW(Currency::FromCount(INT64_MIN) - Currency::FromCount(1), CurrencyOverflow);
  // INT64_MIN has no positive counterpart, since its size is one more than INT64_MAX.
  EXPECT_THROW(-Currency::FromCount(INT64_MIN), CurrencyOverflow);
}

TEST(Currency, PrintsWithUpToFourDecimals) {
  EXPECT_EQ(Currency::FromCount(12345000).ToString(), "1234.5");
  EXPECT_EQ(Currency::FromCount(-1).ToString(), "-0.0001");
  EXPECT_EQ(Currency::FromCount(0).ToString(), "0");
  // The smallest count still prints all four decimals, because none of them is zero.
  EXPECT_EQ(Currency::FromCount(INT64_MIN).ToString(), "-922337203685477.5808");
}

}  // namespace
}  // namespace rt::tools
