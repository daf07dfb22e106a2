// The identity parts of the POSIX environment: the module, the computer, the
// user and the process the code runs as.
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_getenv.h"

namespace rt::platform::posix {

// A null handle means the program itself. Otherwise the dlopen-style handle gives its link map
// entry, whose l_name is resolved to a canonical path. When that resolution fails, for example
// because the file is gone, the name is kept as stored.
String PosixEnv::ModulePath(const void* moduleHandle) {
  if (moduleHandle == nullptr) return MainModulePath();
  struct link_map* map = nullptr;
  // The dlerror text, when there is one, explains the failure.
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
  // A failed uname gives an empty name.
  if (::uname(&names) != 0) return {};
  return FromUtf8(names.nodename);
}

String PosixEnv::UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  // When 16384 bytes do not hold the entry, or the user has no entry, $USER is used instead.
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return FromUtf8(found->pw_name);
  }
  return FromUtf8(Getenv("USER"));
}

std::uint32_t PosixEnv::ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

bool PosixEnv::DebuggerAttached() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // Ten is the length of "TracerPid:". A non-zero id means a tracer is attached; an unreadable
    // or absent /proc reads as no debugger.
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

}  // namespace rt::platform::posix
