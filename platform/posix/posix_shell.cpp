// The shell and desktop parts of the POSIX environment: the process list from
// /proc, the freedesktop.org trash, xdg-open as the program for documents, and
// the Windows facilities that have no counterpart here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_getenv.h"
#include "platform/posix/posix_path.h"

namespace rt::platform::posix {
namespace {

// The throw for the window calls that have no meaning here.
[[noreturn]] void NoWindows() { throw Unsupported("There are no windows on this platform"); }

// A process id from a /proc entry name; 0 for anything else.
std::uint32_t PidOf(const char* name) {
  // Only names that start with 1 to 9 can be process ids, which skips ".", "..", "self" and the
  // like. strtoul must consume the whole name, so "12a" gives 0, and so does a value beyond 32
  // bits.
  if (*name < '1' || *name > '9') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(name, &end, 10);
  if (*end != '\0' || value > 0xFFFFFFFFul) return 0;
  return static_cast<std::uint32_t>(value);
}

// The process ids in /proc's own order.
std::vector<std::uint32_t> ProcessIds() {
  std::vector<std::uint32_t> ids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return ids;
  // readdir returns null at the end. A listed process may end before it is read.
  while (const struct dirent* entry = ::readdir(proc)) {
    if (const std::uint32_t pid = PidOf(entry->d_name)) ids.push_back(pid);
  }
  ::closedir(proc);
  return ids;
}

// Empty when the file cannot be opened, for example after the process has ended.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A process's entry; nothing when it ended meanwhile.
std::optional<ProcessInfo> ReadProcess(std::uint32_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  // The name in stat's parentheses may hold blanks and parentheses itself:
  // the fields go on after the last ')'.
  const std::string stat = FirstLine(base + "/stat");
  // For a stat line "7 (a) b) S 1 …" the last ')' is the one before " S", so state reads "S" and
  // parent reads "1". An empty line has no ')' and gives nothing.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  ProcessInfo info;
  info.processId = pid;
  {
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    unsigned long parent = 0;
    // The state is read only to step past it. If reading fails, parent stays 0.
    fields >> state >> parent;
    info.parentProcessId = static_cast<std::uint32_t>(parent);
  }
  std::ifstream status(base + "/status");
  // When status cannot be read or has no Threads line, threadCount keeps its default.
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) {
      info.threadCount = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 8, nullptr, 10));
      break;
    }
  }
  // The executable's name; another user's process hides it, and kernel
  // threads have none: then the command name stands in.
  std::string target(4096, '\0');
  // readlink writes no terminating NUL and returns the byte count, so n bytes are kept.
  const ssize_t n = ::readlink((base + "/exe").c_str(), target.data(), target.size());
  if (n > 0) {
    target.resize(static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    // The kernel adds " (deleted)" to the link when the executable was removed or replaced, and
    // that suffix is cut. Only the part after the last '/' is kept; with no '/', npos + 1 wraps to
    // 0 and the whole text is kept.
    if (target.size() > deleted.size() && target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    info.exeFileName = FromUtf8(target.substr(target.rfind('/') + 1));
  } else {
    info.exeFileName = FromUtf8(FirstLine(base + "/comm"));
  }
  return info;
}

// Only $HOME is read; when it is unset the result is empty.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::string(home) : std::string();
}

// $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
std::string TrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const std::string home = HomeFolder();
  if (home.empty()) throw IoError("Cannot find the trash: the home folder is unknown");
  return home + "/.local/share/Trash";
}

void MakeFolder(const std::string& path) {
  // Mode 0700 keeps the trash private to the user. An existing folder is accepted as it is.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno("Cannot create folder", FromUtf8(path), errno);
}

// The path as a trash information file writes it: every byte outside the
// unreserved characters and '/' percent-encoded.
std::string PercentEncoded(const std::string& path) {
  // Each byte is encoded on its own, so the UTF-8 bytes of a character each become %XX. For
  // example, "/a b" gives "/a%20b".
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[b >> 4];
      encoded += kHex[b & 15];
    }
  }
  return encoded;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[32];
  // Local time in the form YYYY-MM-DDThh:mm:ss, without a zone offset.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return text;
}

