#pragma once
// The minimal side of the night: the same two files as the library's, the
// plain way. Its database connection is opened once and kept across runs, as
// the library's pool keeps its own sessions' connections across nights.

#include <sqlite3.h>

#include <filesystem>

#include "bench/night_speed/ansi_night.h"

namespace night_speed {

class MinimalNight {
 public:
  // Opens `database` read-only. Throws std::runtime_error.
  MinimalNight(const std::filesystem::path& database, const AnsiNight& night, std::filesystem::path exportFolder);
  ~MinimalNight();
  MinimalNight(const MinimalNight&) = delete;
  MinimalNight& operator=(const MinimalNight&) = delete;

  // The bookkeeping file, balancing line included.
  void Postings();
  // The invoice file.
  void Invoices();

 private:
  sqlite3* db_ = nullptr;
  const AnsiNight& night_;
  std::filesystem::path folder_;
};

}  // namespace night_speed
