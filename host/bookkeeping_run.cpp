/*
 * Drives one bookkeeping day through the export table's calls, then inspects the file they
 * produced. Set-up, open and header run in order, and a failure in any of them stops the run. Each
 * posting is then filled into the shared host record and written, followed by footer and close.
 * Every call that returns false is named in falseCalls. Afterwards the daily file is summed, the
 * footer's balancing line is taken out, the remainder is compared with the control total, and the
 * export folder is listed for monthly files.
 */
#include "host/bookkeeping_run.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "host/demo.h"
#include "host/export_file_names.h"
#include "host/file_bytes.h"
#include "host/host_record.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::host {

namespace fs = std::filesystem;

RunReport RunBookKeepingDay(const ExportTable& exports, const DayInput& day, std::ostream* progress) {
  RunReport report;
  HostRecord record = MakeBookKeepingRecord();
  // Set-up and footer receive the address of this pointer; the other calls receive the record's
  // data.
  void* recordPtr = record.Data();
  const auto ok = [&](RtBoolean result, std::string call) {
    if (result != 0) return true;
    report.falseCalls.push_back(std::move(call));
    return false;
  };

  // Set-up, open and header each depend on the one before; lines, footer and
  // close are still worth trying after a failed line.
  if (!ok(exports.SetBookKeepingVars(&recordPtr, 0), "SetBookKeepingVars")) {
    report.stoppedEarly = true;
  } else {
    FillBookKeepingDay(record, day);
    if (!ok(exports.OpenBookKeepingFile(record.Data()), "OpenBookKeepingFile") ||
        !ok(exports.WriteBookKeepingHeader(record.Data()), "WriteBookKeepingHeader")) {
      report.stoppedEarly = true;
    } else {
      for (std::size_t i = 0; i < day.postings.size(); ++i) {
        FillBookKeepingPosting(record, day.postings[i]);
        if (ok(exports.WriteBookKeepingLine(record.Data()),
               "WriteBookKeepingLine (postings[" + std::to_string(i) + "])")) {
          ++report.postingsWritten;
        }
        // Progress is printed after every 10,000th posting, e.g. after postings 10,000 and 20,000
        // of 25,000.
        if (progress != nullptr && (i + 1) % 10'000 == 0) {
          *progress << "  postings: " << (i + 1) << " of " << day.postings.size() << std::endl;
        }
      }
      ok(exports.WriteBookKeepingFooter(&recordPtr), "WriteBookKeepingFooter");
      ok(exports.CloseBookKeepingFile(record.Data()), "CloseBookKeepingFile");
    }
  }

  // The file is inspected even when the run stopped early.
  report.dailyFile = DailyFilePath(day);
  std::error_code error;
  report.dailyFileFound = fs::is_regular_file(report.dailyFile, error);
  if (report.dailyFileFound) {
    const std::string bytes = ReadBytes(report.dailyFile);
    report.fileSum = SumPostingRecords(bytes);
    // Posting records beyond the lines written are the footer's.
    std::int64_t balancing = 0;
    if (report.fileSum.records > report.postingsWritten) {
      // The balancing line is the last line ending in CR LF. For "P1\r\nB\r\n", end is the final
      // CR LF and start is the one before it, so the line is "B".
      const std::size_t end = bytes.rfind("\r\n");
      const std::size_t start = end == std::string::npos ? end : bytes.rfind("\r\n", end - 1);
      if (end != std::string::npos && start != std::string::npos) {
        report.balancingLine =
            ToUtf8(rt::platform::SystemEnv().Ansi().Decode(bytes.substr(start + 2, end - start - 2)));
        balancing = SumPostingRecords(bytes.substr(start + 2)).hundredths.value_or(0);
      }
    }
    if (report.fileSum.hundredths) {
      const std::int64_t postings = *report.fileSum.hundredths - balancing;
      std::int64_t rest = 0;
      // Posting hundredths are scaled by 100 to the control total's units. If either step
      // overflows, differenceHundredths stays unset.
      if (!__builtin_mul_overflow(postings, 100, &rest) && !__builtin_sub_overflow(day.controlTotal, rest, &rest)) {
        report.differenceHundredths = ExportedAmount(rest) / 100;
      }
    }
  }
  // A folder that cannot be read sets the error and yields no entries. Sorting keeps the list in a
  // stable order.
  for (const auto& entry : fs::directory_iterator(day.exportFolder, error)) {
    if (IsMonthlyFileName(entry.path().filename().string())) {
      report.monthlyFiles.push_back(entry.path());
    }
  }
  std::sort(report.monthlyFiles.begin(), report.monthlyFiles.end());
  return report;
}

}  // namespace rt::host
