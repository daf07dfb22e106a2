/*
 * Parses 32-bit whole numbers from text; ReadIntegerDef wraps ReadInteger with a fallback value.
 */
#include "framework/util/integer_text.h"

#include <limits>

namespace rt::framework {

bool ReadInteger(StringView text, std::int64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // Only blank characters are skipped before the sign, and a hexadecimal prefix may follow the
  // sign, so "-$10" reads as -16.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  unsigned base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (digit < 0) return false;
    n = n * base + digit;
    // Checked after each digit, so the 64-bit accumulator never overflows however many digits
    // follow.
    if (n > 0xFFFFFFFFLL) return false;
  }
  if (base == 16 && n > std::numeric_limits<std::uint32_t>::max()) return false;
  // "$FFFFFFFF" gives 4294967295, which is above the signed maximum, so subtracting 2^32 yields
  // -1.
  if (base == 16 && n > std::numeric_limits<std::int32_t>::max()) n -= 0x100000000LL;  // a hexadecimal bit pattern
  if (negative) n = -n;
  // Decimal values are range checked here: "-2147483648" passes, "2147483648" fails.
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
  value = n;
  return true;
}

std::int32_t ReadIntegerDef(StringView text, std::int32_t defaultValue) {
  std::int64_t value = 0;
  return ReadInteger(text, value) ? static_cast<std::int32_t>(value) : defaultValue;
}

}  // namespace rt::framework
