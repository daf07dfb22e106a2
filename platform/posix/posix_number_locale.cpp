#include "platform/posix/posix_number_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/iconv_converter.h"

namespace rt::platform::posix {
namespace {

std::string EnvironmentNumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The first character of a separator text in the locale's codeset; nothing
// for an empty text.
char16_t FirstCharacter(const char* text, locale_t locale, char16_t fallback) {
  if (text == nullptr || *text == '\0') return fallback;
  IconvConverter converter(NativeUtf16Name(), nl_langinfo_l(CODESET, locale));
  const char16_t replacement = u'?';
  const std::string bytes =
      converter.Convert(text, 1, std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement));
  if (bytes.size() < sizeof(char16_t)) return fallback;
  char16_t first = 0;
  std::memcpy(&first, bytes.data(), sizeof first);
  return first;
}

}  // namespace

LocaleNumberFormats NumberFormatsOf(const std::string& name) {
  const std::string wanted = name.empty() ? EnvironmentNumericLocaleName() : name;
  // All categories from the one name, so CODESET is the one the separators are written in.
  locale_t locale = newlocale(LC_ALL_MASK, wanted.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  LocaleNumberFormats f;
  if (locale == static_cast<locale_t>(nullptr)) return f;
  try {
    f.decimalSeparator = FirstCharacter(nl_langinfo_l(RADIXCHAR, locale), locale, f.decimalSeparator);
    f.thousandSeparator = FirstCharacter(nl_langinfo_l(THOUSEP, locale), locale, f.thousandSeparator);
  } catch (...) {
    freelocale(locale);
    throw;
  }
  freelocale(locale);
  return f;
}

}  // namespace rt::platform::posix
