#pragma once
// The bookkeeping file the minimal way, C style: each record formed with
// snprintf into a buffer and handed over in one write(2), the balancing line's
// account read with the SQLite C API. The same bytes as the library's file
// and as many write calls: header, a record per posting, the balancing line.

#include <sqlite3.h>

#include <filesystem>

#include "bench/night_speed/ansi_night.h"

namespace night_speed {

// Writes PICB<YYYYMMDD>.TXT into `folder`.
void WriteMinimalPostings(sqlite3* db, const AnsiNight& night, const std::filesystem::path& folder);

}  // namespace night_speed
