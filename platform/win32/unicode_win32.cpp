// UTF-8 <-> UTF-16 for the Windows build. Without MB_ERR_INVALID_CHARS the
// system replaces malformed input with U+FFFD, which is what the library wants.

#include <windows.h>

#include "platform/text.h"

namespace rt {

String FromUtf8(std::string_view utf8) {
  if (utf8.empty()) return String();
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return String(wide.begin(), wide.end());
}

std::string ToUtf8(StringView text) {
  if (text.empty()) return std::string();
  const std::wstring wide(text.begin(), text.end());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace rt
