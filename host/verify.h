#pragma once
// nightaudit verify: checks exported bookkeeping and invoice files against
// their fixed-width layouts before the accountants import them. The checks
// work on the file's bytes (one character is one byte in the ANSI code page);
// the code page only turns bytes into readable text for the messages.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_codec.h"

namespace rt::host {

enum class ExportFileKind { kUnknown, kBookkeeping, kInvoice };

// One header record ("A" and a date) and the posting records after it: a
// daily file has one, a month-end file one per merged day.
struct BookkeepingDay {
  std::size_t headerLine = 0;
  std::string date;  // the header's date field as written
  std::size_t postings = 0;
  // Signed sum of the readable posting amounts; nothing when it leaves int64.
  std::optional<std::int64_t> hundredths = 0;
};

struct VerifyReport {
  ExportFileKind kind = ExportFileKind::kUnknown;
  std::size_t records = 0;
  std::vector<BookkeepingDay> days;  // bookkeeping files
  std::size_t invoiceBlocks = 0;     // invoice files: START records
  std::size_t itemRows = 0;          // invoice files: RP records
  // "FILE:LINE: field NAME: what is wrong" or "FILE:LINE: what is wrong",
  // in line order.
  std::vector<std::string> problems;
};

// Checks one file's bytes. `sourceName` is how the messages name the file;
// every day of a bookkeeping file must sum to `controlTotalHundredths`.
VerifyReport VerifyExportFile(std::string_view bytes, const std::string& sourceName,
                              std::int64_t controlTotalHundredths, const rt::platform::AnsiCodec& codec);

// "FILE: bookkeeping, 5 records, 20141130: net 0.00 (4 postings), no problems"
std::string SummaryLine(const std::string& sourceName, const VerifyReport& report);

// A decimal amount with at most two decimals ("0.00", "-12.5") as hundredths,
// or nothing with `problem` set to why not.
std::optional<std::int64_t> ParseControlTotal(std::string_view text, std::string* problem);

// Verifies the files in order, printing each one's summary line and problems
// to `out`. Returns 0 when every file passed, 1 when any has a problem, 2 for
// a bad control total or a file that cannot be read (reported on `err`; the
// other files are still checked).
int VerifyFiles(const std::vector<std::filesystem::path>& files, const std::string& controlTotal, std::ostream& out,
                std::ostream& err);

}  // namespace rt::host
