#pragma once
// A file's bytes as the night audit reads back what the library wrote.

#include <cstdint>
#include <filesystem>
#include <string>

namespace rt::host {

// The bytes of `file` from offset `from` to its end; nothing when it cannot
// be opened.
std::string ReadBytes(const std::filesystem::path& file, std::uintmax_t from = 0);

}  // namespace rt::host
