// TString's lenient dates, times and years, under a fake locale whose clock
// stands at 10 March 2014.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_locale.h"
#include "framework/util/date_time_text.h"
#include "framework/util/format_settings.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

using testing::FakeLocale;

std::string U8(StringView text) { return ToUtf8(text); }

TDateTime Date(int y, int m, int d) { return tools::EncodeDate(y, m, d); }
TDateTime Time(int h, int n) { return (h * 60 + n) / 1440.0; }

const TDateTime kSystemDate = Date(2014, 3, 10);

struct DateCase {
  const char16_t* text;
  const char* swedish;   // yyyy-MM-dd, '-'
  const char* dayFirst;  // dd.MM.yyyy, '.'
};

TEST(StringCLDatesTest, QualifyDateReadsTheLocaleThenShortFormsByLength) {
  FakeLocale locale;
  const std::vector<DateCase> cases = {
      // A day of the system date's month.
      {u"15", "2014-03-15", "15.03.2014"},
      {u"5", "2014-03-05", "05.03.2014"},
      {u"  15 ", "2014-03-15", "15.03.2014"},
      {u"32", "", ""},
      {u"0", "", ""},
      {u"x", "", ""},
      // Day and month of the system date's year, read in the locale: a
      // year-first locale reads "15-03-2014" as year 15, month 3, day 2014.
      {u"1503", "", "15.03.2014"},
      // Day, month and year in the 2000s.
      {u"150314", "2014-03-15", "15.03.2014"},
      {u"150399", "2099-03-15", "15.03.2099"},
      {u"310214", "", ""},
      // Eight digits, year first or day first.
      {u"20140315", "2014-03-15", "15.03.2014"},
      {u"15032014", "2014-03-15", "15.03.2014"},
      {u"20141315", "", ""},
      // Ten characters, whatever separates them.
      {u"15/03/2014", "2014-03-15", "15.03.2014"},
      {u"2014/03/15", "2014-03-15", "15.03.2014"},
      {u"15.03.2014", "2014-03-15", "15.03.2014"},
      {u"2014-03-15", "2014-03-15", "15.03.2014"},
      {u"2014-02-30", "", ""},
      // What the locale reads comes first.
      {u"3-15", "2014-03-15", ""},
      {u"15.3", "", "15.03.2014"},
      {u"15.03.14", "", "15.03.2014"},
      // Day 0 is no date.
      {u"1899-12-30", "", ""},
      {u"30.12.1899", "", ""},
      // Other lengths.
      {u"", "", ""},
      {u"150", "", ""},
      {u"15031", "", ""},
      {u"2014031", "", ""},
      {u"20140315123", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, c.text, u"")), c.swedish) << "Swedish: " << U8(c.text);
  }
  locale.Use(testing::kDayFirstDates, testing::kDayFirstNumbers);
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, c.text, u"")), c.dayFirst) << "day first: " << U8(c.text);
  }
}

TEST(StringCLDatesTest, QualifyDateFillsInFromTheSystemDateNotTheClock) {
  FakeLocale locale;
  EXPECT_EQ(U8(TString::QualifyDate(Date(2015, 4, 20), u"31", u"")), "");  // April has 30 days
  EXPECT_EQ(U8(TString::QualifyDate(Date(2015, 4, 20), u"30", u"")), "2015-04-30");
  EXPECT_EQ(U8(TString::QualifyDate(Date(2016, 2, 1) + 0.5, u"29", u"")), "2016-02-29");
  locale.Use(testing::kDayFirstDates, testing::kDayFirstNumbers);
  EXPECT_EQ(U8(TString::QualifyDate(Date(2015, 4, 20), u"0105", u"")), "01.05.2015");
  // A system date outside the calendar has no month to fill in.
  EXPECT_EQ(U8(TString::QualifyDate(1e9, u"15", u"")), "");
}

