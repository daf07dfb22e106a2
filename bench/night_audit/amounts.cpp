#include "bench/night_audit/amounts.h"

#include <cmath>
#include <cstdio>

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

std::int64_t ParseAmount(const std::string& text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  std::int64_t whole = 0, fraction = 0;
  int decimals = 0;
  for (; at < text.size() && text[at] != '.'; ++at) whole = whole * 10 + (text[at] - '0');
  if (at < text.size()) {
    for (++at; at < text.size(); ++at, ++decimals) fraction = fraction * 10 + (text[at] - '0');
  }
  for (; decimals < 4; ++decimals) fraction *= 10;
  const std::int64_t count = whole * kScale + fraction;
  return negative ? -count : count;
}

std::string FormatAmount(std::int64_t count) {
  const bool negative = count < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / kScale),
                static_cast<unsigned long long>(magnitude % kScale));
  std::string text = buffer;
  while (text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
  return text;
}

std::uint64_t Magnitude(std::int64_t count) {
  return count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

}  // namespace night_audit
