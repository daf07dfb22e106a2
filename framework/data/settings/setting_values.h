#pragma once
// Setting values are text in every kind; these read the texts as typed
// values and write typed values as the texts the database holds: Booleans
// "0" and "1", integers in decimal, times "hh:nn", floating-point numbers and
// dates in the process's regional format (format_settings.h), dates of the
// program's own time stamps "yyyymmdd". A reader gives none for a text that
// does not read as its type.

#include <optional>

#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::framework {

// "0" or "1" as stored, any whole number (not 0 is True), "True" or "False"
// in any letter case; blanks around it allowed.
std::optional<bool> SettingTextAsBoolean(StringView AText);
// A whole number as the host platform reads one (hexadecimal with "$" too).
std::optional<int> SettingTextAsInteger(StringView AText);
// A number with the regional decimal separator and an optional exponent;
// blanks around it allowed, nothing else.
std::optional<double> SettingTextAsFloat(StringView AText);
// A time of day: hours and minutes with ":" (as stored) or the regional time
// separator, optionally seconds; the fraction of the day.
std::optional<tools::TDateTime> SettingTextAsTime(StringView AText);

// A date, optionally with a time, read leniently as the framework reads
// typed dates (TString::ToDateTime); 0 for a text that reads as none. The
// process's time formats, which that reading may change for good, stay as
// they were: reading a setting changes nothing else.
tools::TDateTime SettingTextAsDateTime(StringView AText);

String BooleanSettingText(bool AValue);
String IntegerSettingText(int AValue);
String FloatSettingText(double AValue);
// Hours and minutes, two digits each, always with ":" so that the stored
// text reads the same on every machine.
String TimeSettingText(tools::TDateTime AValue);
// The regional short date format, a blank and the regional long time format.
String DateTimeSettingText(tools::TDateTime AValue);
String DateTimeYYYYMMDDSettingText(tools::TDateTime AValue);

}  // namespace rt::framework
