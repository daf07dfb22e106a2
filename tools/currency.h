#pragma once
// Currency: a signed 64-bit count of ten-thousandths, as the host stores it.

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rt::tools {

class CurrencyOverflow : public std::overflow_error {
 public:
  CurrencyOverflow() : std::overflow_error("Currency value out of range") {}
};

class Currency {
 public:
  static constexpr std::int64_t kScale = 10'000;

  constexpr Currency() = default;
  static constexpr Currency FromCount(std::int64_t count) { return Currency(count); }
  // The nearest Currency value (ties to even); throws CurrencyOverflow.
  static Currency FromExtended(long double value);

  constexpr std::int64_t Count() const { return count_; }
  long double ToExtended() const { return static_cast<long double>(count_) / kScale; }

  // Checked arithmetic: an overflow throws instead of wrapping.
  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency& operator+=(Currency other) { return *this = *this + other; }

  constexpr auto operator<=>(const Currency&) const = default;

  // "-1234.5" style, four decimals at most, trailing zeros dropped; for
  // messages and summaries, never for the export files. FormatCurrencyText
  // (tools/currency_text.h) has the other forms.
  std::string ToString() const;

 private:
  constexpr explicit Currency(std::int64_t count) : count_(count) {}
  std::int64_t count_ = 0;
};

}  // namespace rt::tools
