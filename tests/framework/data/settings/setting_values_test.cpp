// Setting values as text: what each reader takes and refuses, and the texts
// the setters write, under locales with other separators.

#include "framework/data/settings/setting_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/util/format_settings.h"
#include "framework/util/string_cl.h"
#include "tests/framework/util/fake_locale.h"

namespace rt::framework {
namespace {

using testing::FakeLocale;

// One minute as a fraction of a day: 1/(24*60) = 1/1440. For example, 07:00 is 420 * kMinute ≈
// 0.2917 of a day.
constexpr double kMinute = 1.0 / (24 * 60);

TEST(SettingValuesTest, BooleansAndIntegersReadAsTheHostPlatformReadsThem) {
  // Any integer text reads as a Boolean, and any nonzero value is true ("2", "-1"). TRUE and false
  // are accepted in any case, and surrounding spaces are trimmed. Words such as "yes", empty text
  // and trailing characters give nullopt.
  const std::vector<std::pair<const char16_t*, std::optional<bool>>> booleans = {
      {u"1", true}, {u"0", false}, {u" 1 ", true},         {u"TRUE", true},     {u"false", false},
      {u"2", true}, {u"-1", true}, {u"yes", std::nullopt}, {u"", std::nullopt}, {u"1x", std::nullopt},
  };
  for (const auto& [text, expected] : booleans) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(SettingTextAsBoolean(text), expected);
  }
  // A leading $ means hexadecimal: "$1F" = 16 + 15 = 31. Decimals, trailing words and values
  // beyond a 32-bit int (9999999999 > 2147483647) give nullopt.
  const std::vector<std::pair<const char16_t*, std::optional<int>>> integers = {
      {u"42", 42},
      {u" -7 ", -7},
      {u"$1F", 31},
      {u"1.5", std::nullopt},
      {u"", std::nullopt},
      {u"9999999999", std::nullopt},
      {u"7 days", std::nullopt},
  };
  for (const auto& [text, expected] : integers) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(SettingTextAsInteger(text), expected);
  }
  EXPECT_EQ(BooleanSettingText(true), u"1");
  EXPECT_EQ(BooleanSettingText(false), u"0");
  // The most negative int is written in full. It is spelled -2147483647 - 1 because the literal
  // 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(IntegerSettingText(-2147483647 - 1), u"-2147483648");
}

TEST(SettingValuesTest, FloatsFollowTheRegionalDecimalSeparator) {
  FakeLocale locale;  // decimal comma
  // Under a decimal comma, a dot is refused, as are a grouping space, "inf" and a second comma. A
  // sign and an exponent are accepted.
  const std::vector<std::pair<const char16_t*, std::optional<double>>> commas = {
      {u"1,5", 1.5},       {u" -2 ", -2.0},        {u"+0,25", 0.25},
      {u"1e3", 1000.0},    {u"1.5", std::nullopt}, {u"1 000", std::nullopt},
      {u"", std::nullopt}, {u"inf", std::nullopt}, {u"1,5,5", std::nullopt},
  };
  for (const auto& [text, expected] : commas) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(SettingTextAsFloat(text), expected);
  }
  EXPECT_EQ(FloatSettingText(1.5), u"1,5");
  // -0.125 is written as "-0,125" under the comma locale and reads back exactly.
  EXPECT_EQ(SettingTextAsFloat(FloatSettingText(-0.125)), -0.125) << "what is written reads back";
  // With US numbers the accepted separator swaps, so the comma is no longer read and the dot is.
  locale.Use(testing::kUsDates, testing::kUsNumbers);
  EXPECT_EQ(SettingTextAsFloat(u"1.5"), 1.5);
  EXPECT_EQ(SettingTextAsFloat(u"1,5"), std::nullopt);
  EXPECT_EQ(FloatSettingText(1.5), u"1.5");
}

