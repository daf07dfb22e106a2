#pragma once
// Dates and times as text in the host platform's manner.
//
// Writing takes a format of pattern letters, case-insensitive:
//   d dd          day, without and with a leading zero
//   ddd dddd      short and long day name
//   ddddd dddddd  the short and the long date format
//   m mm          month; minutes when it follows an hour (h:mm)
//   mmm mmmm      short and long month name
//   yy yyyy       two-digit and four-digit year
//   h hh          hour, on a 12-hour clock when AM/PM, A/P or AMPM follows
//   n nn  s ss    minutes, seconds
//   z zzz         milliseconds
//   t tt          the short and the long time format
//   c             the short date format, then a blank and the long time
//                 format unless the time is midnight
//   am/pm a/p     "am"/"pm", "a"/"p" in the case written
//   ampm          the settings' AM and PM texts
//   /  :          the date and the time separator of the settings
//   '...' "..."   the text between the quotes as it stands
// Every other character stands for itself. An empty format is "c".
//
// Reading follows the order of day, month and year of the short date format
// (the first of d, m and y in it) and the settings' separators: numbers of up
// to four digits with blanks allowed around them, a year of one or two digits
// placed in the century window around the current year (platform clock), and
// a date of two numbers taking the current year. A time is hours, optionally
// minutes, seconds and milliseconds after the decimal separator, with AM or
// PM before or after it. Nothing may follow what was read.

#include "framework/util/format_settings.h"
#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::framework {

using tools::TDateTime;

// Throws tools::InvalidDate for a value outside the years 1 to 9999.
String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& settings);

bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);

bool TryStrToDate(StringView text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(StringView text, TDateTime& value, const TFormatSettings& settings);
// A date, optionally followed by a time; or a time alone.
bool TryStrToDateTime(StringView text, TDateTime& value, const TFormatSettings& settings);

}  // namespace rt::framework
