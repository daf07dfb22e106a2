#pragma once
// Whole numbers read from text the way the host platform's StrToInt reads
// them, shared by the string utilities that take numbers from free text.

#include <cstdint>

#include "platform/text.h"

namespace rt::framework {

// Leading blanks, a sign, "$", "x" or "0x" for hexadecimal, and nothing after
// the digits; the value must fit in 32 bits. False, value untouched, otherwise.
bool ReadInteger(StringView text, std::int64_t& value);

// The number the text reads as, or defaultValue when it reads as none.
std::int32_t ReadIntegerDef(StringView text, std::int32_t defaultValue);

}  // namespace rt::framework