TEST(StringCLDatesTest, QualifyDateWritesWithTheResultFormat) {
  FakeLocale locale;
  EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, u"15", u"yyyymmdd")), "20140315");
  EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, u"15", u"dd/mm/yy")), "15-03-14");  // "/": the date separator
  EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, u"15", u"d mmmm yyyy")), "15 March 2014");
}

TEST(StringCLDatesTest, QualifyDateTriesDayMonthAndTwoDigitYearForOneAttemptOnly) {
  FakeLocale locale;
  // Year first reads "31-01-99" as day 99; day, month, two-digit year reads
  // 31 January 1999, written again in the locale's own format.
  EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, u"31-01-99", u"")), "1999-01-31");
  EXPECT_EQ(U8(FormatSettings().ShortDateFormat), "yyyy-MM-dd");
  // Restored after a failed attempt as well.
  EXPECT_EQ(U8(TString::QualifyDate(kSystemDate, u"99-99-99", u"")), "");
  EXPECT_EQ(U8(FormatSettings().ShortDateFormat), "yyyy-MM-dd");
}

TEST(StringCLDatesTest, QualifyTimeReadsHoursAndMinutesByLength) {
  FakeLocale locale;
  struct Case {
    const char16_t* text;
    const char* time;
  };
  const std::vector<Case> cases = {
      {u"9", "09:00"},        {u"09", "09:00"},   {u"23", "23:00"},     {u"24", ""},         {u"-1", ""},
      {u"x", "00:00"},  // not a number: hour 0
      {u"930", "09:30"},      {u"9.30", "09:30"}, {u"9,30", "09:30"},   {u"0930", "09:30"},  {u"2359", "23:59"},
      {u"2400", ""},          {u"960", ""},       {u"09:30", "09:30"},  {u"09.30", "09:30"}, {u"093015", "09:30"},
      {u"09:30:15", "09:30"}, {u"9:30:15", ""},   {u" 9:30 ", "09:30"}, {u"", ""},           {u"0930151", ""},
      {u"09:30:150", ""},     {u"ab:cd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TString::QualifyTime(c.text)), c.time) << U8(c.text);
}

TEST(StringCLDatesTest, QualifyTimeUsesTheLocalesTimeSeparator) {
  FakeLocale locale;
  locale.Use(testing::kDotTimeDates, testing::kSwedishNumbers);
  EXPECT_EQ(U8(TString::QualifyTime(u"9")), "09.00");
  EXPECT_EQ(U8(TString::QualifyTime(u"930")), "09.30");
  EXPECT_EQ(U8(TString::QualifyTime(u"9:30")), "09.30");
  EXPECT_EQ(U8(FormatSettings().LongTimeFormat), "hh.nn");
  locale.Use(testing::kUsDates, testing::kUsNumbers);
  EXPECT_EQ(U8(TString::QualifyTime(u"1730")), "17:30");
}

TEST(StringCLDatesTest, QualifyTimeLeavesTheProcessTimeFormatsChanged) {
  FakeLocale locale;
  TFormatSettings& settings = FormatSettings();
  // Nothing read: nothing changed.
  EXPECT_EQ(U8(TString::QualifyTime(u"24")), "");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "HH:mm");
  EXPECT_EQ(U8(settings.LongTimeFormat), "HH:mm:ss");

  EXPECT_EQ(U8(TString::QualifyTime(u"9")), "09:00");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "HH:mm");
  EXPECT_EQ(U8(settings.LongTimeFormat), "hh:nn");

  EXPECT_EQ(U8(TString::QualifyTime(u"09:30")), "09:30");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "hh:nn");

  EXPECT_EQ(U8(TString::QualifyTime(u"093015")), "09:30");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "hh:nn:ss");

  settings.ShortTimeFormat = u"HH:mm";
  EXPECT_EQ(U8(TString::QualifyTime(u"09:30:15")), "09:30");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "hh:nn:ss");

  // Still in force afterwards, also where a later call reads nothing.
  EXPECT_EQ(U8(TString::QualifyTime(u"99999")), "");
  EXPECT_EQ(U8(settings.ShortTimeFormat), "hh:nn");
  EXPECT_EQ(U8(settings.LongTimeFormat), "hh:nn");
  EXPECT_EQ(U8(FormatDateTime(u"t|tt", Time(9, 30), FormatSettings())), "09:30|09:30");
}

