/*
 * Reads a Windows locale's decimal and thousands separators, keeping only the first UTF-16 unit of
 * each. An empty entry keeps the LocaleNumberFormats default.
 */
#include "platform/win32/win32_number_locale.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {

LocaleNumberFormats NumberFormatsOf(const std::wstring& name) {
  const wchar_t* locale = name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
  auto read = [&](LCTYPE type, const char* what, char16_t fallback) {
    wchar_t buffer[8];
    // A value longer than the 8-unit buffer fails the call, which throws.
    const int n = GetLocaleInfoEx(locale, type, buffer, 8);
    if (n <= 0) throw IoError(std::string("Cannot read the locale's ") + what + ": " + ErrorMessage(GetLastError()));
    // n counts the NUL, so 1 means an empty string.
    return n > 1 ? static_cast<char16_t>(buffer[0]) : fallback;
  };
  LocaleNumberFormats f;
  f.decimalSeparator = read(LOCALE_SDECIMAL, "decimal separator", f.decimalSeparator);
  f.thousandSeparator = read(LOCALE_STHOUSAND, "thousands separator", f.thousandSeparator);
  return f;
}

}  // namespace rt::platform::win32
