// The process, identity, file-management and program-start parts of the
// POSIX environment.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_path.h"

extern char** environ;

namespace rt::platform::posix {
namespace {

// Unset and set-but-empty variables both come back as an empty string, so every caller treats the
// two alike.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Takes HOME first, then the password entry of the real user id. It returns an empty string when
// neither gives a folder, and the callers below read that as "no home".
std::string HomeFolder() {
  std::string home = Getenv("HOME");
  if (!home.empty()) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A fixed 16384-byte buffer holds the entry's strings; any failure of the lookup ends in the
  // empty result.
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the
// documented default under the home folder.
std::string XdgBase(const char* variable, const std::string& home, const char* defaultUnderHome) {
  const std::string value = Getenv(variable);
  // A relative value is ignored: with XDG_CONFIG_HOME="cfg" and home "/home/a", the result is
  // "/home/a/.config".
  if (!value.empty() && value.front() == '/') return value;
  return home.empty() ? std::string() : home + "/" + defaultUnderHome;
}

// A user folder from xdg-user-dirs' user-dirs.dirs (KEY="$HOME/Name"), else
// its documented default.
std::string XdgUserDir(const char* key, const std::string& home, const char* defaultName) {
  // Without a home there is no default to fall back on, so the result is empty.
  if (home.empty()) return {};
  // A missing or unreadable file leaves the loop with nothing to read, and the default is
  // returned.
  std::ifstream in(XdgBase("XDG_CONFIG_HOME", home, ".config") + "/user-dirs.dirs");
  const std::string prefix = std::string(key) + "=\"";
  for (std::string line; std::getline(in, line);) {
    // This is a starts-with test: rfind from position 0 can only match at the very start.
    if (line.rfind(prefix, 0) != 0) continue;
    const std::size_t end = line.find('"', prefix.size());
    if (end == std::string::npos) break;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    // For example, XDG_DESKTOP_DIR="$HOME/Desk" with home "/home/a" becomes "/home/a/Desk"; the 5
    // skips "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
    // The first line with the key decides. An unterminated or non-absolute value falls to the
    // default instead of searching further.
    break;
  }
  return home + "/" + defaultName;
}

// Examples: "a.txt" gives ".", "/a" gives "/", and "/x/y/z" gives "/x/y".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Children that were let go without a wait; reaped whenever we pass by, so
// none stays a zombie for long and no thread of ours outlives the library.
std::mutex g_orphansMutex;
// Pids handed over by destroyed PosixChild objects that had not been reaped; guarded by
// g_orphansMutex.
std::vector<pid_t> g_orphans;

void ReapOrphans() {
  std::lock_guard<std::mutex> lock(g_orphansMutex);
  std::erase_if(g_orphans, [](pid_t pid) {
    int status = 0;
    // A result of 0 means still running, so the pid is kept. The child's pid (reaped) or -1 (for
    // example ECHILD) drops it.
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

// Examples: exit(3) gives 3, death by SIGKILL (9) gives 137, and any other status gives 255.
std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));  // as shells report it
  return 255u;
}

// Owns one child pid. reaped_ makes sure waitpid succeeds on it at most once through this object,
// and the destructor hands an unreaped pid to g_orphans instead of blocking.
class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) : pid_(pid) {}
  ~PosixChild() override {
    if (reaped_) return;
    std::lock_guard<std::mutex> lock(g_orphansMutex);
    g_orphans.push_back(pid_);
  }

  // Polls with WNOHANG. A negative timeout waits without limit, and zero makes a single check.
  // After reaping, repeated calls return the stored code.
  std::optional<std::uint32_t> Wait(int timeoutMs, bool /*processMessages: none here*/) override {
    if (reaped_) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (true) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        exitCode_ = ExitCodeOf(status);
        return exitCode_;
      }
      // EINTR only repeats the loop; any other wait error is thrown.
      if (done < 0 && errno != EINTR) throw IoError(std::string("Cannot wait for a program: ") + std::strerror(errno));
      const auto now = std::chrono::steady_clock::now();
      if (timeoutMs >= 0 && now >= deadline) return std::nullopt;
      auto pause = std::chrono::milliseconds(10);
      // Near the deadline the pause is the time left plus 1 ms, so the last check falls just after
      // the deadline; with 3 ms left it sleeps 4 ms.
      if (timeoutMs >= 0)
        pause = std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                    std::chrono::milliseconds(1));
      std::this_thread::sleep_for(pause);
    }
  }

  // Kills with SIGKILL and then blocks until the child is reaped, retrying on EINTR; the stored
  // code then normally reads 137.
  void Terminate() override {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
    exitCode_ = ExitCodeOf(status);
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
  std::uint32_t exitCode_ = 0;
};

