/*
 * Points the library at the embedded database. It writes a connection file naming the database
 * into `home` and exports MORVANE_HOME to that folder. It then looks in the three folders the
 * library searches first and writes a note on `err` for each one that already holds a connection
 * file. It has to run before the library opens its first session.
 */
#include "bench/night_speed/connection_setup.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

namespace night_speed {

namespace fs = std::filesystem;

namespace {

constexpr const char* kConnectionFileName = "UserId.Sys";

}  // namespace

fs::path PrepareConnection(const fs::path& home, const fs::path& database, const fs::path& self,
                           const fs::path& library, std::ostream& err) {
  const std::string name = database.string();
  // The file is read in the ANSI code page, and a control character would
  // end the key: a plain ASCII path is one every code page reads alike.
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      throw std::runtime_error("the database path " + name + " is not plain ASCII; set TMPDIR to a plainer folder");
    }
  }
  fs::create_directories(home);
  const fs::path file = home / kConnectionFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The file uses an INI layout with CRLF line ends. The path goes in unquoted, which is why the
    // ASCII check above is needed.
    out << "[Database]\r\nServerName=local\r\nDatabaseName=" << name << "\r\nDriver=sqlite\r\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
  }
  // The overwrite flag 1 replaces any MORVANE_HOME this process inherited.
  if (::setenv("MORVANE_HOME", home.c_str(), 1) != 0) {
    throw std::runtime_error(std::string("setenv MORVANE_HOME: ") + std::strerror(errno));
  }

  // The set names each folder only once, for example when the library lies beside this program and
  // both parents are the same folder.
  std::set<fs::path> seen;
  for (const fs::path& folder : {self.parent_path(), library.parent_path(), self.parent_path().parent_path()}) {
    const fs::path earlier = (folder / kConnectionFileName).lexically_normal();
    std::error_code error;
    // The error_code form keeps an unreadable folder from throwing; such a folder simply counts as
    // having no file.
    if (seen.insert(earlier).second && fs::is_regular_file(earlier, error)) {
      err << "night_speed_bench: note: the library will use " << earlier.string()
          << ", which it finds before MORVANE_HOME; the byte comparison tells whether it is the same hotel\n";
    }
  }
  return file;
}

}  // namespace night_speed
