#pragma once
// Fixed-width fields on ANSI bytes. The bench's texts are Latin-1 letters,
// one byte each in Windows-1252, so cutting bytes cuts characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace night_audit {

// UTF-8 as Windows-1252 bytes; a character beyond Latin-1 as '?'.
std::string Ansi(std::string_view utf8);

// Left-aligned, blank-filled, cut after `width`.
void Left(std::string& line, std::string_view value, std::size_t width);

// Right-aligned, filled with `fill`, keeping the last `width` characters.
void Right(std::string& line, std::string_view value, std::size_t width, char fill);

}  // namespace night_audit
