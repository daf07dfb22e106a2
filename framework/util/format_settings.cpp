/*
 * Keeps one lazily built TFormatSettings for the process. FormatSettings reads it from the
 * platform's locale through FromLocale on its first call and hands out a mutable reference, and
 * ResetFormatSettings empties it so the next call reads the locale again. TimeSeparatorOf derives
 * the time separator from the long time format.
 */
#include "framework/util/format_settings.h"

#include <optional>

namespace rt::framework {
namespace {

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Function-local so that it is made on first use; a static object rather than
// a heap one, which a library unloaded with dlclose would leak.
std::optional<TFormatSettings>& Current() {
  // Empty until FormatSettings fills it; reset() by ResetFormatSettings returns it to that state.
  static std::optional<TFormatSettings> settings;
  return settings;
}

TFormatSettings ReadFromPlatform() {
  platform::Env& env = platform::CurrentEnv();
  return TFormatSettings::FromLocale(env.DateTimeFormats(), env.NumberFormats());
}

}  // namespace

char16_t TimeSeparatorOf(StringView timeFormat) {
  bool quoted = false;
  char16_t quote = 0;
  for (std::size_t i = 0; i < timeFormat.size(); ++i) {
    const char16_t c = timeFormat[i];
    // Quoted literal text is skipped up to the matching quote character, so an 'h' inside quotes
    // does not count as hours.
    if (quoted) {
      if (c == quote) quoted = false;
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quoted = true;
      quote = c;
      continue;
    }
    if (c != u'h' && c != u'H') continue;
    while (i < timeFormat.size() && (timeFormat[i] == u'h' || timeFormat[i] == u'H')) ++i;
    if (i < timeFormat.size() && !IsLetter(timeFormat[i]) && timeFormat[i] != u' ') return timeFormat[i];
    // Only the first run of hours is tried: a letter, a blank or the end after it ends the search
    // with ':'.
    break;
  }
  return u':';
}

TFormatSettings TFormatSettings::FromLocale(const platform::LocaleDateTimeFormats& dates,
                                            const platform::LocaleNumberFormats& numbers) {
  TFormatSettings s;
  s.DateSeparator = dates.dateSeparator;
  s.ShortDateFormat = dates.shortDate;
  s.LongDateFormat = dates.shortDate;
  s.LongTimeFormat = dates.longTime;
  s.ShortTimeFormat = dates.shortTime;
  s.TimeSeparator = TimeSeparatorOf(dates.longTime);
  s.DecimalSeparator = numbers.decimalSeparator;
  s.ThousandSeparator = numbers.thousandSeparator;
  return s;
}

TFormatSettings TFormatSettings::Danish() {
  return FromLocale({u"dd-MM-yyyy", u'-', u"HH:mm:ss", u"HH:mm"}, {u',', u'.'});
}

TFormatSettings& FormatSettings() {
  std::optional<TFormatSettings>& settings = Current();
  if (!settings) settings = ReadFromPlatform();
  return *settings;
}

void ResetFormatSettings() { Current().reset(); }

}  // namespace rt::framework
