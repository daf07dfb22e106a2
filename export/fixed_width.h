#pragma once
// The two alignments of the export files' fixed-width fields: a field is
// filled up to its width and then cut to it, from the side the layout keeps.

#include "platform/text.h"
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

}  // namespace rt::exporting
