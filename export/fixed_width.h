#pragma once
// The two alignments of the export files' fixed-width fields: a field is
// filled up to its width and then cut to it, from the side the layout keeps.
// And the amount fields, which are never cut.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "export/export_error.h"
#include "platform/text.h"
#include "tools/currency.h"
#include "tools/text_helpers.h"

namespace rt::exporting {

// Filled on the left, the last `width` characters kept (widths up to 255,
// a short string's).
inline void AppendRightAligned(String& line, StringView value, int width, char16_t fill) {
  const auto w = static_cast<std::size_t>(std::clamp(width, 0, 255));
  if (value.size() >= w) {
    line.append(value.substr(value.size() - w));
  } else {
    line.append(w - value.size(), fill);
    line.append(value);
  }
}
inline String RightAligned(StringView value, int width, char16_t fill) {
  String out;
  AppendRightAligned(out, value, width, fill);
  return out;
}
// Blanks on the right, the first `width` characters kept.
inline void AppendLeftAligned(String& line, StringView value, int width) {
  const auto w = static_cast<std::size_t>(std::clamp(width, 0, 255));
  const StringView kept = value.substr(0, w);
  line.append(kept);
  line.append(w - kept.size(), u' ');
}
inline String LeftAligned(StringView value, int width) {
  String out;
  AppendLeftAligned(out, value, width);
  return out;
}

// The absolute value of an amount in whole hundredths, zero-filled to
// `width` digits. An amount that needs more digits is refused: cutting its
// leading digits would post a wrong amount.
inline void AppendAmountDigits(String& line, tools::Currency amount, int width) {
  const std::int64_t count = amount.Count();
  const std::uint64_t hundredths =
      (count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count)) / 100;
  char digits[24];
  const std::size_t size =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, hundredths).ptr - digits);
  if (size > static_cast<std::size_t>(width)) {
    const std::string cents = std::to_string(hundredths % 100);
    throw ExportError("The amount " + std::string(count < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
                      (cents.size() < 2 ? "0" : "") + cents + " does not fit in " + std::to_string(width) + " digits");
  }
  line.append(static_cast<std::size_t>(width) - size, u'0');
  line.append(digits, digits + size);
}
inline String AmountDigits(tools::Currency amount, int width) {
  String out;
  AppendAmountDigits(out, amount, width);
  return out;
}

}  // namespace rt::exporting
