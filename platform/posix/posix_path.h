#pragma once
// File names, errors and time stamps as the POSIX system calls give and take them.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/env.h"

namespace rt::platform::posix {

// A NUL would silently cut the name short at the system call, so a name
// holding one names no file at all.
inline std::string Native(const String& path) {
  if (path.find(u'\0') != String::npos) throw IoError("The name \"" + ToUtf8(path) + "\" holds a NUL character");
  return ToUtf8(path);
}

[[noreturn]] inline void ThrowErrno(const std::string& what, const String& path, int error) {
  throw IoError(what + " \"" + ToUtf8(path) + "\": " + std::strerror(error));
}

// Local wall-clock time of a system time stamp; a leap second reads as :59.
inline LocalTime ToLocalTime(const struct timespec& ts) {
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = std::min(tm.tm_sec, 59);
  t.millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
  return t;
}

}  // namespace rt::platform::posix
