#pragma once
// ASCII letter case, for names (SQL parameters, columns, drivers, keywords,
// file extensions): only 'a'..'z' and 'A'..'Z' have a case here; every other
// character, including the Latin-1 letters ("å", "Ä"), is left as it is and
// compares only with itself. SQL names are compared this way, as the server
// does, and so is anything else that must not follow the process locale.
//
// For the host platform's own letter case (AnsiUpperCase, AnsiSameText, which
// also map the Latin-1 letters) see framework/util/text_case.h.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rt::tools {

inline char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline String UpperAscii(StringView text) {
  String out(text);
  for (auto& c : out) c = UpperAscii(c);
  return out;
}

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = UpperAscii(c);
  return out;
}

// Equal but for the case of ASCII letters.
inline bool SameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace rt::tools
