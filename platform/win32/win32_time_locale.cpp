/*
 * Answers a locale's month-name and time-format questions by asking Windows about the named
 * locale, or about the user's default locale when the name is empty. Each method fills a fixed
 * wide buffer through a locale API call and throws IoError with the system's message when the call
 * returns zero or less. Otherwise it drops the terminating null, which the returned count
 * includes.
 */
#include "platform/win32/win32_time_locale.h"

#include <windows.h>

#include "platform/time_patterns.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {
namespace {
// The returned pointer points into name_, so it stays valid only while name_ does, which covers
// the single call it is passed to.
const wchar_t* LocaleName(const std::wstring& name) { return name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(); }
}  // namespace

String Win32TimeLocale::FullMonthName(int month) const {
  if (month < 1 || month > 12) throw IoError("Month out of range: " + std::to_string(month));
  wchar_t buffer[80];
  // The month-name constants are consecutive, so month 3 selects LOCALE_SMONTHNAME1 + 2.
  const int n = GetLocaleInfoEx(LocaleName(name_), static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month - 1), buffer, 80);
  if (n <= 0) throw IoError("Cannot read the month name: " + ErrorMessage(GetLastError()));
  // n counts the terminating null, so n - 1 characters are kept.
  return FromWide(buffer, static_cast<std::size_t>(n - 1));
}

String Win32TimeLocale::FormatLongTime(const LocalTime& time) const {
  // Value-initialised, so the weekday and milliseconds that are not set stay zero.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(time.year);
  st.wMonth = static_cast<WORD>(time.month);
  st.wDay = static_cast<WORD>(time.day);
  st.wHour = static_cast<WORD>(time.hour);
  st.wMinute = static_cast<WORD>(time.minute);
  st.wSecond = static_cast<WORD>(time.second);
  wchar_t buffer[80];
  // No flags and no format: the locale's long time format.
  const int n = GetTimeFormatEx(LocaleName(name_), 0, &st, nullptr, buffer, 80);
  if (n <= 0) throw IoError("Cannot format the time: " + ErrorMessage(GetLastError()));
  return FromWide(buffer, static_cast<std::size_t>(n - 1));
}

// One lambda shares the buffer size and error handling for all three reads. The date separator is
// taken from the short date pattern rather than read on its own.
LocaleDateTimeFormats Win32TimeLocale::DateTimeFormats() const {
  auto read = [&](LCTYPE type, const char* what) {
    wchar_t buffer[100];
    const int n = GetLocaleInfoEx(LocaleName(name_), type, buffer, 100);
    if (n <= 0) throw IoError(std::string("Cannot read the locale's ") + what + ": " + ErrorMessage(GetLastError()));
    return FromWide(buffer, static_cast<std::size_t>(n - 1));
  };
  LocaleDateTimeFormats f;
  f.shortDate = read(LOCALE_SSHORTDATE, "short date format");
  f.dateSeparator = DateSeparatorOf(f.shortDate);
  f.longTime = AmPmFromWindowsPattern(read(LOCALE_STIMEFORMAT, "time format"));
  f.shortTime = AmPmFromWindowsPattern(read(LOCALE_SSHORTTIME, "short time format"));
  return f;
}

}  // namespace rt::platform::win32
