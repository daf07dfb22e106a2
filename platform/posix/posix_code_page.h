#pragma once
// The ANSI code page of the POSIX build. Windows takes it from the system; here
// it is Windows-1252 unless the environment variable MORVANE_ANSI_CODEPAGE
// names another single-byte code page known to iconv (for example CP1250,
// ISO-8859-15, or a bare Windows number such as 1257).

#include <optional>
#include <string>

#include "platform/ansi_codec.h"

namespace rt::platform::posix {

inline constexpr const char* kCodePageVariable = "MORVANE_ANSI_CODEPAGE";
inline constexpr const char* kDefaultCodePage = "WINDOWS-1252";

// The codec of a single-byte code page, or nothing when iconv does not know the
// name or the code page has characters of more than one byte.
std::optional<AnsiCodec> MakeAnsiCodec(const std::string& name);

// The codec for a setting (the variable's value, if any): the named code page,
// or Windows-1252 when the setting is empty or unusable. `warning` receives a
// line for the operator when a setting was given and ignored.
AnsiCodec AnsiCodecForSetting(const std::optional<std::string>& setting, std::string* warning);

}  // namespace rt::platform::posix
