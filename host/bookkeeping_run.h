#pragma once
// One business day's bookkeeping run through the export library, and what
// the night audit reports afterwards.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/day_input.h"
#include "host/export_library.h"
#include "host/invoice_run.h"
#include "platform/ansi_codec.h"

namespace rt::host {

// The posting records ("21...", 75 characters) of a daily file and the sum of
// their amounts in hundredths; nothing when the sum leaves int64.
struct PostingRecordSum {
  std::size_t records = 0;
  std::optional<std::int64_t> hundredths = 0;
};
PostingRecordSum SumPostingRecords(std::string_view fileBytes);

// PICB + month name + four-digit year + .TXT, the month-end merge's file.
bool IsMonthlyFileName(std::string_view name);

// <folder>/PICB<YYYYMMDD>.TXT, as the library names the day's file.
std::filesystem::path DailyFilePath(const DayInput& day);

// The library logs to <current folder>/Logs/<YYYYMMDD>.<log name>.Txt. The
// log name is the host executable's file name up to its first dot.
std::string LogNameFor(const std::filesystem::path& executable);

// Remembers how far each of the library's log files reached, so the lines a
// run adds can be shown afterwards, also across midnight when a new day's
// file begins.
class LogWatch {
 public:
  LogWatch(std::filesystem::path folder, std::string logName);
  // Lines (UTF-8) appended since construction or the previous call.
  std::vector<std::string> TakeNewLines(const rt::platform::AnsiCodec& codec);

 private:
  bool IsLogFile(const std::string& name) const;

  std::filesystem::path folder_;
  std::string logName_;
  std::map<std::string, std::uintmax_t> reached_;
};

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

// The day's bookkeeping, its invoices when it had an invoice run, the log
// lines and the calls that returned False.
void PrintSummary(std::ostream& out, const DayInput& day, const RunReport& report,
                  const InvoiceReport* invoices = nullptr);

// Hundredths as "-12.30".
std::string FormatHundredths(std::int64_t hundredths);

// Exit statuses of the night audit.
enum ExitStatus : int { kAllTrue = 0, kSomeFalse = 1, kBadUsage = 2 };

}  // namespace rt::host
