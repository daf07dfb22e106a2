#pragma once
// What a reserved state with a transaction costs the framework: getting it
// by name with its transaction begun and dropping it with a commit, beside
// SQLite's own BEGIN and COMMIT on the same database file. The framework is
// linked into this program for it, as in bench/sessions_bench.cpp.

#include <sqlite3.h>

#include <filesystem>

namespace night_speed {

class StateCost {
 public:
  // Starts the pool in this process on `connectionFile` and opens a plain
  // SQLite connection on `database`. Throws.
  StateCost(const std::filesystem::path& connectionFile, const std::filesystem::path& database);
  // Ends the pool; before main returns, as the states' connections still
  // use static objects while they close.
  ~StateCost();
  StateCost(const StateCost&) = delete;
  StateCost& operator=(const StateCost&) = delete;

  // TXState::Get(name, nullptr, true, true) and TXState::Drop(&state, true), `pairs` times.
  void GetDrop(int pairs);
  // sqlite3_exec BEGIN and COMMIT, `pairs` times.
  void BeginCommit(int pairs);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace night_speed
