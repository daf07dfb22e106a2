#pragma once
// The names the library gives its export files.

#include <filesystem>
#include <string_view>

#include "host/day_input.h"

namespace rt::host {

// PICB + month name + four-digit year + .TXT, the month-end merge's file.
bool IsMonthlyFileName(std::string_view name);

// <folder>/PICB<YYYYMMDD>.TXT, as the library names the day's file.
std::filesystem::path DailyFilePath(const DayInput& day);

// <folder>/PICI<YYYYMMDD>.TXT, as the library names the day's invoice file.
std::filesystem::path InvoiceFilePath(const DayInput& day);

}  // namespace rt::host
