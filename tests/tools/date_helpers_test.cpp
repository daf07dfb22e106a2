/*
 * Checks the date helpers against fixed calendar values. Dates encode to a day count whose zero is
 * 1899-12-30 and decode back. Values outside the years 1 to 9999 are rejected. The time of day
 * rides as the fraction, and days format as zero-padded digits.
 */
#include "tools/date_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rt::tools {
namespace {

TEST(DateHelpers, EncodesAndDecodesDaysSince30December1899) {
  struct Case {
    int y, m, d;
    double value;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},  {1900, 3, 1, 61},   {2014, 11, 30, 41973},   {2014, 12, 31, 42004},
      {2016, 2, 29, 42429}, {1899, 12, 29, -1}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value);
    // The 0.75 added away from zero stands for a time of day that DecodeDate must truncate off, so
    // -1 - 0.75 = -1.75 still decodes to 1899-12-29.
    const CivilDate date = DecodeDate(c.value + (c.value >= 0 ? 0.75 : -0.75));
    EXPECT_EQ(date.year, c.y);
    EXPECT_EQ(date.month, c.m);
    EXPECT_EQ(date.day, c.d);
  }
}

TEST(DateHelpers, RejectsValuesThatAreNoDate) {
  // -693594 is the day before 0001-01-01 and 2958466 the day after 9999-12-31, the first values
  // past each end of the range.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -693594.0,
                     2958466.0, 1e300}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeDate(bad), InvalidDate);
  }
  EXPECT_THROW(EncodeDate(2015, 2, 29), InvalidDate);
  EXPECT_THROW(EncodeDate(2015, 13, 1), InvalidDate);
  EXPECT_THROW(EncodeDate(0, 1, 1), InvalidDate);
}

TEST(DateHelpers, TimeOfDayIsTheFraction) {
  platform::LocalTime t{2014, 11, 30, 18, 0, 0, 0};
  EXPECT_DOUBLE_EQ(ToDateTime(t), 41973.75);
  const platform::LocalTime back = ToLocalTime(41973.75);
  EXPECT_EQ(back.hour, 18);
  EXPECT_EQ(back.day, 30);
  // Before the epoch the fraction still counts forward from the day's start.
  const platform::LocalTime early = ToLocalTime(-1.25);
  // -1.25 truncates to day -1, 1899-12-29, and its 0.25 fraction is 06:00.
  EXPECT_EQ(early.day, 29);
  EXPECT_EQ(early.hour, 6);
}

TEST(IsLastDayOfMonth, LooksOnlyAtTheCalendarDay) {
  struct Case {
    int y, m, d;
    double time;
    bool last;
  };
  // The time parts, up to 23:59 on 2016-02-29, show that only the date decides; 2000-02-29 and
  // 1900-02-28 cover the century leap-year rules.
  const Case cases[] = {
      {2016, 2, 29, 23.0 / 24 + 59.0 / 1440, true},
      {2015, 2, 28, 0, true},
      {2016, 2, 28, 0, false},
      {2014, 11, 30, 0.5, true},
      {2014, 12, 31, 0, true},
      {2014, 12, 30, 0.999, false},
      {2000, 2, 29, 0, true},
      {1900, 2, 28, 0, true},
      {2014, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(IsLastDayOfMonth(EncodeDate(c.y, c.m, c.d) + c.time), c.last);
  }
}

TEST(DateHelpers, AddsDaysAndFormats) {
  const TDateTime date = EncodeDate(2014, 11, 30);
  EXPECT_EQ(FormatYYYYMMDD(AddDays(1, date)), u"20141201");
  EXPECT_EQ(FormatYYYYMMDD(AddDays(-361, date)), u"20131204");
  EXPECT_EQ(FormatYYYYMM(date + 0.99), u"201411");
  // Year 987 is padded with a zero to four digits.
  EXPECT_EQ(FormatYYYYMMDD(EncodeDate(987, 1, 2)), u"09870102");
}

}  // namespace
}  // namespace rt::tools
