#pragma once
// One business day's bookkeeping run through the export library, and what it
// left behind.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/day_input.h"
#include "host/export_library.h"
#include "host/posting_record_sum.h"

namespace rt::host {

struct RunReport {
  std::size_t postingsWritten = 0;
  bool stoppedEarly = false;
  std::vector<std::string> falseCalls;  // "WriteBookKeepingLine (postings[2])"
  std::filesystem::path dailyFile;
  bool dailyFileFound = false;
  PostingRecordSum fileSum;
  // The control total less the day's rounded postings, in hundredths, as the
  // footer works it out; nothing when the file could not be read.
  std::optional<std::int64_t> differenceHundredths;
  // The record the footer added after the postings (UTF-8), when it added one.
  std::optional<std::string> balancingLine;
  std::vector<std::filesystem::path> monthlyFiles;
  std::vector<std::string> logLines;

  bool AllTrue() const { return falseCalls.empty(); }
};

// Drives SetBookKeepingVars .. CloseBookKeepingFile for the day, then reads
// back what was written. Stops at a False from set-up, open or header; a
// failed line is counted and the run goes on. `progress`, when given, gets a
// line every 10 000 postings.
RunReport RunBookKeepingDay(const ExportTable& exports, const DayInput& day, std::ostream* progress = nullptr);

}  // namespace rt::host
