#pragma once
// Date and time patterns in the framework's pattern letters (d, M or m, y;
// h or H, m, s, and AMPM for the half-day marker), shared by both
// platforms' locale readers.

#include <string_view>

#include "platform/text.h"

namespace rt::platform {

// The first character of a date pattern that is neither a pattern letter nor
// quoted text; '/' when there is none.
char16_t DateSeparatorOf(StringView shortDate);

// A long time pattern without its seconds: the seconds field goes together
// with the separator in front of it ("HH:mm:ss" gives "HH:mm", "h:mm:ss AMPM"
// gives "h:mm AMPM").
String ShortTimeFrom(StringView longTime);

// A Windows locale pattern with its half-day marker ("t" or "tt") written as
// AMPM; quoted text is kept.
String AmPmFromWindowsPattern(StringView pattern);

// Translates a POSIX strftime format into pattern letters. Conversions that
// stand for whole formats (%r, %T, %R, %D, %F, and %x, %X through lookup)
// are expanded; letters in literal text are quoted; conversions that have no
// pattern letter are dropped.
String PatternFromStrftime(std::string_view format, std::string_view dateFormat, std::string_view timeFormat,
                           std::string_view amPmTimeFormat);

}  // namespace rt::platform
