#pragma once
// Date values: days since 30 December 1899 as an IEEE double, the fraction
// being the time of day (for negative values the fraction counts forward from
// the day's start, as the host platform has it).

#include <stdexcept>

#include "platform/env.h"
#include "platform/text.h"

namespace rt::tools {

using TDateTime = double;

struct CivilDate {
  int year = 1899;
  int month = 12;
  int day = 30;
};

class InvalidDate : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The calendar day of a date; throws InvalidDate for NaN, infinities and dates
// outside the years 1 to 9999.
CivilDate DecodeDate(TDateTime date);
TDateTime EncodeDate(int year, int month, int day);  // throws InvalidDate
TDateTime ToDateTime(const platform::LocalTime& time);
platform::LocalTime ToLocalTime(TDateTime date);
int DaysInMonth(int year, int month);

// The date plus a number of days; negative days go back.
TDateTime AddDays(int days, TDateTime date);
// Whether the date's calendar day is the last of its month, whatever the time.
bool IsLastDayOfMonth(TDateTime date);

String FormatYYYYMMDD(TDateTime date);
String FormatYYYYMM(TDateTime date);
String FormatYYYYMMDD(const CivilDate& date);

}  // namespace rt::tools
