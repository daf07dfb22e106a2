#pragma once
// File names and errors as the Win32 calls take and give them.

#include <windows.h>

#include <string>

#include "platform/env.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {

// A NUL would cut the name short at the system call.
inline std::wstring NativePath(const String& path) {
  if (path.find(u'\0') != String::npos) throw IoError("The name \"" + ToUtf8(path) + "\" holds a NUL character");
  return Wide(path);
}

[[noreturn]] inline void ThrowError(const std::string& what, const String& path, DWORD code) {
  throw IoError(what + " \"" + ToUtf8(path) + "\": " + ErrorMessage(code));
}

[[noreturn]] inline void ThrowLastError(const std::string& what, const String& path) {
  ThrowError(what, path, GetLastError());
}

// The folder of a file name: its root, or "." for a bare name.
inline String FolderOf(const String& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  if (slash == String::npos) return u".";
  if (slash == 0 || (slash == 2 && path[1] == u':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

}  // namespace rt::platform::win32
