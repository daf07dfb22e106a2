#pragma once
// File names as the POSIX system calls take them.

#include <cstring>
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

}  // namespace rt::platform::posix
