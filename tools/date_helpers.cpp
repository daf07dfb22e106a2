/*
 * Converts between calendar dates and day counts whose zero is 1899-12-30, with the time of day as
 * the fraction away from zero, and formats days as digit strings. DecodeDate and EncodeDate accept
 * only 0001-01-01 through 9999-12-31 and throw InvalidDate otherwise; the other helpers go through
 * them. Both shift by the days to 1970-01-01 and use the civil-day arithmetic below.
 */
#include "tools/date_helpers.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace rt::tools {
namespace {

constexpr double kMinDate = -693593.0;         // 0001-01-01
constexpr double kMaxDate = 2958466.0;         // 10000-01-01, exclusive
constexpr std::int64_t kDaysFrom1970 = 25569;  // 1899-12-30 .. 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counting years from March puts the leap day at the end of the year. An era is a 400-year cycle
  // of 146097 days, and for years below 0 the division is floored.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // doy is the day within the March-based year, and (153*mp+2)/5 gives the days before month mp.
  // For June, mp is 3: 461/5 = 92, which is March, April and May.
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  // The inverse splits the shifted day count into 400-year eras, then recovers the year of era,
  // the day of year and the month.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  // Pads on the left with zeros up to width and keeps a longer value whole, so Digits(987, 4) is
  // "0987".
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), '0') + text;
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw InvalidDate("Invalid month " + std::to_string(month));
  // Gregorian rule: 1900 is not a leap year, while 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

CivilDate DecodeDate(TDateTime date) {
  const double day = std::trunc(date);  // NaN stays NaN and fails the range test
  if (!(day >= kMinDate && day < kMaxDate)) throw InvalidDate("Invalid date value " + std::to_string(date));
  // The day is whole and in range here, so the conversion to a 64-bit count is exact.
  return CivilFromDays(static_cast<std::int64_t>(day) - kDaysFrom1970);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    throw InvalidDate("Invalid date " + Digits(year, 4) + "-" + Digits(month, 2) + "-" + Digits(day, 2));
  }
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kDaysFrom1970);
}

TDateTime ToDateTime(const platform::LocalTime& t) {
  const double day = EncodeDate(t.year, t.month, t.day);
  const double fraction = t.MillisecondsSinceMidnight() / 86'400'000.0;
  // Before the epoch the fraction is subtracted, so 1899-12-29 at 06:00 gives -1 - 0.25 = -1.25.
  return day >= 0 ? day + fraction : day - fraction;
}

platform::LocalTime ToLocalTime(TDateTime date) {
  const CivilDate civil = DecodeDate(date);
  // The absolute value gives the time for either sign; -1.25 leaves 0.25, which is 06:00.
  const double fraction = std::fabs(date - std::trunc(date));
  int ms = static_cast<int>(std::llround(fraction * 86'400'000.0));
  // A fraction that rounds up to a full day is held at 23:59:59.999, so the date from DecodeDate
  // stays right.
  if (ms >= 86'400'000) ms = 86'399'999;
  platform::LocalTime t;
  t.year = civil.year;
  t.month = civil.month;
  t.day = civil.day;
  t.hour = ms / 3'600'000;
  t.minute = ms / 60'000 % 60;
  t.second = ms / 1000 % 60;
  t.millisecond = ms % 1000;
  return t;
}

TDateTime AddDays(int days, TDateTime date) { return date + days; }

bool IsLastDayOfMonth(TDateTime date) {
  const CivilDate civil = DecodeDate(date);
  // Only the whole day counts, since DecodeDate truncates the time away.
  return civil.day == DaysInMonth(civil.year, civil.month);
}

String FormatYYYYMMDD(const CivilDate& date) {
  return FromAscii(Digits(date.year, 4) + Digits(date.month, 2) + Digits(date.day, 2));
}

String FormatYYYYMMDD(TDateTime date) { return FormatYYYYMMDD(DecodeDate(date)); }

String FormatYYYYMM(TDateTime date) {
  const CivilDate civil = DecodeDate(date);
  return FromAscii(Digits(civil.year, 4) + Digits(civil.month, 2));
}

}  // namespace rt::tools
