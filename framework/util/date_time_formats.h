#pragma once
// The framework's date and time format texts, composed from the locale's own
// formats when the unit starts, and the day and month names of the built-in
// language.

#include <array>

#include "platform/text.h"

namespace rt::framework {

// What the locale gives: its short date format ("dd-mm-yyyy" style patterns),
// its date separator and its long and short time formats.
struct LocaleDateTimeFormats {
  String shortDate;
  char16_t dateSeparator = u'/';
  String longTime;
  String shortTime;
};

struct TDateTimeFormats {
  String DateFormatShort;
  String DateFormatDayMonth;
  String DateFormatDayMonthYear;
  String DateTimeFormatLong;
  String TimeFormatShort;
  String DateTimeFormatShort;
  String DateFormatCompact;
  String DateFormatCompactDayFirst;

  static TDateTimeFormats FromLocale(const LocaleDateTimeFormats& locale);
};

// Monday first.
extern const std::array<StringView, 7> kDayNames;
extern const std::array<StringView, 7> kDayAbbreviations;
// January first.
extern const std::array<StringView, 12> kMonthNames;

}  // namespace rt::framework
