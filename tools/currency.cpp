/*
 * Implements Currency's conversion from extended values and its checked arithmetic on the count of
 * ten-thousandths. Any result outside the signed 64-bit range throws CurrencyOverflow instead of
 * wrapping.
 */
#include "tools/currency.h"

#include <cmath>

#include "tools/currency_text.h"

namespace rt::tools {

Currency Currency::FromExtended(long double value) {
  const long double scaled = std::nearbyint(value * kScale);
  // 2^63 is exact in extended precision; anything from it on does not fit.
  constexpr long double kLimit = 9223372036854775808.0L;
  // The negated test also rejects NaN and infinities, since every comparison with NaN is false.
  if (!(scaled >= -kLimit && scaled < kLimit)) throw CurrencyOverflow();
  return Currency(static_cast<std::int64_t>(scaled));
}

Currency Currency::operator+(Currency other) const {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(count_, other.count_, &sum)) throw CurrencyOverflow();
  return Currency(sum);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(count_, other.count_, &difference)) throw CurrencyOverflow();
  return Currency(difference);
}

// Negation is subtraction from zero, so negating the minimum count overflows and throws.
Currency Currency::operator-() const { return Currency() - *this; }

std::string Currency::ToString() const { return FormatCurrencyText(*this); }

}  // namespace rt::tools
