// The names of the library's bookkeeping files: the month-end file's and the
// day's.

#include "host/export_file_names.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/day_input.h"

namespace rt::host {
namespace {

// Monthly names are exactly PICB, a month name (November with either case of first letter, or März
// as UTF-8 bytes), a four-digit year and uppercase .TXT; prefixes, suffixes, spaces, other year
// lengths and lowercase extensions fail.
TEST(MonthlyFile, NameIsPicbMonthNameAndFourDigitYear) {
  const struct {
    const char* name;
    bool monthly;
  } cases[] = {
      {"PICBNovember2014.TXT", true},    {"PICBnovember2014.TXT", true},
      {"PICBM\xC3\xA4rz2015.TXT", true},  // März, UTF-8 on disk
      {"PICB20141130.TXT", false},       {"PICBNovember14.TXT", false},
      {"PICBNovember20144.TXT", false},  {"PICBNovember2014.txt", false},
      {"PICB2014.TXT", false},           {"PICBNov ember2014.TXT", false},
      {"xPICBNovember2014.TXT", false},  {"PICBNovember2014.TXT.bak", false},
  };
  // Streaming the name makes a failure report which case broke.
  for (const auto& c : cases) EXPECT_EQ(IsMonthlyFileName(c.name), c.monthly) << c.name;
}

// Year 2014, month 3, day 7 become the zero-padded PICB20140307.TXT, placed inside exportFolder.
TEST(DailyFile, IsNamedAfterTheBusinessDateInTheExportFolder) {
  DayInput day;
  day.year = 2014;
  day.month = 3;
  day.day = 7;
  day.exportFolder = "/hotel/export";
  EXPECT_EQ(DailyFilePath(day), std::filesystem::path("/hotel/export/PICB20140307.TXT"));
}

}  // namespace
}  // namespace rt::host
