#pragma once
// Month names and the long time format of a POSIX locale's LC_TIME category.

#include <locale.h>

#include <string>

#include "platform/env.h"

namespace rt::platform::posix {

class PosixTimeLocale {
 public:
  // name: a locale name such as "sv_SE.UTF-8"; "" takes the one the
  // environment selects for LC_TIME (LC_ALL, then LC_TIME, then LANG). A
  // locale the system does not have falls back to "C".
  explicit PosixTimeLocale(const std::string& name);
  ~PosixTimeLocale();
  PosixTimeLocale(const PosixTimeLocale&) = delete;
  PosixTimeLocale& operator=(const PosixTimeLocale&) = delete;

  const std::string& Name() const { return name_; }
  String FullMonthName(int month) const;
  String FormatLongTime(const LocalTime& time) const;
  LocaleDateTimeFormats DateTimeFormats() const;

 private:
  String FromLocaleText(const char* text) const;

  std::string name_;
  locale_t locale_;
};

// The LC_TIME locale name the environment selects.
std::string EnvironmentTimeLocaleName();

}  // namespace rt::platform::posix
