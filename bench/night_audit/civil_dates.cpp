/*
 * Converts between Gregorian dates and a count of days from 1970-01-01 using only integer
 * arithmetic. It works on 400-year eras of 146097 days, with years that start in March so the leap
 * day falls at the end of the year.
 */
#include "bench/night_audit/civil_dates.h"

#include <cstdio>
#include <stdexcept>

namespace night_audit {

namespace {

std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months of the previous year. For example, 1970-01-01 gives
  // y=1969, yoe=369, doy=306 and doe=135080; then 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

}  // namespace

std::string CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  char buffer[48];
  // The 48-byte buffer holds any 64-bit year. A year below 1000 is padded with zeros to four
  // digits.
  std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u", y, m, d);
  return buffer;
}

std::int64_t ParseDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // Only the number of fields read is checked. A month or day out of range still goes through the
  // arithmetic.
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) throw std::runtime_error("bad date " + text);
  return DaysFromCivil(y, m, d);
}

}  // namespace night_audit
