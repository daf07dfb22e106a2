#pragma once
// ASCII digits, as the export files and the library's file names hold them.

#include <algorithm>
#include <string_view>

namespace rt::host {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit); }

}  // namespace rt::host
