#include "platform/win32/win32_code_page.h"

#include <windows.h>

#include <string>

#include "platform/env.h"

namespace rt::platform::win32 {

std::optional<AnsiCodec> MakeAnsiCodec(unsigned codePage) {
  CPINFOEXW info{};
  if (!GetCPInfoExW(codePage, 0, &info) || info.MaxCharSize != 1) return std::nullopt;
  std::array<char16_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide = 0;
    // Bytes the code page leaves undefined come back as the code unit of the same value.
    if (MultiByteToWideChar(codePage, 0, &byte, 1, &wide, 1) != 1) wide = static_cast<wchar_t>(b);
    table[b] = static_cast<char16_t>(wide);
  }
  return AnsiCodec("CP" + std::to_string(info.CodePage), table);
}

}  // namespace rt::platform::win32

namespace rt::platform {
AnsiCodec Windows1252Codec() {
  auto codec = win32::MakeAnsiCodec(1252);
  if (!codec) throw IoError("The system has no code page 1252");
  return std::move(*codec);
}
}  // namespace rt::platform
