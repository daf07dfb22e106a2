#include "tools/rounding.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace rt::tools {

// The files depend on rounding on the 64-bit mantissa of the x87 extended type.
static_assert(std::numeric_limits<long double>::digits == 64, "RoundToDecimals needs 80-bit extended precision");

namespace {

// The x87 unit rounds to the precision and in the direction its control word
// says, and a host may have set either differently (53-bit precision is common
// on Windows). For the time of a rounding the unit works in full extended
// precision, to nearest; the host's setting is restored afterwards.
class ExtendedPrecisionScope {
 public:
#if defined(__i386__) || defined(__x86_64__)
  ExtendedPrecisionScope() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    // Precision control 11 (64-bit mantissa), rounding control 00 (nearest).
    const unsigned short wanted = static_cast<unsigned short>((saved_ & ~0x0F00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(wanted));
  }
  ~ExtendedPrecisionScope() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

 private:
  unsigned short saved_ = 0;
#else
  ExtendedPrecisionScope() = default;
#endif
  ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
  ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;
};

// 10^n, exact in the 64-bit mantissa for n up to 27.
long double PowerOfTen(int n) {
  long double p = 1.0L;
  for (int i = 0; i < n; ++i) p *= 10.0L;
  return p;
}

}  // namespace

long double RoundToDecimals(long double value, int decimals) {
  const ExtendedPrecisionScope precision;
  const int n = std::abs(decimals);
  const long double power = PowerOfTen(n);
  const long double up = decimals >= 0 ? power : 1.0L / power;
  const long double down = decimals >= 0 ? 1.0L / power : power;
  // rint follows the current rounding mode, which the scope set to nearest,
  // ties to even. Unlike nearbyint it does not save and restore the
  // floating-point environment to hide that it was inexact; the division
  // and product above are inexact already, under the host's masks.
  return std::rint(value * up) * down;
}

Currency RoundToDecimals(Currency value, int decimals) {
  const ExtendedPrecisionScope precision;
  return Currency::FromExtended(RoundToDecimals(value.ToExtended(), decimals));
}

double VatShare(int percent, int decimals) {
  const long double p = percent;
  const double share = static_cast<double>(p / (p / 100.0L + 1.0L));
  return static_cast<double>(RoundToDecimals(static_cast<long double>(share), decimals));
}

}  // namespace rt::tools
