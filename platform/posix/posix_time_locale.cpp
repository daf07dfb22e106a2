#include "platform/posix/posix_time_locale.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/posix/iconv_converter.h"
#include "platform/time_patterns.h"

namespace rt::platform::posix {

std::string EnvironmentTimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

PosixTimeLocale::PosixTimeLocale(const std::string& name) : name_(name.empty() ? EnvironmentTimeLocaleName() : name) {
  // All categories from the one name, so CODESET is the codeset the LC_TIME
  // texts are written in.
  locale_ = newlocale(LC_ALL_MASK, name_.c_str(), static_cast<locale_t>(nullptr));
  if (locale_ == static_cast<locale_t>(nullptr)) {
    name_ = "C";
    locale_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  }
}

PosixTimeLocale::~PosixTimeLocale() {
  if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
}

String PosixTimeLocale::FromLocaleText(const char* text) const {
  IconvConverter converter(NativeUtf16Name(), nl_langinfo_l(CODESET, locale_));
  const char16_t replacement = u'?';
  const std::string bytes =
      converter.Convert(text, 1, std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement));
  String out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

String PosixTimeLocale::FullMonthName(int month) const {
  if (month < 1 || month > 12) throw IoError("Month out of range: " + std::to_string(month));
#ifdef ALTMON_1
  // The name standing alone: where a language inflects month names, MON_n is
  // the form used inside a date, and the monthly file takes the plain one.
  return FromLocaleText(nl_langinfo_l(static_cast<nl_item>(ALTMON_1 + month - 1), locale_));
#else
  return FromLocaleText(nl_langinfo_l(static_cast<nl_item>(MON_1 + month - 1), locale_));
#endif
}

String PosixTimeLocale::FormatLongTime(const LocalTime& time) const {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  char buffer[128];
  const std::size_t n = strftime_l(buffer, sizeof buffer, "%X", &tm, locale_);
  buffer[n] = '\0';
  return FromLocaleText(buffer);
}

LocaleDateTimeFormats PosixTimeLocale::DateTimeFormats() const {
  // The formats are ASCII in every locale glibc ships; literal text in them
  // passes through unchanged.
  const char* date = nl_langinfo_l(D_FMT, locale_);
  const char* time = nl_langinfo_l(T_FMT, locale_);
  const char* amPm = nl_langinfo_l(T_FMT_AMPM, locale_);
  LocaleDateTimeFormats f;
  f.shortDate = PatternFromStrftime(date, date, time, amPm);
  f.dateSeparator = DateSeparatorOf(f.shortDate);
  f.longTime = PatternFromStrftime(time, date, time, amPm);
  // POSIX locales have no short time format of their own.
  f.shortTime = ShortTimeFrom(f.longTime);
  return f;
}

}  // namespace rt::platform::posix
