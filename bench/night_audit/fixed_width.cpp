/*
 * Converts UTF-8 to single Windows-1252 bytes and appends values to a line as fixed-width fields,
 * padded or cut to their width.
 */
#include "bench/night_audit/fixed_width.h"

#include <algorithm>

namespace night_audit {

std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out += '?';
      // Any other sequence becomes one '?'. The step is taken from the lead byte alone, without
      // looking at the bytes that follow.
      i += (c & 0xF0) == 0xE0 ? 3 : 4;
    }
  }
  return out;
}

void Left(std::string& line, std::string_view value, std::size_t width) {
  const std::size_t n = std::min(value.size(), width);
  line.append(value.data(), n);
  // For example, "Ek" at width 5 gives "Ek   ".
  line.append(width - n, ' ');
}

void Right(std::string& line, std::string_view value, std::size_t width, char fill) {
  if (value.size() >= width) {
    // A value that is too long keeps its tail. For example, "123456" at width 4 gives "3456".
    line.append(value.substr(value.size() - width));
  } else {
    line.append(width - value.size(), fill);
    line.append(value);
  }
}

}  // namespace night_audit
