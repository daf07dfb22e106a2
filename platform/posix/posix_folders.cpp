// The folders of the POSIX environment: the temporary folder, and the XDG and
// FHS folders that stand in for the shell's special folders.
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_getenv.h"

namespace rt::platform::posix {
namespace {

std::string HomeFolder() {
  std::string home = Getenv("HOME");
  if (!home.empty()) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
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
  if (!value.empty() && value.front() == '/') return value;
  return home.empty() ? std::string() : home + "/" + defaultUnderHome;
}

// A user folder from xdg-user-dirs' user-dirs.dirs (KEY="$HOME/Name"), else
// its documented default.
std::string XdgUserDir(const char* key, const std::string& home, const char* defaultName) {
  if (home.empty()) return {};
  std::ifstream in(XdgBase("XDG_CONFIG_HOME", home, ".config") + "/user-dirs.dirs");
  const std::string prefix = std::string(key) + "=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::size_t end = line.find('"', prefix.size());
    if (end == std::string::npos) break;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
    break;
  }
  return home + "/" + defaultName;
}

}  // namespace

String PosixEnv::TempDirectory() {
  std::string folder = Getenv("TMPDIR");
  if (folder.empty() || folder.front() != '/') folder = "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FromUtf8(folder);
}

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

}  // namespace rt::platform::posix