// The n-th name tried for an entry: the name itself, then "stem.n.ext".
std::string TrashName(const std::string& name, int n) {
  // For n = 3, "report.txt" gives "report.3.txt", "a.tar.gz" gives "a.tar.3.gz", and "archive" or
  // ".bashrc" (dot at 0) get ".3" appended.
  if (n == 1) return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(n);
  return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

// Moves without replacing, like MovePath, but returns false and sets error instead of throwing.
// The caller can then try another name when the error is EEXIST.
bool MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno;
  if (error != EINVAL && error != ENOSYS) return false;
  struct stat st {};  // a file system without the flag
  if (::lstat(to.c_str(), &st) == 0) {
    error = EEXIST;
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

}  // namespace

void PosixEnv::StoreEnvironmentVariable(const String&, const String&, bool) {
  throw Unsupported("There is no persistent user or machine environment on this platform");
}

void PosixEnv::SetProcessEnvironmentVariable(const String& name, const String& value) {
  const std::string key = Native(name);
  // setenv refuses an empty name or one holding '=', so such names are reported here first. Native
  // throws on a NUL, and an existing value is replaced.
  if (key.empty() || key.find('=') != std::string::npos) throw IoError("\"" + key + "\" cannot name a variable");
  if (::setenv(key.c_str(), Native(value).c_str(), 1) != 0) ThrowErrno("Cannot set the variable", name, errno);
}

// A process that ends between listing and reading is left out.
std::vector<ProcessInfo> PosixEnv::Processes() {
  std::vector<ProcessInfo> list;
  for (const std::uint32_t pid : ProcessIds()) {
    if (std::optional<ProcessInfo> info = ReadProcess(pid)) list.push_back(std::move(*info));
  }
  return list;
}

std::vector<WindowHandle> PosixEnv::TopLevelWindows() {
  const std::vector<std::uint32_t> ids = ProcessIds();
  return std::vector<WindowHandle>(ids.begin(), ids.end());
}

std::uint32_t PosixEnv::WindowProcessId(WindowHandle window) {
  // A window here is a process id. Zero and values beyond 32 bits cannot be one, and an id counts
  // only while its /proc entry exists.
  if (window == 0 || window > 0xFFFFFFFFu) return 0;
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(window)).c_str(), &st) != 0) return 0;
  return static_cast<std::uint32_t>(window);
}

void PosixEnv::ForceForeground(WindowHandle) { NoWindows(); }

std::unique_ptr<ImageList> PosixEnv::CreateImageList(int, int) { NoWindows(); }

bool PosixEnv::AddBitmapResource(ImageList&, const String&) {
  throw Unsupported("Programs carry no bitmap resources on this platform");
}

// Trailing slashes are dropped so the last component names the entry. A missing path reports
// ENOENT. A relative path is made absolute because the information file's Path needs one. "/"
// leaves an empty name and is refused with EINVAL, like "." and "..".
void PosixEnv::MoveToRecycleBin(const String& path) {
  std::string native = Native(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st {};
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) ThrowErrno("Cannot move to the trash", path, ENOENT);
  if (native.front() != '/') native = ToUtf8(CurrentDirectory()) + "/" + native;
  const std::string name = native.substr(native.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") ThrowErrno("Cannot move to the trash", path, EINVAL);

  const std::string trash = TrashFolder();
  const std::size_t parent = trash.rfind('/');
  // Creates the trash's parents, such as ~/.local/share. Errors are ignored here because
  // MakeFolder below reports any folder it cannot make.
  if (parent > 0) {
    std::error_code ignored;
    std::filesystem::create_directories(trash.substr(0, parent), ignored);
  }
  MakeFolder(trash);
  MakeFolder(trash + "/files");
  MakeFolder(trash + "/info");
  // The same text serves every name tried, since Path records the original location, not the trash
  // name.
  const std::string info = "[Trash Info]\nPath=" + PercentEncoded(native) + "\nDeletionDate=" + DeletionDate() + "\n";
  // Tries up to 9999 names, one after another.
  for (int n = 1; n < 10000; ++n) {
    const std::string entry = TrashName(name, n);
    // The information file claims the name; the entry follows it.
    const std::string infoFile = trash + "/info/" + entry + ".trashinfo";
    // O_EXCL makes the claim atomic: an existing information file means the name is taken, and the
    // next n is tried.
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      ThrowErrno("Cannot write", FromUtf8(infoFile), errno);
    }
    const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    const int writeError = errno;
    // A short write or a failed close removes the claimed file. The write's errno is saved first
    // because close may change errno.
    if (::close(fd) != 0 || !written) {
      ::unlink(infoFile.c_str());
      ThrowErrno("Cannot write", FromUtf8(infoFile), written ? errno : writeError);
    }
    int error = 0;
    // On success the information file stays and describes the entry. If the entry name is already
    // taken in files/ (EEXIST or ENOTEMPTY), the claim is dropped and the next name is tried.
    if (MoveWithoutReplacing(native, trash + "/files/" + entry, error)) return;
    ::unlink(infoFile.c_str());
    // EXDEV: the trash of another file system is not ours to fill.
    if (error != EEXIST && error != ENOTEMPTY) ThrowErrno("Cannot move to the trash", path, error);
  }
  // Every name was taken, which is reported as EEXIST.
  ThrowErrno("Cannot move to the trash", path, EEXIST);
}

std::optional<String> PosixEnv::BrowseForFolder(const String&, const String&) {
  throw Unsupported("There is no folder dialog on this platform");
}

void PosixEnv::PrintDocument(const String&, const String&) {
  throw Unsupported("There is no shell to print documents on this platform");
}

std::optional<String> PosixEnv::AssociatedProgram(const String& /*document*/) {
  // The document is not looked at. PATH is searched in order, empty entries are skipped, and the
  // first executable xdg-open is returned; an unset PATH gives nothing.
  std::stringstream path(Getenv("PATH"));
  for (std::string folder; std::getline(path, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return FromUtf8(candidate);
  }
  return std::nullopt;
}

}  // namespace rt::platform::posix