TEST(StringCLDatesTest, ToTimeReadsWhatQualifyTimeWrites) {
  FakeLocale locale;
  EXPECT_DOUBLE_EQ(TString::ToTime(u"930"), Time(9, 30));
  EXPECT_DOUBLE_EQ(TString::ToTime(u"17"), Time(17, 0));
  EXPECT_DOUBLE_EQ(TString::ToTime(u"093015"), Time(9, 30));  // minutes only
  EXPECT_DOUBLE_EQ(TString::ToTime(u""), -1.0);
  EXPECT_DOUBLE_EQ(TString::ToTime(u"24"), -1.0);
  EXPECT_DOUBLE_EQ(TString::ToTime(u"abc"), -1.0);
}

TEST(StringCLDatesTest, QualifyDateTimeAndToDateTimeSplitAtTheFirstBlank) {
  FakeLocale locale;  // today is 10 March 2014
  struct Case {
    const char16_t* text;
    const char* qualified;
    TDateTime value;
  };
  const std::vector<Case> cases = {
      {u"15 930", "2014-03-15 09:30", Date(2014, 3, 15) + Time(9, 30)},
      {u"15   930 ", "2014-03-15 09:30", Date(2014, 3, 15) + Time(9, 30)},
      {u"15", "2014-03-15", Date(2014, 3, 15)},
      {u"20140315 17", "2014-03-15 17:00", Date(2014, 3, 15) + Time(17, 0)},
      {u"32 930", "09:30", Time(9, 30)},  // the time alone
      {u"15 24", "2014-03-15", Date(2014, 3, 15)},
      {u"15 9x30", "2014-03-15", Date(2014, 3, 15)},                      // "9x30" is no time
      {u"15 9 30", "2014-03-15 09:30", Date(2014, 3, 15) + Time(9, 30)},  // blanks may stand around a separator
      {u" 15", "15:00", Time(15, 0)},                                     // a leading blank leaves the date part empty
      {u"", "", 0},
      {u"xyz", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TString::QualifyDateTime(c.text)), c.qualified) << U8(c.text);
    EXPECT_DOUBLE_EQ(TString::ToDateTime(c.text), c.value) << U8(c.text);
  }
  locale.Use(testing::kDayFirstDates, testing::kDayFirstNumbers);
  EXPECT_EQ(U8(TString::QualifyDateTime(u"15.03.2014 9.30")), "15.03.2014 09:30");
  EXPECT_DOUBLE_EQ(TString::ToDateTime(u"15.03.2014 9.30"), Date(2014, 3, 15) + Time(9, 30));
  EXPECT_DOUBLE_EQ(TString::ToDateTime(u"1503 1745"), Date(2014, 3, 15) + Time(17, 45));
}

TEST(StringCLDatesTest, QualifyYear) {
  struct Case {
    const char16_t* text;
    const char* year;
  };
  const std::vector<Case> cases = {
      {u"14", "2014"},   {u"51", "1951"},    {u"0", ""},      {u"1", "2001"},    {u"50", "2050"},
      {u"99", "1999"},   {u"100", ""},       {u"999", ""},    {u"1000", "1000"}, {u"9999", "9999"},
      {u"10000", ""},    {u"-5", ""},        {u"abc", ""},    {u"", ""},         {u" 14", "2014"},
      {u"2014", "2014"}, {u"02014", "2014"}, {u"$E", "2014"},  // read as StrToInt reads
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TString::QualifyYear(c.text)), c.year) << U8(c.text);
}

}  // namespace
}  // namespace rt::framework