// Starts program with its arguments as they are. A name without '/' is looked
// up in PATH, as the shell would, but no shell ever sees the text.
pid_t Spawn(const String& program, const std::vector<String>& arguments, const posix_spawn_file_actions_t* actions) {
  // Each start also reaps finished orphans, so they do not pile up as zombies.
  ReapOrphans();
  if (program.empty()) throw IoError("Cannot start a program with no name");
  const std::string path = Native(program);
  // argv[0] is the program text exactly as given, followed by the arguments without any quoting.
  std::vector<std::string> texts{path};
  for (const String& argument : arguments) texts.push_back(Native(argument));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp does the PATH search; default spawn attributes; the child gets this process's
  // environ.
  const int rc = path.find('/') == std::string::npos
                     ? ::posix_spawnp(&pid, path.c_str(), actions, nullptr, argv.data(), environ)
                     : ::posix_spawn(&pid, path.c_str(), actions, nullptr, argv.data(), environ);
  // posix_spawn returns its error number directly and does not set errno, so rc is passed on.
  if (rc != 0) ThrowErrno("Cannot start", program, rc);
  return pid;
}

}  // namespace

// A null handle means the main program. Otherwise the dynamic loader's link map names the file,
// and symlinks are resolved when possible; if canonical fails, the raw name is returned.
String PosixEnv::ModulePath(const void* moduleHandle) {
  if (moduleHandle == nullptr) return MainModulePath();
  struct link_map* map = nullptr;
  if (::dlinfo(const_cast<void*>(moduleHandle), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    const char* reason = ::dlerror();
    throw IoError(std::string("Cannot read a module's path: ") + (reason != nullptr ? reason : "unknown module"));
  }
  // The program itself has no name in its link map entry.
  if (map->l_name == nullptr || map->l_name[0] == '\0') return MainModulePath();
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::canonical(map->l_name, ec);
  return FromUtf8(ec ? std::string(map->l_name) : path.string());
}

String PosixEnv::ComputerName() {
  struct utsname names {};
  // A failed uname gives an empty name rather than an error.
  if (::uname(&names) != 0) return {};
  return FromUtf8(names.nodename);
}

// Uses the effective user id, whereas HomeFolder uses the real one; USER is the fallback when no
// entry is found.
String PosixEnv::UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return FromUtf8(found->pw_name);
  }
  return FromUtf8(Getenv("USER"));
}

std::uint32_t PosixEnv::ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

// A nonzero TracerPid in the /proc status means some process is tracing this one. Without /proc,
// or without the field, the answer is false.
bool PosixEnv::DebuggerAttached() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // 10 is the length of "TracerPid:", and strtol skips the tab after it.
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

String PosixEnv::TempDirectory() {
  std::string folder = Getenv("TMPDIR");
  // An unset or relative TMPDIR falls back to /tmp.
  if (folder.empty() || folder.front() != '/') folder = "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FromUtf8(folder);
}

