/*
 * Implements the POSIX environment: clock, sleep, the program's and library's paths, environment
 * variables, files and folders, the ANSI codec, locale formats and messages. All of it is reached
 * through the single static PosixEnv that SystemEnv returns. Text arrives as String and is turned
 * into native bytes by Native before each system call. Failures become IoError, mostly through
 * ThrowErrno. Files opened for writing, and those read as regular files, go through OpenRegular.
 * It refuses links, pipes and devices before anything is truncated or read, and PosixWritableFile
 * then owns the descriptor until Close or destruction.
 */
#include "platform/posix/posix_env.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/posix/posix_code_page.h"
#include "platform/posix/posix_number_locale.h"
#include "platform/posix/posix_path.h"
#include "platform/posix/posix_time_locale.h"
#include "platform/system_error.h"
#include "platform/wildcard.h"

namespace rt::platform {

Env& SystemEnv() {
  // Built on first use, once even with several threads, and kept until the process exits.
  static posix::PosixEnv env;
  return env;
}

// The code is taken as an errno value.
std::string SystemErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

namespace posix {
namespace {

class PosixWritableFile final : public WritableFile {
 public:
  // Owns fd from here on; -1 marks it closed.
  PosixWritableFile(int fd, String path) : fd_(fd), path_(std::move(path)) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void Append(std::string_view bytes) override {
    RequireOpen();
    // write may take fewer bytes than asked, so the loop sends the rest. Append returns only once
    // every byte is written, and otherwise throws.
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("Cannot write to", path_, errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::uint64_t Size() const override {
    RequireOpen();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ThrowErrno("Cannot read the size of", path_, errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

  void Truncate(std::uint64_t size) override {
    RequireOpen();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowErrno("Cannot cut back", path_, errno);
    // After a cut the offset could lie past the new end, and the next write would leave a hole, so
    // seeking to the new size continues right at the end.
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) ThrowErrno("Cannot seek in", path_, errno);
  }

  void Close() override {
    RequireOpen();
    // fd_ is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close reports an error.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno("Cannot close", path_, errno);
  }

 private:
  void RequireOpen() const {
    if (fd_ < 0) throw IoError("File not open: \"" + Native(path_) + "\"");
  }

  int fd_;
  String path_;
};

bool StatNative(const String& path, struct stat& st) {
  // A NUL would cut the native name short and stat another path, so such a name counts as not
  // existing.
  if (path.find(u'\0') != String::npos) return false;
  return ::stat(Native(path).c_str(), &st) == 0;
}

// Export and log files are opened by name in folders others can write to: a
// link planted at the name must not redirect the write or the read, and a
// pipe or device must not hold the night up or swallow a file.
[[noreturn]] void ThrowNotRegular(const String& path, const struct stat& st) {
  throw IoError("Cannot open \"" + ToUtf8(path) + "\": " +
                (S_ISLNK(st.st_mode) ? "it is a symbolic link, which is not followed" : "it is not a regular file"));
}

// The reason an open with O_NOFOLLOW | O_NONBLOCK failed.
[[noreturn]] void ThrowOpenFailure(const String& path, const std::string& native, int error) {
  struct stat st {};
  // A link under O_NOFOLLOW gives ELOOP, and a FIFO with no reader, opened for writing under
  // O_NONBLOCK, gives ENXIO. lstat confirms the name is not a regular file before giving the
  // clearer message.
  if ((error == ELOOP || error == ENXIO || error == EWOULDBLOCK) && ::lstat(native.c_str(), &st) == 0 &&
      !S_ISREG(st.st_mode)) {
    ThrowNotRegular(path, st);
  }
  ThrowErrno("Cannot open", path, error);
}

// Opens a regular file, never through a link at its name and never waiting
// on a pipe; anything but a regular file is closed again and refused.
int OpenRegular(const String& path, int flags) {
  const std::string native = Native(path);
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_CLOEXEC keeps the descriptor out of
  // spawned children. The umask filters 0666 when the file is created.
  const int fd = ::open(native.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) ThrowOpenFailure(path, native, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowErrno("Cannot open", path, error);
  }
  // fstat checks the file actually opened, not a name that could change in between.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowNotRegular(path, st);
  }
  // Blocking again, as a regular file's reads and writes are anyway.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadAllAndClose(int fd, const String& path) {
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ThrowErrno("Cannot read", path, error);
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

}  // namespace

LocalTime PosixEnv::Now() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ToLocalTime(ts);
}

void PosixEnv::SleepMilliseconds(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

String PosixEnv::CurrentDirectory() {
  std::string buffer(256, '\0');
  // getcwd fails with ERANGE when the buffer is too short; the buffer doubles until the path fits.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw IoError(std::string("Cannot read the current folder: ") + std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  // Trims the buffer at the terminating NUL that getcwd wrote.
  buffer.resize(std::strlen(buffer.c_str()));
  return FromUtf8(buffer);
}

String PosixEnv::MainModulePath() {
  std::string buffer(256, '\0');
  while (true) {
    // readlink writes no terminator and silently cuts a long target. A result that fills the whole
    // buffer may therefore be cut, so the buffer doubles until n comes out smaller.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) throw IoError(std::string("Cannot read the program's path: ") + std::strerror(errno));
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return FromUtf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

String PosixEnv::LibraryModulePath() {
  Dl_info info{};
  // Passing the address of a function in this library makes dladdr name the object that contains
  // it.
  if (::dladdr(reinterpret_cast<void*>(&SystemEnv), &info) == 0 || info.dli_fname == nullptr) {
    throw IoError("Cannot find the library's own path");
  }
  // The main program's objects report argv[0]'s form; make it absolute.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
  // When canonical fails, the name from dladdr is used as it is.
  return FromUtf8(ec ? std::string(info.dli_fname) : path.string());
}

std::optional<String> PosixEnv::EnvironmentVariable(const String& name) {
  // An unset variable gives nothing, while a set but empty one gives an empty String.
  const char* value = std::getenv(Native(name).c_str());
  if (value == nullptr) return std::nullopt;
  return FromUtf8(value);
}

bool PosixEnv::DirectoryExists(const String& path) {
  struct stat st {};
  return !path.empty() && StatNative(path, st) && S_ISDIR(st.st_mode);
}

bool PosixEnv::FileExists(const String& path) {
  struct stat st {};
  // Anything that exists and is not a folder counts, devices and pipes included; stat follows
  // links.
  return !path.empty() && StatNative(path, st) && !S_ISDIR(st.st_mode);
}

void PosixEnv::CreateDirectories(const String& path) {
  std::string native = Native(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Trailing slashes were dropped except for a lone "/", so "a/b/" creates "a/b". Only an empty
  // path is refused.
  if (native.empty()) throw IoError("Cannot create a folder with no name");
  std::error_code ec;
  std::filesystem::create_directories(native, ec);
  if (ec) throw IoError("Cannot create folder \"" + native + "\": " + ec.message());
  // Checked afterwards as well: a name that exists but is not a folder ends here with ENOTDIR's
  // text.
  if (!std::filesystem::is_directory(native, ec)) {
    throw IoError("Cannot create folder \"" + native + "\": " + std::strerror(ENOTDIR));
  }
}

std::unique_ptr<WritableFile> PosixEnv::OpenWritableFile(const String& path, OpenMode mode) {
  // O_TRUNC only once the name is known to be a regular file: a device or
  // pipe is refused untouched.
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT | (mode == OpenMode::kAppend ? O_APPEND : 0));
  // kReplace truncates only after OpenRegular has accepted a regular file. kAppend adds O_APPEND,
  // so every write lands at the end.
  if (mode == OpenMode::kReplace && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowErrno("Cannot open", path, error);
  }
  return std::make_unique<PosixWritableFile>(fd, path);
}

std::string PosixEnv::ReadWholeFile(const String& path) {
  // Unlike ReadRegularFile, this open follows links and takes any kind of file.
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("Cannot open", path, errno);
  return ReadAllAndClose(fd, path);
}

std::string PosixEnv::ReadRegularFile(const String& path) { return ReadAllAndClose(OpenRegular(path, O_RDONLY), path); }

void PosixEnv::RemoveFile(const String& path) {
  if (::unlink(Native(path).c_str()) != 0) ThrowErrno("Cannot delete", path, errno);
}

std::vector<DirEntry> PosixEnv::FindFiles(const String& folder, const String& pattern) {
  std::vector<DirEntry> entries;
  // A NUL in either text matches nothing. A folder that cannot be opened also gives an empty list,
  // not an error.
  if (folder.find(u'\0') != String::npos || pattern.find(u'\0') != String::npos) return entries;
  // An empty folder means the current one.
  const std::string nativeFolder = folder.empty() ? std::string(".") : Native(folder);
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (dir == nullptr) return entries;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    String text = FromUtf8(name);
    if (!MatchesWildcard(text, pattern)) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    // Some file systems report DT_UNKNOWN, and a link's d_type describes the link itself. stat
    // follows it to learn whether it leads to a folder.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st {};
      isDirectory = ::stat((nativeFolder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({std::move(text), isDirectory});
  }
  ::closedir(dir);
  // Directory order is arbitrary here; name order is what an NTFS search gives.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

const AnsiCodec& PosixEnv::Ansi() {
  // The variable is read, and any warning printed, only once per PosixEnv; later calls return the
  // cached codec.
  std::call_once(codecOnce_, [this] {
    const char* value = std::getenv(kCodePageVariable);
    std::string warning;
    codec_.emplace(AnsiCodecForSetting(value ? std::optional<std::string>(value) : std::nullopt, &warning));
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  });
  return *codec_;
}

// Each call builds a fresh PosixTimeLocale from the empty locale name.
String PosixEnv::FullMonthName(int month) { return PosixTimeLocale("").FullMonthName(month); }

String PosixEnv::FormatLongTime(const LocalTime& time) { return PosixTimeLocale("").FormatLongTime(time); }

LocaleDateTimeFormats PosixEnv::DateTimeFormats() { return PosixTimeLocale("").DateTimeFormats(); }

LocaleNumberFormats PosixEnv::NumberFormats() { return NumberFormatsOf(""); }

void PosixEnv::ShowMessage(const String& text) {
  // Flushed at once, so the line appears in order with other output even if the process ends soon
  // after.
  std::fprintf(stderr, "[message] %s\n", ToUtf8(text).c_str());
  std::fflush(stderr);
}

// Here a message box is a line on standard error already.
void PosixEnv::ShowNotice(const String& text) { ShowMessage(text); }

}  // namespace posix
}  // namespace rt::platform
