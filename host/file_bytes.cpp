#include "host/file_bytes.h"

#include <fstream>
#include <sstream>

namespace rt::host {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file, std::uintmax_t from) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(from));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace rt::host
