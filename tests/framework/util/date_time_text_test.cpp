/*
 * Tests date and time text against settings built from fixed locale formats. FormatDateTime is
 * checked letter by letter, and TryStrToDate, TryStrToTime and TryStrToDateTime read text in the
 * locale's order and separators. The reading tests hold a FakeLocale whose clock says 2014, which
 * supplies the year for month-day input and sets the window for two-digit years. Most read cases
 * start from a sentinel, so a failed read can be shown to leave its output untouched.
 */
#include "framework/util/date_time_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_locale.h"

namespace rt::framework {
namespace {

using testing::FakeLocale;

std::string U8(StringView text) { return ToUtf8(text); }

// Dates come from the tools encoder, and the negative and near-zero cases below show its day 0 is
// 1899-12-30.
TDateTime Date(int y, int m, int d) { return tools::EncodeDate(y, m, d); }
// A time is a fraction of a day; a rejected component fails the test and leaves 0.
TDateTime Time(int h, int n, int s = 0, int ms = 0) {
  TDateTime t = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, ms, t));
  return t;
}

TEST(DateTimeTextTest, FormatDateTimeWritesEveryPatternLetter) {
  const TFormatSettings sv = TFormatSettings::FromLocale(testing::kSwedishDates, testing::kSwedishNumbers);
  // The sum holds the day in its integer part and the time of day in its fraction.
  const TDateTime afternoon = Date(2014, 3, 5) + Time(14, 7, 9, 45);  // a Wednesday
  struct Case {
    const char16_t* format;
    const char* text;
  };
  // The expectations show the rules: "/" prints the locale's date separator, m or M right after an
  // hour means minutes, quoted text is copied as is, and an empty format behaves like c.
  const std::vector<Case> cases = {
      {u"yyyy-mm-dd hh:nn:ss.zzz", "2014-03-05 14:07:09.045"},
      {u"d/m/yy", "5-3-14"},  // "/" is the date separator
      {u"yyy", "2014"},
      {u"dddd d mmmm yyyy", "Wednesday 5 March 2014"},
      {u"ddd mmm", "Wed Mar"},
      {u"aaaa aaa", "Wednesday Wed"},
      {u"h:mm", "14:07"},  // m after an hour is minutes
      {u"H.MM", "14.07"},  // so is M
      {u"mm h", "03 14"},
      {u"yyyy-MM-dd HH:mm:ss", "2014-03-05 14:07:09"},  // the locale's own letters
      {u"hh:mm AM/PM", "02:07 PM"},
      {u"h:mm am/pm", "2:07 pm"},
      {u"h a/p", "2 p"},
      {u"hh ampm", "02 PM"},
      {u"h z zzz", "14 45 045"},
      {u"'yyyy' \"hh\" yyyy", "yyyy hh 2014"},
      {u"ddddd", "2014-03-05"},
      {u"t|tt", "14:07|14:07:09"},
      {u"c", "2014-03-05 14:07:09"},
      {u"", "2014-03-05 14:07:09"},
      {u"[x]", "[x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(FormatDateTime(c.format, afternoon, sv)), c.text) << U8(c.format);

  // c leaves out the time when the fraction is exactly zero.
  EXPECT_EQ(U8(FormatDateTime(u"c", Date(2014, 3, 5), sv)), "2014-03-05");  // midnight: no time
  // With AM/PM, hour 0 prints as 12 AM and hour 12 as 12 PM.
  EXPECT_EQ(U8(FormatDateTime(u"hh:nn AMPM", Time(0, 30), sv)), "12:30 AM");
  EXPECT_EQ(U8(FormatDateTime(u"hh:nn AMPM", Time(12, 30), sv)), "12:30 PM");
  // A negative value counts its time forward from the start of its day.
  EXPECT_EQ(U8(FormatDateTime(u"yyyy-mm-dd hh:nn", -1.25, sv)), "1899-12-29 06:00");
  // Rounded to the millisecond, which may reach the next day.
  EXPECT_EQ(U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", 0.99999999999, sv)), "1899-12-31 00:00:00.000");
  // A day count of 1e9 has no calendar date, so formatting throws instead of printing.
  EXPECT_THROW(FormatDateTime(u"yyyy", 1e9, sv), tools::InvalidDate);
}

TEST(DateTimeTextTest, ReadsDatesInTheOrderAndWithTheSeparatorOfTheShortDateFormat) {
  FakeLocale locale;  // the clock in 2014
  struct Case {
    platform::LocaleDateTimeFormats formats;
    const char16_t* text;
    TDateTime date;  // 0: not read
  };
  const auto& sv = testing::kSwedishDates;
  const auto& dayFirst = testing::kDayFirstDates;
  const auto& us = testing::kUsDates;
  // The short date format fixes the order: Swedish reads year-month-day, day-first reads
  // day.month.year, US reads month/day/year, and text in another order or with another separator
  // fails.
  const std::vector<Case> cases = {
      {sv, u"2014-03-15", Date(2014, 3, 15)},
      {sv, u" 2014 - 3 - 15 ", Date(2014, 3, 15)},  // blanks around the numbers
      {sv, u"2014-03-15-", Date(2014, 3, 15)},      // one separator may end the date
      {sv, u"14-3-15", Date(2014, 3, 15)},          // two-digit years fall in 1964..2063
      {sv, u"64-1-2", Date(1964, 1, 2)},
      {sv, u"63-1-2", Date(2063, 1, 2)},
      {sv, u"3-15", Date(2014, 3, 15)},  // month and day of the current year
      {sv, u"0014-03-15", Date(14, 3, 15)},
      {sv, u"2014-03-15x", 0},
      {sv, u"2014/03/15", 0},
      {sv, u"2014-02-29", 0},
      {sv, u"12345-1-1", 0},  // a number has four digits at most
      {sv, u"2014", 0},
      {sv, u"", 0},
      {dayFirst, u"15.03.2014", Date(2014, 3, 15)},
      {dayFirst, u"15.3", Date(2014, 3, 15)},
      {dayFirst, u"15.3.", 0},  // a separator after the month asks for a year
      {dayFirst, u"15.03.14", Date(2014, 3, 15)},
      {dayFirst, u"2014.03.15", 0},
      {us, u"3/15/2014", Date(2014, 3, 15)},
      {us, u"3/15", Date(2014, 3, 15)},
      {us, u"15/3/2014", 0},
  };
  for (const auto& c : cases) {
    const TFormatSettings settings = TFormatSettings::FromLocale(c.formats, testing::kSwedishNumbers);
    // -7 matches no expected date, so a failed read must leave it as it was.
    TDateTime date = -7;
    EXPECT_EQ(TryStrToDate(c.text, date, settings), c.date != 0) << U8(c.text) << " in " << U8(c.formats.shortDate);
    EXPECT_EQ(date, c.date != 0 ? c.date : -7) << U8(c.text) << " in " << U8(c.formats.shortDate);
  }
}

TEST(DateTimeTextTest, YearsWithoutCenturyFollowTheClock) {
  FakeLocale locale;
  // With the clock at 2030 the two-digit window moves to 1980..2079, 50 years back and 49 ahead,
  // just as 2014 gave 1964..2063.
  locale.Env().now.year = 2030;
  const TFormatSettings sv = TFormatSettings::FromLocale(testing::kSwedishDates, testing::kSwedishNumbers);
  TDateTime date = 0;
  ASSERT_TRUE(TryStrToDate(u"3-15", date, sv));
  EXPECT_EQ(date, Date(2030, 3, 15));
  ASSERT_TRUE(TryStrToDate(u"79-1-1", date, sv));  // 1980..2079
  EXPECT_EQ(date, Date(2079, 1, 1));
  ASSERT_TRUE(TryStrToDate(u"80-1-1", date, sv));
  EXPECT_EQ(date, Date(1980, 1, 1));
}

TEST(DateTimeTextTest, ReadsTimes) {
  FakeLocale locale;
  const TFormatSettings sv = TFormatSettings::FromLocale(testing::kSwedishDates, testing::kSwedishNumbers);
  struct Case {
    const char16_t* text;
    TDateTime time;  // -1: not read
  };
  // Hours run 0..23 and minutes 0..59; with AM or PM, before or after the time, the hour must be
  // 1..12, so 13 PM and 0 AM fail.
  const std::vector<Case> cases = {
      {u"9:30", Time(9, 30)},
      {u"9", Time(9, 0)},
      {u" 09 : 30 : 15 ", Time(9, 30, 15)},
      {u"09:30:15,250", Time(9, 30, 15, 250)},  // milliseconds after the decimal separator
      {u"9:30 PM", Time(21, 30)},
      {u"pm 9:30", Time(21, 30)},
      {u"12:00 AM", Time(0, 0)},
      {u"12:00 PM", Time(12, 0)},
      {u"13:00 PM", -1},
      {u"0:10 AM", -1},
      {u"23:59:59", Time(23, 59, 59)},
      {u"24:00", -1},
      {u"9:60", -1},
      {u"9:30x", -1},
      {u"9.30", -1},
      {u"", -1},
  };
  for (const auto& c : cases) {
    // -1 is both the sentinel and the expected value of a failed case, so a failure must not write
    // the output.
    TDateTime time = -1;
    EXPECT_EQ(TryStrToTime(c.text, time, sv), c.time >= 0) << U8(c.text);
    EXPECT_DOUBLE_EQ(time, c.time) << U8(c.text);
  }
  // The dot-time locale separates time parts with '.', so 9.30 is read here although the Swedish
  // settings reject it.
  const TFormatSettings dots = TFormatSettings::FromLocale(testing::kDotTimeDates, testing::kSwedishNumbers);
  TDateTime time = -1;
  ASSERT_TRUE(TryStrToTime(u"9.30", time, dots));
  EXPECT_DOUBLE_EQ(time, Time(9, 30));
}

TEST(DateTimeTextTest, ReadsADateWithOrWithoutATimeOrATimeAlone) {
  FakeLocale locale;
  const TFormatSettings sv = TFormatSettings::FromLocale(testing::kSwedishDates, testing::kSwedishNumbers);
  struct Case {
    const char16_t* text;
    bool read;
    TDateTime value;
  };
  // A date alone, a time alone, or a date followed by a time is accepted; any trailing text after
  // either fails.
  const std::vector<Case> cases = {
      {u"2014-03-15 09:30", true, Date(2014, 3, 15) + Time(9, 30)},
      {u"2014-03-15", true, Date(2014, 3, 15)},
      {u"09:30", true, Time(9, 30)},
      {u"1899-12-29 06:00", true, -1.25},  // before day 0 the time counts forward
      {u"2014-03-15 xx", false, 0},
      {u"2014-03-15 09:30 x", false, 0},
      {u"", false, 0},
  };
  for (const auto& c : cases) {
    TDateTime value = 0;
    EXPECT_EQ(TryStrToDateTime(c.text, value, sv), c.read) << U8(c.text);
    EXPECT_DOUBLE_EQ(value, c.value) << U8(c.text);
  }
}

}  // namespace
}  // namespace rt::framework
