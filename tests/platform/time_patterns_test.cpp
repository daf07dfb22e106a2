/*
 * Checks how strftime formats become the program's pattern letters (yyyy, MM, dd, HH, mm, ss,
 * AMPM). %x, %X and %r expand from the date, time and AM/PM formats passed as arguments. Letters
 * in literal text are quoted, and %Z and modifiers add nothing. Also checks the helpers that find
 * a date separator, drop seconds from a long time and turn a Windows half-day marker into AMPM.
 */
#include "platform/time_patterns.h"

#include <gtest/gtest.h>

namespace rt::platform {
namespace {

TEST(TimePatterns, StrftimeFormatsBecomePatternLetters) {
  const char* date = "%m/%d/%y";
  const char* time = "%H:%M:%S";
  const char* amPm = "%I:%M:%S %p";
  const struct {
    const char* format;
    String pattern;
  } cases[] = {
      {"%Y-%m-%d", u"yyyy-MM-dd"},
      {"%d.%m.%Y", u"dd.MM.yyyy"},
      {"%e/%m/%y", u"d/MM/yy"},
      {"%H:%M:%S", u"HH:mm:ss"},
      {"%k.%M", u"H.mm"},
      {"%r", u"hh:mm:ss AMPM"},  // expands the locale's AM/PM format
      {"%l:%M %p", u"h:mm AMPM"},
      {"%T", u"HH:mm:ss"},
      {"%D", u"MM/dd/yy"},
      {"%x %X", u"MM/dd/yy HH:mm:ss"},
      {"%Y. %m. %d.", u"yyyy. MM. dd."},
      {"%d de %B de %Y", u"dd 'de' MMMM 'de' yyyy"},  // letters in literal text are quoted
      {"%H h %M", u"HH 'h' mm"},
      {"%OH:%EM %Z", u"HH:mm "},  // modifiers ignored; the time zone has no letter
      {"100%%", u"100%"},
      {"%", u"%"},
  };
  for (const auto& c : cases) EXPECT_EQ(PatternFromStrftime(c.format, date, time, amPm), c.pattern) << c.format;
}

// A date format that names itself, or date and time formats that name each other, must not expand
// forever. The self-reference gives an empty pattern, and the mutual reference gives only hyphens.
TEST(TimePatterns, FormatsThatNameEachOtherDoNotLoop) {
  EXPECT_EQ(PatternFromStrftime("%x", "%x", "%X", ""), u"");
  const String nested = PatternFromStrftime("%X", "%x", "%x-%X", "");
  EXPECT_FALSE(nested.empty());
  EXPECT_EQ(nested.find_first_not_of(u'-'), String::npos) << ToUtf8(nested);
}

// Quoted text such as '年' is passed over when looking for the separator. If nothing stands outside
// the fields, or the pattern is empty, the result is '/'.
TEST(TimePatterns, DateSeparatorIsTheFirstCharacterOutsideTheFields) {
  const struct {
    StringView pattern;
    char16_t separator;
  } cases[] = {
      {u"yyyy-MM-dd", u'-'},  {u"dd.MM.yyyy", u'.'}, {u"M/d/yyyy", u'/'},
      {u"yyyy'年'M/d", u'/'}, {u"ddMMyyyy", u'/'},   {u"", u'/'},
  };
  for (const auto& c : cases) EXPECT_EQ(DateSeparatorOf(c.pattern), c.separator) << ToUtf8(c.pattern);
}

// The seconds go out together with the separator or quoted text before them, so "HH' h 'mm' min
// 's" also loses ' min '.
TEST(TimePatterns, ShortTimeLeavesOutTheSecondsAndTheirSeparator) {
  const struct {
    StringView longTime;
    StringView shortTime;
  } cases[] = {
      {u"HH:mm:ss", u"HH:mm"},
      {u"h:mm:ss AMPM", u"h:mm AMPM"},
      {u"HH.mm.ss", u"HH.mm"},
      {u"HH:mm", u"HH:mm"},
      {u"HH' h 'mm' min 's", u"HH' h 'mm"},
      {u"ss", u"ss"},  // seconds alone stay: there is nothing else to show
  };
  for (const auto& c : cases) EXPECT_EQ(ShortTimeFrom(c.longTime), c.shortTime) << ToUtf8(c.longTime);
}

// Both "tt" and a single "t" become AMPM, while the t in quoted 'at' stays literal text.
TEST(TimePatterns, WindowsHalfDayMarkerBecomesAmPm) {
  EXPECT_EQ(AmPmFromWindowsPattern(u"h:mm:ss tt"), u"h:mm:ss AMPM");
  EXPECT_EQ(AmPmFromWindowsPattern(u"tt hh:mm"), u"AMPM hh:mm");
  EXPECT_EQ(AmPmFromWindowsPattern(u"HH:mm 'at' t"), u"HH:mm 'at' AMPM");
  EXPECT_EQ(AmPmFromWindowsPattern(u"HH:mm:ss"), u"HH:mm:ss");
}

}  // namespace
}  // namespace rt::platform
