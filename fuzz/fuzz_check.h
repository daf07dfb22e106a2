#pragma once
// What the fuzz targets share: a check that aborts with a readable reason, so
// that libFuzzer keeps the input that broke an invariant.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rt::fuzz {

[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "\n==== invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool condition, std::string_view what) {
  if (!condition) Fail(what);
}

// The detail is built only when the check fails: the checks run on every input.
template <typename Detail>
void Check(bool condition, std::string_view what, Detail&& detail) {
  if (!condition) Fail(what, std::string(detail()));
}

// Bytes shown with control characters and non-ASCII as \xNN, for messages.
inline std::string Shown(std::string_view bytes, std::size_t max = 400) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (bytes.size() > max) out += "...";
  return out;
}

}  // namespace rt::fuzz
