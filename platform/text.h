#pragma once
// Text inside the library is UTF-16, one code unit per character, as the host
// platform's own strings are. Host short strings, export files and the log are
// converted at the edges (see ansi_codec.h).

#include <string>
#include <string_view>

namespace rt {

using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; these never fail.
String FromUtf8(std::string_view utf8);
std::string ToUtf8(StringView text);

// ASCII-only literal helper for messages built from std::exception::what().
inline String FromAscii(std::string_view ascii) { return String(ascii.begin(), ascii.end()); }

}  // namespace rt
