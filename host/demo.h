#pragma once
// A sample month end for trying the library out: two day files of a Swedish
// hotel, the second the last day of November, so the run also merges the
// month's daily files.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rt::host {

// The amount as the export file carries it: the count rounded to hundredths
// the way the library rounds (extended precision, ties to even), in
// ten-thousandths.
std::int64_t ExportedAmount(std::int64_t tenThousandths);

// Writes the day files into `folder` (created when missing) and returns their
// paths in business-date order. Each exports into `folder`/export and carries
// the control total the footer will find balanced.
std::vector<std::filesystem::path> WriteDemoDays(const std::filesystem::path& folder);

}  // namespace rt::host
