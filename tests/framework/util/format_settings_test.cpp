/*
 * Tests the format settings. The time separator is derived from a time format, and settings are
 * built from a locale's date and time formats and number separators. Danish settings are fixed.
 * FormatSettings gives process-wide settings read from the platform locale on first use and kept,
 * changes included, until ResetFormatSettings drops them. FakeLocale supplies the platform's
 * locale data.
 */
#include "framework/util/format_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_locale.h"

namespace rt::framework {
namespace {

using testing::FakeLocale;

std::string U8(StringView text) { return ToUtf8(text); }

// The separator is the first character after the hour letters outside quoted text. With no hour, a
// blank after it, or an empty format, it is ':'.
TEST(FormatSettingsTest, TimeSeparatorIsWhatFollowsTheHours) {
  struct Case {
    const char16_t* format;
    char16_t separator;
  };
  const std::vector<Case> cases = {
      {u"HH:mm:ss", u':'}, {u"H.mm.ss", u'.'}, {u"h:mm:ss AMPM", u':'}, {u"'h'HH-mm", u'-'},  // quoted text is no hour
      {u"ss", u':'},                                                                          // no hours: the default
      {u"HH mm", u':'},  // a blank separates nothing
      {u"", u':'},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSeparatorOf(c.format), c.separator) << U8(c.format);
}

TEST(FormatSettingsTest, FromLocaleTakesTheLocalesFormatsAndSeparators) {
  // The time separator here is '.' because the locale's time formats use it; the number separators
  // are taken as passed.
  const TFormatSettings s = TFormatSettings::FromLocale(testing::kDotTimeDates, {u',', u'\u00A0'});
  EXPECT_EQ(s.DateSeparator, u'.');
  EXPECT_EQ(s.TimeSeparator, u'.');
  EXPECT_EQ(s.DecimalSeparator, u',');
  EXPECT_EQ(s.ThousandSeparator, u'\u00A0');
  EXPECT_EQ(U8(s.ShortDateFormat), "d.M.yyyy");
  EXPECT_EQ(U8(s.LongDateFormat), "d.M.yyyy");
  EXPECT_EQ(U8(s.ShortTimeFormat), "H.mm");
  EXPECT_EQ(U8(s.LongTimeFormat), "H.mm.ss");
}

TEST(FormatSettingsTest, DanishIsLocale1030) {
  const TFormatSettings s = TFormatSettings::Danish();
  EXPECT_EQ(s.DecimalSeparator, u',');
  EXPECT_EQ(s.ThousandSeparator, u'.');
  EXPECT_EQ(s.DateSeparator, u'-');
  EXPECT_EQ(U8(s.ShortDateFormat), "dd-MM-yyyy");
}

TEST(FormatSettingsTest, ReadFromThePlatformOnFirstUseAndKeptWithTheirChanges) {
  FakeLocale locale;
  locale.Use(testing::kUsDates, testing::kUsNumbers);
  EXPECT_EQ(U8(FormatSettings().ShortDateFormat), "M/d/yyyy");
  EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');

  // FormatSettings returns the kept settings by reference, so this assignment changes them for
  // every later call.
  FormatSettings().LongTimeFormat = u"hh:nn";
  // The platform's locale changing does not reach settings already read ...
  locale.Env().dateTimeFormats = testing::kDayFirstDates;
  EXPECT_EQ(U8(FormatSettings().LongTimeFormat), "hh:nn");
  EXPECT_EQ(U8(FormatSettings().ShortDateFormat), "M/d/yyyy");
  // ... until they are dropped: then the change made to them goes too.
  ResetFormatSettings();
  // After the reset the settings are read again from the changed locale, and the assigned long
  // time format is replaced by the locale's.
  EXPECT_EQ(U8(FormatSettings().ShortDateFormat), "dd.MM.yyyy");
  EXPECT_EQ(U8(FormatSettings().LongTimeFormat), "HH:mm:ss");
}

}  // namespace
}  // namespace rt::framework
