/*
 * Turns a signed count of hundredths into text with two decimals: -1230 gives magnitude 1230, "30"
 * and 12, so "-12.30"; -5 gives "-0.05".
 */
#include "host/hundredths.h"

#include <cstdio>

namespace rt::host {

std::string FormatHundredths(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(hundredths) + 1 : static_cast<std::uint64_t>(hundredths);
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02u", static_cast<unsigned>(magnitude % 100));
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

}  // namespace rt::host
