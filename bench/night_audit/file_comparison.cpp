/*
 * Compares two files in 64 KiB blocks and counts line feeds over the equal bytes as it goes. At
 * the first difference it can then report the byte offset, the line and the column, and print that
 * line from both files. Unprintable and non-ASCII bytes are shown as \xNN, so line ends and
 * Windows-1252 letters can be seen.
 */
#include "bench/night_audit/file_comparison.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace night_audit {

namespace {

namespace fs = std::filesystem;

// Keeps only printable ASCII from 0x20 to 0x7E. Every other byte, including the line feed, becomes
// \xNN; for example, 0xE9 becomes "\xE9".
std::string Shown(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

// The line of `file` that starts at `offset`, up to and with its line feed.
std::string LineAt(const fs::path& file, std::uint64_t offset) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  std::getline(in, line);
  // getline drops the line feed, so it is added back unless the end of the file was reached. A
  // last line without a line feed therefore shows none.
  if (!in.eof()) line += '\n';
  return line;
}

}  // namespace

bool SameBytes(const fs::path& ours, const fs::path& baseline, std::ostream& err) {
  std::ifstream a(ours, std::ios::binary), b(baseline, std::ios::binary);
  if (!a) throw std::runtime_error(ours.string() + ": cannot be read");
  if (!b) throw std::runtime_error(baseline.string() + ": cannot be read");
  constexpr std::size_t kBlock = 1 << 16;
  std::vector<char> blockA(kBlock), blockB(kBlock);
  std::uint64_t offset = 0, line = 1, lineStart = 0;
  for (;;) {
    a.read(blockA.data(), kBlock);
    b.read(blockB.data(), kBlock);
    // A file stream's read fills the whole block until the end of the file. As long as nothing
    // differs, both files give the same count, so `offset` stays valid for both.
    const auto gotA = static_cast<std::size_t>(a.gcount()), gotB = static_cast<std::size_t>(b.gcount());
    const std::size_t common = std::min(gotA, gotB);
    std::size_t i = 0;
    for (; i < common && blockA[i] == blockB[i]; ++i) {
      if (blockA[i] == '\n') {
        ++line;
        lineStart = offset + i + 1;
      }
    }
    // A difference is either a differing byte or one file ending first. For example, a 10-byte
    // file against a 12-byte file with the same first 10 bytes gives common=10 and i=10, so it is
    // reported from byte 10, counted from 0.
    if (i < common || gotA != gotB) {
      offset += i;
      err << "MISMATCH " << baseline.filename().string() << ": the library's file (" << fs::file_size(ours)
          << " bytes) and the baseline's (" << fs::file_size(baseline) << " bytes) differ from byte " << offset
          << ", line " << line << " (column " << offset - lineStart + 1
          << ")\n  library:  " << Shown(LineAt(ours, lineStart))
          << "\n  baseline: " << Shown(LineAt(baseline, lineStart)) << "\n";
      return false;
    }
    // Both reads came back empty at the same point, so every byte matched.
    if (gotA == 0) return true;
    offset += gotA;
  }
}

}  // namespace night_audit
