// The rounding the demo balances its days with.

#include "host/demo.h"

#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rt::host {
namespace {

TEST(Amounts, ExportedAmountsRoundToHundredthsTiesToEven) {
  const struct {
    std::int64_t count, exported;
  } cases[] = {
      {123'400, 123'400},  // already whole hundredths
      {1'250, 1'200},      // 0.125: an exact binary tie goes to even
      {3'750, 3'800},      // 0.375
      {-1'250, -1'200},
      {10'550, 10'500},  // 1.055 is a little below the tie in binary
      {10'650, 10'700},  // 1.065 a little above
      {1, 0},
      {-49, 0},
      {51, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportedAmount(c.count), c.exported) << c.count;
}

}  // namespace
}  // namespace rt::host
