#pragma once
// Conversions between library text and the wide strings of the Win32 API
// (both UTF-16, so only the character type differs).

#include <string>

#include "platform/text.h"

namespace rt::platform::win32 {

inline std::wstring Wide(StringView text) { return std::wstring(text.begin(), text.end()); }
inline String FromWide(const wchar_t* text, std::size_t size) { return String(text, text + size); }
inline String FromWide(const std::wstring& text) { return String(text.begin(), text.end()); }

// The file of a module (an HMODULE); nullptr is the program itself.
String ModuleFileName(void* module);

// The system's message for an error code, without its trailing line end.
std::string ErrorMessage(unsigned long code);

}  // namespace rt::platform::win32
