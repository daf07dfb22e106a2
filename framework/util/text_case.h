#pragma once
// Unicode-aware upper and lower casing and ordering of library text, the same
// on every platform (the C library's towupper follows the process locale on
// POSIX and knows only ASCII in the "C" locale). Simple one-to-one mappings
// of the Latin, Greek, Cyrillic and Armenian letters and the full-width forms;
// a character without a mapping stays as it is.

#include "platform/text.h"

namespace rt::framework {

char16_t UpperChar(char16_t c);
char16_t LowerChar(char16_t c);

String AnsiUpperCase(StringView text);
String AnsiLowerCase(StringView text);

// Whether the two texts are equal once both are upper-cased.
bool AnsiSameText(StringView a, StringView b);

// Upper-cases the ASCII and Latin-1 letters only: a..z, and U+00E0..U+00FE
// but U+00F7 (the division sign). Unlike AnsiUpperCase, U+00FF, U+00B5 and
// every letter from U+0100 on stay as they are. The terminal name's rule
// (TWin32CL::GetTerminal). For the case of ASCII letters alone (SQL names,
// file extensions) see tools/ascii_case.h.
String Latin1UpperCase(StringView text);

// Negative, 0 or positive as a orders before, with or after b, by code point
// (a surrogate pair orders after every other character).
int AnsiCompareStr(StringView a, StringView b);

}  // namespace rt::framework
