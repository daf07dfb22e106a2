#pragma once
// How this program lets the library reach the hotel database, as the night
// audit does for `--database`: a connection file UserId.Sys naming the
// embedded database in a folder of its own, and MORVANE_HOME naming that
// folder. The library reads it when its first session opens.

#include <filesystem>
#include <iosfwd>

namespace night_speed {

// Writes `home`/UserId.Sys for `database` (an absolute path) and sets
// MORVANE_HOME to `home`. The library takes the first connection file it
// finds, MORVANE_HOME's last: one beside this program, beside `library` or
// in this program's parent folder would win, so such a file is named on
// `err`. Returns the connection file. Throws std::runtime_error.
std::filesystem::path PrepareConnection(const std::filesystem::path& home, const std::filesystem::path& database,
                                        const std::filesystem::path& self, const std::filesystem::path& library,
                                        std::ostream& err);

}  // namespace night_speed
