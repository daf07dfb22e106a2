#include "tools/currency_text.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace rt::tools {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Any exponent beyond this is as good as infinite: it would take a text of
// more digits than this to bring the value back into range.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

}  // namespace

std::optional<Currency> ParseCurrencyText(std::string_view text) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;

  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t intStart = i;
  while (i < end && IsDigit(text[i])) ++i;
  const std::size_t intDigits = i - intStart;
  std::size_t fracStart = i;
  std::size_t fracDigits = 0;
  if (i < end && text[i] == '.') {
    fracStart = ++i;
    while (i < end && IsDigit(text[i])) ++i;
    fracDigits = i - fracStart;
  }
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;

  std::int64_t exponent = 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const std::size_t expStart = i;
    for (; i < end && IsDigit(text[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == expStart) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != end) return std::nullopt;

  // The mantissa's digits d[0..n) with the count's decimal point (in
  // ten-thousandths) after `point` of them; `point` may lie before the first
  // digit or beyond the last.
  const std::size_t n = intDigits + fracDigits;
  const auto digit = [&](std::size_t k) {
    return static_cast<unsigned>(text[k < intDigits ? intStart + k : fracStart + (k - intDigits)] - '0');
  };
  const std::int64_t point = static_cast<std::int64_t>(intDigits) + exponent + 4;

  // The magnitude in unsigned arithmetic, so the most negative count fits.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1u : 0u);
  std::uint64_t magnitude = 0;
  const auto push = [&](unsigned d) {
    if (magnitude > (limit - d) / 10) throw CurrencyOverflow();
    magnitude = magnitude * 10 + d;
  };
  std::size_t k = 0;
  for (; k < n && static_cast<std::int64_t>(k) < point; ++k) push(digit(k));
  // Zeros after the last digit; none of them matter for a zero mantissa.
  for (std::int64_t pad = point - static_cast<std::int64_t>(n); pad > 0 && magnitude != 0; --pad) push(0);

  // The digit after the point decides, ties to even; a point before the
  // first digit leaves a rounding digit of 0.
  unsigned rounding = 0;
  if (point >= 0 && k < n) rounding = digit(k++);
  bool sticky = false;
  for (; k < n && !sticky; ++k) sticky = digit(k) != 0;
  if (rounding > 5 || (rounding == 5 && (sticky || magnitude % 2 != 0))) {
    if (magnitude == limit) throw CurrencyOverflow();
    ++magnitude;
  }

  if (!negative) return Currency::FromCount(static_cast<std::int64_t>(magnitude));
  // Two's complement of the magnitude, without overflowing at the minimum.
  return Currency::FromCount(static_cast<std::int64_t>(~magnitude + 1));
}

std::string FormatCurrencyText(Currency value, int minimumDecimals) {
  if (minimumDecimals < 0 || minimumDecimals > 4)
    throw std::invalid_argument("FormatCurrencyText: minimumDecimals must be 0..4");
  const std::int64_t count = value.Count();
  const bool negative = count < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / Currency::kScale);
  std::string decimals = std::to_string(magnitude % Currency::kScale + Currency::kScale).substr(1);
  while (decimals.size() > static_cast<std::size_t>(minimumDecimals) && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += "." + decimals;
  return text;
}

}  // namespace rt::tools
