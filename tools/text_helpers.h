#pragma once
// Building fixed-width fields. Positions are 1-based, a character is one
// UTF-16 code unit. A left-aligned field is TakeLeft(value + fill, width); a
// right-aligned one is TakeRight(fill + value, width), so an over-long value
// loses its end or its beginning respectively.

#include "platform/text.h"

namespace rt::tools {

// `c` repeated count times, at most 255; empty for a count of 0 or less.
String FillChars(char16_t c, int count);
// The first n characters; the whole text when it is shorter.
String TakeLeft(StringView text, int n);
// The last n characters; the whole text when it is shorter.
String TakeRight(StringView text, int n);
// Characters first..last, last cut to the text's length; empty when last < first.
String CopyRange(StringView text, int first, int last);
// The text without any occurrence of the one character of `ch`.
String RemoveChar(StringView text, StringView ch);
// Replaces every occurrence of search, left to right without overlap, stores
// the result back into text and returns it. An empty search changes nothing.
String ReplaceAll(StringView search, StringView replacement, String& text);
// Double quotes become apostrophes.
String QuotesToApostrophes(StringView text);

// The text without blanks and control characters at either end.
String Trim(StringView text);
// Whether the text holds anything but blanks and control characters.
bool HasVisibleText(StringView text);

}  // namespace rt::tools
