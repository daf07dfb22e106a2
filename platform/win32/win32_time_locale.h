#pragma once
// Month names and the long time format of a Windows locale.

#include <string>

#include "platform/env.h"

namespace rt::platform::win32 {

class Win32TimeLocale {
 public:
  // name: a locale name such as "sv-SE"; "" is the user's locale.
  explicit Win32TimeLocale(std::wstring name) : name_(std::move(name)) {}

  String FullMonthName(int month) const;
  String FormatLongTime(const LocalTime& time) const;
  LocaleDateTimeFormats DateTimeFormats() const;

 private:
  std::wstring name_;
};

}  // namespace rt::platform::win32
