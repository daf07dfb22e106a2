// Amounts in hundredths as the night audit prints them.

#include "host/hundredths.h"

#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rt::host {
namespace {

TEST(Amounts, HundredthsPrintWithTwoDecimals) {
  const struct {
    std::int64_t hundredths;
    const char* text;
  } cases[] = {{0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {123456, "1234.56"}, {INT64_MIN, "-92233720368547758.08"}};
  for (const auto& c : cases) EXPECT_EQ(FormatHundredths(c.hundredths), c.text);
}

}  // namespace
}  // namespace rt::host