// Only the low byte picks the folder, so 0x8005 means documents. Unknown ids, and folders that
// would need a missing home, give nullopt.
std::optional<String> PosixEnv::SpecialFolder(int csidl) {
  const std::string home = HomeFolder();
  std::string path;
  switch (csidl & 0xFF) {  // the high byte holds flags such as "create"
    case 0x00:             // desktop
    case 0x10:             // desktop folder
      path = XdgUserDir("XDG_DESKTOP_DIR", home, "Desktop");
      break;
    case 0x05: path = XdgUserDir("XDG_DOCUMENTS_DIR", home, "Documents"); break;  // my documents
    case 0x0D: path = XdgUserDir("XDG_MUSIC_DIR", home, "Music"); break;
    case 0x0E: path = XdgUserDir("XDG_VIDEOS_DIR", home, "Videos"); break;
    case 0x27: path = XdgUserDir("XDG_PICTURES_DIR", home, "Pictures"); break;
    case 0x15: path = XdgUserDir("XDG_TEMPLATES_DIR", home, "Templates"); break;
    case 0x1A: path = XdgBase("XDG_CONFIG_HOME", home, ".config"); break;     // roaming application data
    case 0x1C: path = XdgBase("XDG_DATA_HOME", home, ".local/share"); break;  // local application data
    case 0x20: path = XdgBase("XDG_CACHE_HOME", home, ".cache"); break;       // internet cache
    case 0x14: {                                                              // fonts
      const std::string data = XdgBase("XDG_DATA_HOME", home, ".local/share");
      if (!data.empty()) path = data + "/fonts";
      break;
    }
    case 0x28: path = home; break;        // the user's profile
    case 0x23: path = "/var/lib"; break;  // application data of all users: FHS state folder
    case 0x26: path = "/opt"; break;      // program files: FHS add-on packages
    default: return std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  return FromUtf8(path);
}

std::optional<FileStatus> PosixEnv::StatPath(const String& path) {
  // An embedded NUL would cut the C path short and stat a different name, so such input is
  // rejected.
  if (path.empty() || path.find(u'\0') != String::npos) return std::nullopt;
  struct stat st {};
  // stat follows symlinks, so a link reports its target's type and size.
  if (::stat(ToUtf8(path).c_str(), &st) != 0) return std::nullopt;
  FileStatus status;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.modified = ToLocalTime(st.st_mtim);
  return status;
}

// Names take the form dir/prefix + 4 hex digits + extension, for example "/tmp/.rtcopy-1A2F.tmp".
// The file is created empty with mode 0600 and closed. Errors other than EEXIST are thrown at
// once, and 1000 collisions end in EEXIST.
String PosixEnv::CreateUniqueFile(const String& folder, const String& prefix, const String& extension) {
  const std::string base = Native(folder.empty() ? CurrentDirectory() : folder);
  // A trailing slash is trimmed so the name has no doubled slash; the root "/" is kept.
  const std::string dir = base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base;
  const std::string head = Native(prefix);
  const std::string tail = Native(extension);
  std::random_device device;
  std::mt19937 random(device());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char part[16];
    std::snprintf(part, sizeof part, "%04X", static_cast<unsigned>(random() & 0xFFFFu));
    const std::string name = dir + "/" + head + part + tail;
    // O_EXCL: the name is ours only when this call made the file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return FromUtf8(name);
    }
    if (errno != EEXIST) ThrowErrno("Cannot create a file in", FromUtf8(dir), errno);
  }
  ThrowErrno("Cannot create a file in", FromUtf8(dir), EEXIST);
}

// Copies into a temporary file in the target's folder, so that rename or link stays on one file
// system. The data is synced, and only a complete copy takes the target name; the temporary name
// is removed in every outcome.
void PosixEnv::CopyFileSafely(const String& source, const String& target, bool overwrite) {
  const std::string from = Native(source);
  const std::string to = Native(target);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno("Cannot copy", source, errno);
  struct stat st {};
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    // If fstat failed, st is still zeroed, so errno is what gets reported.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(in);
    ThrowErrno("Cannot copy", source, error);
  }
  struct stat existing {};
  // lstat makes even a dangling symlink at the target count as existing.
  if (!overwrite && ::lstat(to.c_str(), &existing) == 0) {
    ::close(in);
    ThrowErrno("Cannot copy onto", target, EEXIST);
  }
  String temp;
  try {
    temp = CreateUniqueFile(FromUtf8(FolderOf(to)), u".rtcopy-", u".tmp");
  } catch (...) {
    ::close(in);
    throw;
  }
  const std::string tempName = ToUtf8(temp);
  int error = 0;
  const int out = ::open(tempName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) error = errno;
  char buffer[65536];
  while (error == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // EINTR repeats the read; any other error ends the copy loop.
      if (errno != EINTR) error = errno;
      continue;
    }
    // The inner loop handles short writes by writing the remainder again.
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno != EINTR) error = errno;
      } else {
        done += w;
      }
    }
  }
  ::close(in);
  if (out >= 0) {
    // Permission bits, including setuid, setgid and sticky, are copied from the source.
    if (error == 0 && ::fchmod(out, st.st_mode & 07777) != 0) error = errno;
    // The data reaches the disk before the name points at it.
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
  }
  // Only a whole copy takes the target's name; without overwrite link()
  // refuses a target that appeared meanwhile.
  if (error == 0) {
    // rename replaces an existing target in one step, while link fails with EEXIST instead.
    if (overwrite) {
      if (::rename(tempName.c_str(), to.c_str()) != 0) error = errno;
    } else if (::link(tempName.c_str(), to.c_str()) != 0) {
      error = errno;
    }
  }
  ::unlink(tempName.c_str());
  if (error != 0) ThrowErrno("Cannot copy \"" + from + "\" to", target, error);
}

