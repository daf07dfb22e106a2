// nightaudit verify on arbitrary bytes as an export file, checked in memory
// and through its file reader.
//
// Checked besides crashes and sanitizer reports:
// - the report counts every non-empty line as a record, and every problem
//   names the file;
// - the file reader prints the same summary and problems as the check of the
//   bytes, and exits 0 exactly when there is no problem;
// - a file verify passes is, read independently, whole CR LF records of its
//   kind's widths (control characters inside text fields are not verify's
//   business), each bookkeeping day sums to the control total, and each
//   invoice block runs from START to SLUT; the counts in the report are those
//   of the file.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/export_records.h"
#include "fuzz/fuzz_check.h"
#include "host/verify.h"
#include "platform/env.h"

namespace {

namespace fs = std::filesystem;
using rt::fuzz::Check;
using rt::fuzz::ExportKind;
using rt::host::ExportFileKind;
using rt::host::VerifyReport;

struct Folder {
  Folder() {
    char pattern[] = "/tmp/rt-fuzz-verify-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) rt::fuzz::Fail("cannot make a temporary folder");
    path = made;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

// Lines as verify counts them: split at LF, one CR before it dropped, empty
// ones not records.
std::size_t NonEmptyLines(std::string_view bytes) {
  std::size_t count = 0;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) ++count;
  }
  return count;
}

// The control total the file's first day sums to (so that a passing file can
// occur), else 0.
std::int64_t ControlTotalFor(std::string_view bytes) {
  std::string why;
  const auto records = rt::fuzz::WholeRecords(bytes, ExportKind::kBookkeeping, &why);
  if (!records) return 0;
  const auto days = rt::fuzz::BookkeepingDays(*records);
  if (days.empty() || !days[0].readable) return 0;
  // Within what verify's --control-total can say: ten-thousandths in 64 bits.
  const rt::fuzz::Int128 sum = days[0].hundredths;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100;
  if (sum > kLimit || sum < -kLimit) return 0;
  return static_cast<std::int64_t>(sum);
}

std::string Describe(std::string_view bytes, const VerifyReport& report) {
  std::string text = "file: \"" + rt::fuzz::Shown(bytes, 2000) + "\"\n";
  text += rt::host::SummaryLine("export.TXT", report) + "\n";
  for (const std::string& problem : report.problems) text += problem + "\n";
  return text;
}

// What a passing file must be.
void CheckPassed(std::string_view bytes, const VerifyReport& report, std::int64_t controlTotal) {
  const auto where = [&] { return Describe(bytes, report); };
  Check(report.kind != ExportFileKind::kUnknown, "a file of unknown kind passes", where);
  const ExportKind kind = report.kind == ExportFileKind::kBookkeeping ? ExportKind::kBookkeeping : ExportKind::kInvoice;
  // Control characters inside text fields are outside verify's layouts;
  // everything else about whole records is its business.
  std::string why;
  const auto records = rt::fuzz::WholeRecords(bytes, kind, &why, true);
  Check(records.has_value(), "a file that is not whole records passes", [&] { return why + "\n" + where(); });
  Check(report.records == records->size(), "the report's record count differs from the file's", where);
  if (kind == ExportKind::kBookkeeping) {
    const auto days = rt::fuzz::BookkeepingDays(*records);
    Check(days.size() == report.days.size(), "the report's days differ from the file's headers", where);
    for (std::size_t i = 0; i < days.size(); ++i) {
      Check(days[i].readable && days[i].hundredths == controlTotal, "a passing day does not sum to the control total",
            where);
      Check(days[i].postings == report.days[i].postings, "the report's postings of a day differ from the file's",
            where);
    }
    return;
  }
  std::size_t starts = 0, rows = 0;
  bool open = false;
  for (std::string_view record : *records) {
    if (record.starts_with("START")) {
      Check(!open, "a passing invoice block has no SLUT", where);
      open = true;
      ++starts;
    } else if (record.starts_with("SLUT")) {
      Check(open, "a passing SLUT has no START", where);
      open = false;
    } else {
      Check(open, "a passing invoice record stands outside a block", where);
      if (record.starts_with("RP")) ++rows;
    }
  }
  Check(!open, "a passing invoice file ends inside a block", where);
  Check(starts == report.invoiceBlocks && rows == report.itemRows, "the report's blocks or item rows differ", where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const rt::platform::AnsiCodec& codec = rt::platform::CurrentEnv().Ansi();
  const std::int64_t controlTotal = ControlTotalFor(bytes);

  const VerifyReport report = rt::host::VerifyExportFile(bytes, "export.TXT", controlTotal, codec);
  const auto where = [&] { return Describe(bytes, report); };
  Check(report.records == NonEmptyLines(bytes), "the report does not count every non-empty line", where);
  for (const std::string& problem : report.problems) {
    Check(problem.starts_with("export.TXT:"), "a problem does not name the file", where);
  }
  if (report.problems.empty()) CheckPassed(bytes, report, controlTotal);

  // The same through the file reader, which prints what the check found.
  const fs::path file = TheFolder().path / "export.TXT";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) rt::fuzz::Fail("cannot write the export file");
  }
  // The control total as verify's option reads it: hundredths, two decimals.
  const bool negative = controlTotal < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(controlTotal) : static_cast<std::uint64_t>(controlTotal);
  std::string total =
      std::to_string(magnitude / 100) + "." + std::to_string(magnitude % 100 / 10) + std::to_string(magnitude % 10);
  if (negative) total.insert(0, "-");
  std::ostringstream out, err;
  const int status = rt::host::VerifyFiles({file}, total, out, err);
  const VerifyReport again = rt::host::VerifyExportFile(bytes, file.string(), controlTotal, codec);
  std::string expected = rt::host::SummaryLine(file.string(), again) + "\n";
  for (const std::string& problem : again.problems) expected += problem + "\n";
  Check(err.str().empty() && out.str() == expected, "verify of the file prints other than the check of its bytes",
        [&] { return "control total " + total + "\nprinted:\n" + out.str() + err.str() + "expected:\n" + expected; });
  Check(status == (report.problems.empty() ? 0 : 1), "verify's exit status does not match its problems", where);
  return 0;
}
