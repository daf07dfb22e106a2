#pragma once
// The framework's date and time format texts, composed from the locale's own
// formats when the unit starts, and the day and month names of the built-in
// language.

#include <array>

#include "platform/env.h"
#include "platform/text.h"

namespace rt::framework {

// What the locale gives: its short date format, its date separator and its
// long and short time formats.
using platform::LocaleDateTimeFormats;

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

// The formats of the locale the process had when the unit started; empty
// texts before start-up and after shut-down.
const TDateTimeFormats& DateTimeFormats();

struct TDateTimeTLUnitController {
  static void Initialization();
  static void Finalization() noexcept;
};

// Monday first.
extern const std::array<StringView, 7> kDayNames;
extern const std::array<StringView, 7> kDayAbbreviations;
// January first.
extern const std::array<StringView, 12> kMonthNames;

}  // namespace rt::framework