TEST(SettingValuesTest, TimesAreStoredWithAColonWhateverTheLocale) {
  FakeLocale locale;
  struct Case {
    const char16_t* text;
    std::optional<double> minutes;  // since midnight
  };
  // Hours must be 0 to 23 and minutes 0 to 59. The hour may have one digit: "7:05" = 7*60 + 5 =
  // 425 minutes.
  const std::vector<Case> cases = {
      {u"07:00", 420},          {u"7:05", 425},           {u" 23:59 ", 1439},      {u"00:00", 0},
      {u"25:00", std::nullopt}, {u"07:61", std::nullopt}, {u"noon", std::nullopt}, {u"", std::nullopt},
  };
  // Each case runs under a colon locale and under a dot-time locale, so colon text reads the same
  // either way.
  for (const auto& dates : {testing::kSwedishDates, testing::kDotTimeDates}) {
    locale.Use(dates, testing::kSwedishNumbers);
    for (const Case& c : cases) {
      SCOPED_TRACE(ToUtf8(c.text) + " under " + ToUtf8(dates.longTime));
      const std::optional<double> time = SettingTextAsTime(c.text);
      ASSERT_EQ(time.has_value(), c.minutes.has_value());
      if (time) {
        EXPECT_NEAR(*time, *c.minutes * kMinute, 1e-9);
      }
    }
    EXPECT_EQ(TimeSettingText(7.5 / 24), u"07:30") << "the stored text reads the same on every machine";
    // The day count 41973 is dropped, and 23:59.9 is cut to 23:59 rather than rounded up to 24:00.
    EXPECT_EQ(TimeSettingText(41973 + 23 * 60 * kMinute + 59.9 * kMinute), u"23:59") << "the day part is no time";
  }
  locale.Use(testing::kDotTimeDates, testing::kSwedishNumbers);
  const std::optional<double> dotted = SettingTextAsTime(u"07.15");
  ASSERT_TRUE(dotted.has_value()) << "the locale's own separator is read too";
  // "07.15" = 7*60 + 15 = 435 minutes.
  EXPECT_NEAR(*dotted, 435 * kMinute, 1e-9);
}

TEST(SettingValuesTest, DatesAreWrittenInTheRegionalFormatOrAsYYYYMMDD) {
  FakeLocale locale;
  const double noonOn30November2014 = 41973.5;
  EXPECT_EQ(DateTimeSettingText(noonOn30November2014), u"2014-11-30 12:00:00");
  EXPECT_EQ(DateTimeYYYYMMDDSettingText(noonOn30November2014), u"20141130");
  locale.Use(testing::kUsDates, testing::kUsNumbers);
  // US dates put the month first and use a 12-hour clock with PM.
  EXPECT_EQ(DateTimeSettingText(noonOn30November2014), u"11/30/2014 12:00:00 PM");
}

TEST(SettingValuesTest, ReadingADateLeavesTheProcesssTimeFormatsAsTheyWere) {
  FakeLocale locale;
  const String longTime = FormatSettings().LongTimeFormat;
  const String shortTime = FormatSettings().ShortTimeFormat;
  // 41973 + 7.5/24 = 41973.3125. Both the long and the YYYYMMDD forms are read.
  EXPECT_NEAR(SettingTextAsDateTime(u"2014-11-30 07:30:00"), 41973 + 7.5 / 24, 1e-6);
  EXPECT_EQ(SettingTextAsDateTime(u"20141130"), 41973.0);
  // Unreadable or empty text gives 0.0 rather than an error.
  EXPECT_EQ(SettingTextAsDateTime(u"no date"), 0.0);
  EXPECT_EQ(SettingTextAsDateTime(u""), 0.0);
  EXPECT_EQ(FormatSettings().LongTimeFormat, longTime);
  EXPECT_EQ(FormatSettings().ShortTimeFormat, shortTime);
  // The reading it rests on changes them for good: what the settings guard against.
  TString::ToDateTime(u"2014-11-30 07:30:00");
  // Reading with TString::ToDateTime directly leaves LongTimeFormat changed. The checks above show
  // that SettingTextAsDateTime keeps both time formats as they were.
  EXPECT_NE(FormatSettings().LongTimeFormat, longTime);
}

}  // namespace
}  // namespace rt::framework