// Never replaces an existing target. When renameat2 or its flag is unsupported, an lstat check is
// followed by a plain rename.
void PosixEnv::MovePath(const String& from, const String& to) {
  const std::string source = Native(from);
  const std::string target = Native(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {  // a file system without the flag
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      error = EEXIST;
    } else if (::rename(source.c_str(), target.c_str()) == 0) {
      return;
    } else {
      error = errno;
    }
  }
  ThrowErrno("Cannot move \"" + source + "\" to", to, error);
}

void PosixEnv::RemoveTree(const String& path) {
  const std::string native = Native(path);
  struct stat st {};
  // Any lstat failure is reported as ENOENT. lstat, together with remove_all, removes a symlink
  // itself and not what it points to.
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) ThrowErrno("Cannot delete", path, ENOENT);
  std::error_code ec;
  std::filesystem::remove_all(native, ec);
  if (ec) throw IoError("Cannot delete \"" + native + "\": " + ec.message());
}

// A missing file counts as not locked; any other open failure, such as EACCES, counts as locked.
bool PosixEnv::FileLockedByOthers(const String& path) {
  const int fd = ::open(Native(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // With l_start and l_len both 0, the probe covers the whole file and reports a conflicting
  // record or open-file-description lock.
  bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  if (!locked) {
    // flock locks are invisible to fcntl, so a second probe takes and at once drops a non-blocking
    // flock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      locked = errno == EWOULDBLOCK;
    } else {
      ::flock(fd, LOCK_UN);
    }
  }
  ::close(fd);
  return locked;
}

std::unique_ptr<ChildProcess> PosixEnv::StartProcess(const String& program, const std::vector<String>& arguments,
                                                     const ProcessStart& /*how: no windows or consoles here*/) {
  return std::make_unique<PosixChild>(Spawn(program, arguments, nullptr));
}

// stdin reads /dev/null, and stdout and stderr share one pipe, so output holds both interleaved.
// The return value is the code from ExitCodeOf.
std::uint32_t PosixEnv::RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                           String& output) {
  int fds[2];
  // O_CLOEXEC keeps the pipe out of other children; dup2 in the child clears the flag on
  // descriptors 1 and 2.
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("Cannot start", program, errno);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = 0;
  try {
    pid = Spawn(program, arguments, &actions);
  } catch (...) {
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    ::close(fds[1]);
    // Every file action and pipe end is released before the spawn error moves on.
    throw;
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string bytes;
  char buffer[4096];
  while (true) {
    // The pipe is drained before waitpid, so a child writing more than the pipe holds cannot block
    // forever. Closing the write end above lets read see end of file.
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // A read error other than EINTR stops reading and keeps what has arrived.
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  output = FromUtf8(bytes);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) ThrowErrno("Cannot wait for", program, errno);
  }
  return ExitCodeOf(status);
}

// The document is not examined. The result is the first executable xdg-open found along PATH,
// skipping empty entries.
std::optional<String> PosixEnv::AssociatedProgram(const String& /*document*/) {
  std::stringstream path(Getenv("PATH"));
  for (std::string folder; std::getline(path, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return FromUtf8(candidate);
  }
  return std::nullopt;
}

}  // namespace rt::platform::posix
