#pragma once
// A sample month end for trying the library out: two day files of a Swedish
// hotel, the second the last day of November, so the run also merges the
// month's daily files, and a sample hotel database with its connection file
// for the 30th's balancing line and invoices.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rt::host {

// The amount as the export file carries it: the count rounded to hundredths
// the way the library rounds (extended precision, ties to even), in
// ten-thousandths.
std::int64_t ExportedAmount(std::int64_t tenThousandths);

// Writes the day files into `folder` (created when missing) and returns their
// paths in business-date order. Each exports into `folder`/export. The 29th
// carries the control total of its rounded postings. The 30th balances to
// the ten-thousandth (control total 0.00) while its rounded postings come to
// 0.01, so the footer adds a balancing line; it has the sample invoices.
std::vector<std::filesystem::path> WriteDemoDays(const std::filesystem::path& folder);

struct DemoFiles {
  std::vector<std::filesystem::path> days;
  std::filesystem::path database;        // `folder`/hotel.db
  std::filesystem::path connectionFile;  // `folder`/UserId.Sys, naming hotel.db
};
// The day files, the sample hotel database and its connection file.
DemoFiles WriteDemo(const std::filesystem::path& folder);

}  // namespace rt::host
