// The file operations of the POSIX environment beyond reading and writing:
// status, unique files, safe copies, moves, removal of trees and locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_path.h"

namespace rt::platform::posix {
namespace {

// The folder part of a path, used to put the temporary copy next to its target: "a/b" gives "a",
// "/b" gives "/", and a bare "b" gives "." so the temporary lands in the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// stat follows a symbolic link, so the status is the link target's. Any stat failure reads as no
// status, whether the file is missing or access is denied. An empty name, or one holding a NUL, is
// refused here rather than thrown on as Native would.
std::optional<FileStatus> PosixEnv::StatPath(const String& path) {
  if (path.empty() || path.find(u'\0') != String::npos) return std::nullopt;
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0) return std::nullopt;
  FileStatus status;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.modified = ToLocalTime(st.st_mtim);
  return status;
}

// Creates the file empty with mode 0600, closes it and returns its name, so the caller reopens it.
// For example, folder "/tmp/", prefix "a" and extension ".t" may give "/tmp/aA3F0.t". An empty
// folder means the current directory.
String PosixEnv::CreateUniqueFile(const String& folder, const String& prefix, const String& extension) {
  const std::string base = Native(folder.empty() ? CurrentDirectory() : folder);
  // One trailing slash is dropped, so "/tmp/" and "/tmp" build the same names; "/" alone is kept.
  const std::string dir = base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base;
  const std::string head = Native(prefix);
  const std::string tail = Native(extension);
  std::random_device device;
  std::mt19937 random(device());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char part[16];
    // The low 16 bits are printed as exactly four upper-case hex digits, so each prefix and
    // extension has 65536 possible names.
    std::snprintf(part, sizeof part, "%04X", static_cast<unsigned>(random() & 0xFFFFu));
    const std::string name = dir + "/" + head + part + tail;
    // O_EXCL: the name is ours only when this call made the file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return FromUtf8(name);
    }
    // Any error other than a name clash, such as a missing folder or a denied write, ends the
    // search at once.
    if (errno != EEXIST) ThrowErrno("Cannot create a file in", FromUtf8(dir), errno);
  }
  // All 1000 tries met existing names, which is reported as EEXIST.
  ThrowErrno("Cannot create a file in", FromUtf8(dir), EEXIST);
}

// Copies into a temporary file in the target's folder and only then gives it the target's name. A
// failed copy therefore never leaves a partial target. Both names sit on one file system, which
// rename and link need.
void PosixEnv::CopyFileSafely(const String& source, const String& target, bool overwrite) {
  const std::string from = Native(source);
  const std::string to = Native(target);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno("Cannot copy", source, errno);
  struct stat st {};
  // When fstat fails, st stays zeroed, so S_ISDIR is false and errno is reported. A directory
  // source is reported as EISDIR.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(in);
    ThrowErrno("Cannot copy", source, error);
  }
  struct stat existing {};
  // lstat also counts a dangling symbolic link as an existing target. This early check gives a
  // clear error before any data is copied.
  if (!overwrite && ::lstat(to.c_str(), &existing) == 0) {
    ::close(in);
    ThrowErrno("Cannot copy onto", target, EEXIST);
  }
  String temp;
  try {
    // The source descriptor belongs to this method alone, so it is closed before the error goes
    // on.
    temp = CreateUniqueFile(FromUtf8(FolderOf(to)), u".rtcopy-", u".tmp");
  } catch (...) {
    ::close(in);
    throw;
  }
  const std::string tempName = ToUtf8(temp);
  int error = 0;
  // Reopened by name because CreateUniqueFile closes its descriptor.
  const int out = ::open(tempName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) error = errno;
  char buffer[65536];
  // The loop ends at end of file (read returns 0) or at the first error. An EINTR is retried, and
  // the inner loop resumes after short writes from offset done.
  while (error == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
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
    // The source's permission bits, including setuid, setgid and sticky, go to the copy. fsync
    // puts the data on disk before the target name can refer to it, and a close error counts
    // because it may report a deferred write failure.
    if (error == 0 && ::fchmod(out, st.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
  }
  // Only a whole copy takes the target's name; without overwrite link()
  // refuses a target that appeared meanwhile.
  if (error == 0) {
    if (overwrite) {
      // rename replaces an existing target in one step.
      if (::rename(tempName.c_str(), to.c_str()) != 0) error = errno;
    } else if (::link(tempName.c_str(), to.c_str()) != 0) {
      error = errno;
    }
  }
  ::unlink(tempName.c_str());
  // The temporary name is unlinked in every case: after link the target keeps the data under its
  // own name, and after rename nothing is left to remove.
  if (error != 0) ThrowErrno("Cannot copy \"" + from + "\" to", target, error);
}

// Never replaces an existing target. renameat2 with RENAME_NOREPLACE checks and moves in one call.
// Where the file system rejects the flag (EINVAL) or the call is absent (ENOSYS), an lstat check
// is followed by a plain rename. A move across file systems fails with EXDEV.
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

// The lstat makes a missing path an error, which remove_all alone would not report, and any lstat
// failure is reported as ENOENT. A symbolic link is removed itself, not followed.
void PosixEnv::RemoveTree(const String& path) {
  const std::string native = Native(path);
  struct stat st {};
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) ThrowErrno("Cannot delete", path, ENOENT);
  std::error_code ec;
  std::filesystem::remove_all(native, ec);
  if (ec) throw IoError("Cannot delete \"" + native + "\": " + ec.message());
}

// A missing file reads as unlocked; any other open failure, such as denied access, reads as
// locked. The zeroed flock asks about a write lock over the whole file. When no record lock
// conflicts, a non-blocking flock probes for whole-file locks and is released at once if it was
// granted.
bool PosixEnv::FileLockedByOthers(const String& path) {
  const int fd = ::open(Native(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  if (!locked) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      locked = errno == EWOULDBLOCK;
    } else {
      ::flock(fd, LOCK_UN);
    }
  }
  ::close(fd);
  return locked;
}

}  // namespace rt::platform::posix
