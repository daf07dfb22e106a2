#pragma once
// The invoice file the minimal way, C style: per invoice START, KP, HP, RU,
// its item rows and SLUT, each formed with snprintf and handed over in one
// write(2); the item rows read with the SQLite C API through one prepared
// statement, rebound per invoice.

#include <sqlite3.h>

#include <filesystem>

#include "bench/night_speed/ansi_night.h"

namespace night_speed {

// Writes PICI<YYYYMMDD>.TXT into `folder`.
void WriteMinimalInvoices(sqlite3* db, const AnsiNight& night, const std::filesystem::path& folder);

}  // namespace night_speed
