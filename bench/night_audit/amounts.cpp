/*
 * Rounds Currency counts the way the export files do: a count is divided by kScale into a long
 * double, scaled by a power of ten, rounded by nearbyint under the current rounding mode, and
 * multiplied by the reciprocal rather than divided. NetAmount builds the VAT share as percent / (1
 * + percent / 100), rounds it to four decimals through a double, then takes the VAT to a count and
 * the net to hundredths.
 */
#include "bench/night_audit/amounts.h"

#include <cmath>

namespace night_audit {

namespace {

static_assert(sizeof(long double) > sizeof(double), "the export's rounding needs 80-bit extended precision");

long double RoundExtended(long double value, int decimals) {
  long double power = 1.0L;
  for (int i = 0; i < decimals; ++i) power *= 10.0L;
  const long double down = 1.0L / power;
  return std::nearbyint(value * power) * down;
}

long double Extended(std::int64_t count) { return static_cast<long double>(count) / static_cast<long double>(kScale); }

}  // namespace

std::int64_t CountFromExtended(long double value) {
  return static_cast<std::int64_t>(std::nearbyint(value * static_cast<long double>(kScale)));
}

std::int64_t RoundToHundredths(std::int64_t count) { return CountFromExtended(RoundExtended(Extended(count), 2)); }

int VatCode(long long percent) {
  switch (percent) {
    case 6: return 1;
    case 12: return 2;
    case 25: return 3;
    default: return 0;
  }
}

// At 25 %, raw is 25 / 1.25 = 20 and share 0.20, so a price of 1 000 000 (100.00) gives VAT 200
// 000 and net 800 000. Rates other than 6, 12 and 25 keep share at zero.
std::int64_t NetAmount(std::int64_t price, long long percent) {
  long double share = 0.0L;
  if (VatCode(percent) != 0) {
    const long double p = static_cast<long double>(percent);
    const double raw = static_cast<double>(p / (p / 100.0L + 1.0L));
    const double rounded = static_cast<double>(RoundExtended(static_cast<long double>(raw), 4));
    share = static_cast<long double>(rounded) / 100.0L;
  }
  const std::int64_t vat = CountFromExtended(Extended(price) * share);
  return RoundToHundredths(price - vat);
}

std::uint64_t Magnitude(std::int64_t count) {
  return count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

}  // namespace night_audit
