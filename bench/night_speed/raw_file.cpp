/*
 * Wraps a POSIX file descriptor. The constructor creates or empties the file with mode 0644, Write
 * loops until every byte is taken, and Close reports the close result, after which the destructor
 * does nothing.
 */
#include "bench/night_speed/raw_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace night_speed {

RawFile::RawFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
  if (fd_ < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
}

RawFile::~RawFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RawFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // A partial write advances and repeats, and EINTR retries the same call.
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void RawFile::Close() {
  // fd_ is cleared before close, so the destructor never closes it a second time, even when close
  // fails and throws.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw std::runtime_error(std::string("close: ") + std::strerror(errno));
}

}  // namespace night_speed
