#pragma once
// The two alignments of the export files' fixed-width fields: a field is
// filled up to its width and then cut to it, from the side the layout keeps.
// And the amount fields, which are never cut.

#include <cstdint>
#include <string>

#include "export/export_error.h"
#include "platform/text.h"
#include "tools/currency.h"
#include "tools/text_helpers.h"

namespace rt::exporting {

// Filled on the left, the last `width` characters kept.
inline String RightAligned(StringView value, int width, char16_t fill) {
  return tools::TakeRight(tools::FillChars(fill, width) + String(value), width);
}
// Blanks on the right, the first `width` characters kept.
inline String LeftAligned(StringView value, int width) {
  return tools::TakeLeft(String(value) + tools::FillChars(u' ', width), width);
}

// The absolute value of an amount in whole hundredths, zero-filled to
// `width` digits. An amount that needs more digits is refused: cutting its
// leading digits would post a wrong amount.
inline String AmountDigits(tools::Currency amount, int width) {
  const std::int64_t count = amount.Count();
  const std::uint64_t hundredths =
      (count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count)) / 100;
  const std::string digits = std::to_string(hundredths);
  if (digits.size() > static_cast<std::size_t>(width)) {
    const std::string cents = std::to_string(hundredths % 100);
    throw ExportError("The amount " + std::string(count < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
                      (cents.size() < 2 ? "0" : "") + cents + " does not fit in " + std::to_string(width) + " digits");
  }
  return RightAligned(FromAscii(digits), width, u'0');
}

}  // namespace rt::exporting
