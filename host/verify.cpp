/*
 * Reads each named export file whole and lets a Verifier pick the checks by the file's first
 * record: bookkeeping or invoice. It then prints a summary line and the problems found. The
 * control total is parsed once, as hundredths, before any file is read. The shared RecordChecks
 * object collects problems as line and message pairs, and Run turns them into the report's strings
 * only at the end. In the exit code, an unreadable file ranks above a file with problems.
 */
#include "host/verify.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "host/bookkeeping_checks.h"
#include "host/day_input.h"
#include "host/exit_status.h"
#include "host/hundredths.h"
#include "host/invoice_checks.h"
#include "host/record_checks.h"
#include "platform/env.h"

namespace rt::host {

namespace {

namespace fs = std::filesystem;
using rt::platform::AnsiCodec;
using verify::Count;
using verify::Record;

// Serves a single Run, because Run moves its report out.
class Verifier {
 public:
  Verifier(const std::string& source, std::int64_t controlTotal, const AnsiCodec& codec)
      : controlTotal_(controlTotal), checks_(source, codec, problems_) {}

  VerifyReport Run(std::string_view bytes) {
    const std::vector<Record> records = checks_.SplitRecords(bytes);
    report_.records = records.size();
    if (records.empty()) {
      checks_.Problem(1, "the file holds no record");
    } else if (records.front().bytes.starts_with("A")) {
      report_.kind = ExportFileKind::kBookkeeping;
      verify::CheckBookkeepingRecords(records, checks_, controlTotal_, report_);
    } else if (records.front().bytes.starts_with("START")) {
      report_.kind = ExportFileKind::kInvoice;
      verify::CheckInvoiceRecords(records, checks_, report_);
    } else {
      checks_.Problem(records.front().line, "unknown kind of file: the first record " +
                                                checks_.ShownStart(records.front().bytes) +
                                                " is neither a bookkeeping header (\"A\" and a date) nor \"START\"");
    }
    // Line order, so the messages read along the file.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Because the sort is stable, several messages of one line keep the order the checks found
    // them in; only the message text reaches the report.
    for (auto& problem : problems_) report_.problems.push_back(std::move(problem.second));
    return std::move(report_);
  }

 private:
  const std::int64_t controlTotal_;
  VerifyReport report_;
  verify::Problems problems_;
  // Declared after problems_, so that container is constructed before checks_ is given it; moving
  // this member above problems_ would hand checks_ an unconstructed container.
  verify::RecordChecks checks_;
};

bool ReadWholeFile(const fs::path& file, std::string* bytes, std::string* why) {
  std::error_code error;
  // The error_code overload keeps this test from throwing; a path it cannot inspect fails at the
  // open below instead.
  if (fs::is_directory(file, error)) {
    *why = "is a folder";
    return false;
  }
  // Cleared so that an errno left by earlier calls is not reported as this file's reason; without
  // one the message falls back to "read error".
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    *why = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  *bytes = std::move(text).str();
  return true;
}

constexpr int kNoProblem = 0, kSomeProblem = 1;

}  // namespace

VerifyReport VerifyExportFile(std::string_view bytes, const std::string& sourceName,
                              std::int64_t controlTotalHundredths, const AnsiCodec& codec) {
  return Verifier(sourceName, controlTotalHundredths, codec).Run(bytes);
}

std::string SummaryLine(const std::string& sourceName, const VerifyReport& report) {
  std::string line = sourceName + ": ";
  switch (report.kind) {
    case ExportFileKind::kBookkeeping:
      line += "bookkeeping, " + Count(report.records, "record", "records");
      // A day whose sum left int64 shows "out of range" in place of its net.
      for (const BookkeepingDay& day : report.days) {
        line += ", " + day.date + ": net " + (day.hundredths ? FormatHundredths(*day.hundredths) : "out of range") +
                " (" + Count(day.postings, "posting", "postings") + ")";
      }
      break;
    case ExportFileKind::kInvoice:
      line += "invoice, " + Count(report.records, "record", "records") + ", " +
              Count(report.invoiceBlocks, "block", "blocks") + ", " + Count(report.itemRows, "item row", "item rows");
      break;
    case ExportFileKind::kUnknown: line += "unknown kind, " + Count(report.records, "record", "records"); break;
  }
  line += report.problems.empty() ? ", no problems" : ", " + Count(report.problems.size(), "problem", "problems");
  return line;
}

// The parsed amount is taken as ten-thousandths. For example, "-12.5" is -125000, divides evenly
// by 100 and gives -1250 hundredths; "0.125" is 1250, leaves 50 and is refused.
std::optional<std::int64_t> ParseControlTotal(std::string_view text, std::string* problem) {
  const std::optional<std::int64_t> tenThousandths = ParseDecimalAmount(text, problem);
  if (!tenThousandths) return std::nullopt;
  // The files hold hundredths; a finer total could never match.
  if (*tenThousandths % 100 != 0) {
    if (problem) *problem = "has more than two decimals";
    return std::nullopt;
  }
  return *tenThousandths / 100;
}

int VerifyFiles(const std::vector<fs::path>& files, const std::string& controlTotal, std::ostream& out,
                std::ostream& err) {
  std::string why;
  // A bad total stops the run before any file is read, since every bookkeeping day is compared
  // against it.
  const std::optional<std::int64_t> total = ParseControlTotal(controlTotal, &why);
  if (!total) {
    err << "nightaudit verify: --control-total: \"" << controlTotal << "\" " << why << "\n";
    return kBadUsage;
  }
  const AnsiCodec& codec = rt::platform::CurrentEnv().Ansi();
  bool unreadable = false, problems = false;
  for (const fs::path& file : files) {
    const std::string name = file.string();
    std::string bytes;
    // The same why string is reused for each file; ReadWholeFile sets it on every failure it
    // reports.
    if (!ReadWholeFile(file, &bytes, &why)) {
      err << name << ": cannot be read: " << why << "\n";
      unreadable = true;
      continue;
    }
    const VerifyReport report = VerifyExportFile(bytes, name, *total, codec);
    out << SummaryLine(name, report) << "\n";
    for (const std::string& problem : report.problems) out << problem << "\n";
    problems = problems || !report.problems.empty();
  }
  out.flush();
  // An unreadable file outranks problems found in the other files.
  return unreadable ? kBadUsage : problems ? kSomeProblem : kNoProblem;
}

}  // namespace rt::host
