#pragma once

#include <optional>

#include "platform/ansi_codec.h"

namespace rt::platform::win32 {

// The codec of a single-byte Windows code page (CP_ACP for the system's ANSI
// code page), built from the system's own conversion; nothing for a code page
// the system lacks or one with lead bytes.
std::optional<AnsiCodec> MakeAnsiCodec(unsigned codePage);

}  // namespace rt::platform::win32
