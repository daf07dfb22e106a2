#pragma once
// Letter case of names (parameters, columns, drivers, keywords): SQL names are
// compared without regard to ASCII letter case, as the server does.

#include "platform/text.h"

namespace rt::db {

inline char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

inline String UpperAscii(StringView text) {
  String out(text);
  for (auto& c : out) c = UpperAscii(c);
  return out;
}

inline bool SameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace rt::db
