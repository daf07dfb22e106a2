#include "host/file_bytes.h"

#include <fstream>
#include <system_error>

namespace rt::host {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file, std::uintmax_t from) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(from));
  // Straight into one buffer of the file's size: a large night's export file
  // read back is held once, not grown in a stream and then copied.
  std::string bytes;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (!error && size > from) bytes.reserve(static_cast<std::size_t>(size - from));
  // As far as it reaches (a log may grow meanwhile); a read error ends it
  // with what was read.
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk), in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace rt::host
