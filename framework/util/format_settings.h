#pragma once
// The process's format settings: the separators and the date and time
// formats that reading and writing dates, times and amounts follow. They are
// read from the platform's locale on first use and may be changed by anyone
// afterwards (QualifyTime sets the time formats); a change holds for the
// whole process, as the host platform's own settings do. Formats use the
// pattern letters of date_time_text.h; the locale's own formats ("yyyy-MM-dd",
// "HH:mm:ss") read the same way.

#include <array>

#include "platform/env.h"
#include "platform/text.h"

namespace rt::framework {

struct TFormatSettings {
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  String ShortDateFormat = u"M/d/yyyy";
  // No platform gives a long date format to us; it is the short one.
  String LongDateFormat = u"M/d/yyyy";
  String ShortTimeFormat = u"h:mm AMPM";
  String LongTimeFormat = u"h:mm:ss AMPM";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  // A two-digit year falls within the 100 years that end this many years
  // after the current one.
  int TwoDigitYearCenturyWindow = 50;
  // January first; Sunday first. English, as the framework's own names.
  std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
  std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};

  // The settings of a locale as the platform describes it. The time
  // separator is the character after the hours of the long time format.
  static TFormatSettings FromLocale(const platform::LocaleDateTimeFormats& dates,
                                    const platform::LocaleNumberFormats& numbers);
  // The settings of locale 1030, Danish: decimal comma, "." between thousands,
  // "dd-MM-yyyy" and "HH:mm:ss".
  static TFormatSettings Danish();
};

// The process's settings, read from platform::CurrentEnv() on first use.
TFormatSettings& FormatSettings();
// Drops the process's settings with every change made to them; the next use
// reads them again from platform::CurrentEnv() (for a test that puts a fake
// locale in force, or a host whose locale changed).
void ResetFormatSettings();

// The character that follows the hours in a time format; ':' when none does.
char16_t TimeSeparatorOf(StringView timeFormat);

}  // namespace rt::framework
