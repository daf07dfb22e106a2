#pragma once
// The night to measure: a hotel database and a day file of a given size,
// the same every time.

#include <filesystem>

namespace night_audit {

constexpr const char* kBusinessDate = "2014-11-28";  // not a month's end: no merge

struct Sizes {
  int postings = 100'000;
  int invoices = 5'000;
  int rows = 20;
};

// The hotel database: the embedded schema, a chart of accounts and the
// invoices' item rows, with rows that are not exported among them.
void WriteDatabase(const std::filesystem::path& file, const Sizes& sizes);

// The day file: postings with up to four decimals, so that the rounded
// records leave a difference for the balancing line, and the invoices.
void WriteDayFile(const std::filesystem::path& file, const Sizes& sizes);

}  // namespace night_audit
