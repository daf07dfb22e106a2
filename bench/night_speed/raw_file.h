#pragma once
// An export file the minimal side writes: a file descriptor and one write(2)
// a record, as the library hands each record to the system in one write.

#include <cstddef>
#include <filesystem>

namespace night_speed {

class RawFile {
 public:
  // Creates or empties the file. Throws std::runtime_error.
  explicit RawFile(const std::filesystem::path& path);
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // One write(2), unless the system takes only part of it.
  void Write(const char* data, std::size_t size);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace night_speed
