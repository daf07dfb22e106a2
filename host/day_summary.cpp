/*
 * Writes a plain-text report of one business day's run to a stream, reading only the finished
 * DayInput, RunReport and, when there was an invoice run, InvoiceReport. PrintSummary keeps a
 * fixed order: date, daily file, postings, the file's running sum against the control total, the
 * difference and any balancing line, monthly files, the invoice lines through PrintInvoiceSummary,
 * the log and the calls that returned False. A file that was not written keeps its line, marked as
 * such.
 */
#include "host/day_summary.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "host/hundredths.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

// Zero-padded to four, two and two digits; the 16-byte buffer holds the ten characters and the
// terminator, and snprintf cuts off anything longer instead of overrunning.
std::string DateText(const DayInput& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

}  // namespace

void PrintInvoiceSummary(std::ostream& out, const InvoiceReport& report) {
  out << "  invoice file:    " << report.invoiceFile.string() << (report.invoiceFileFound ? "" : " (not written)")
      << "\n";
  out << "  invoices:        " << report.written << " of " << report.invoices << " written, " << report.skipped
      << " skipped, " << report.failed << " failed\n";
  // Block and row counts come from the file as read back, so they are shown only when the file
  // exists.
  if (report.invoiceFileFound) {
    const InvoiceFileCounts& c = report.fileCounts;
    out << "  invoice blocks:  " << c.blocks << " (" << c.completeBlocks << " complete), " << c.itemRows
        << " item rows\n";
  }
}

void PrintSummary(std::ostream& out, const DayInput& day, const RunReport& report, const InvoiceReport* invoices) {
  out << "Business day " << DateText(day) << "\n";
  out << "  daily file:      " << report.dailyFile.string() << (report.dailyFileFound ? "" : " (not written)") << "\n";
  out << "  postings:        " << report.postingsWritten << " of " << day.postings.size()
      << " posting records written\n";
  out << "  running sum:     ";
  // Three cases: no daily file prints a dash, an empty sum prints "out of range" with the record
  // count, and otherwise the sum is printed from hundredths.
  if (!report.dailyFileFound) {
    out << "-\n";
  } else if (!report.fileSum.hundredths) {
    out << "out of range (" << report.fileSum.records << " posting records in the file)\n";
  } else {
    out << FormatHundredths(*report.fileSum.hundredths) << " (" << report.fileSum.records
        << " posting records in the file)\n";
  }
  out << "  control total:   " << FormatAmount(day.controlTotal) << "\n";
  if (report.differenceHundredths) {
    out << "  difference:      " << FormatHundredths(*report.differenceHundredths);
    if (report.balancingLine) {
      out << ", balanced by the last record:\n    " << *report.balancingLine << "\n";
    } else {
      out << (*report.differenceHundredths == 0 ? " (no balancing line needed)\n"
                                                : " (no balancing line was written)\n");
    }
  }
  if (report.monthlyFiles.empty()) {
    out << "  monthly file:    none\n";
  } else {
    for (const fs::path& file : report.monthlyFiles) {
      out << "  monthly file:    " << file.string() << "\n";
    }
  }
  if (invoices != nullptr) PrintInvoiceSummary(out, *invoices);
  out << "  log:" << (report.logLines.empty() ? "             nothing new\n" : "\n");
  for (const std::string& line : report.logLines) out << "    " << line << "\n";
  // The single success line replaces the False lists only when the bookkeeping report, and the
  // invoice report if given, are all true; otherwise both reports' False calls follow, bookkeeping
  // first.
  if (report.AllTrue() && (invoices == nullptr || invoices->AllTrue())) {
    out << "  every call returned True\n";
    return;
  }
  for (const std::string& call : report.falseCalls) out << "  False: " << call << "\n";
  if (report.stoppedEarly) out << "  the bookkeeping run stopped there\n";
  if (invoices == nullptr) return;
  for (const std::string& call : invoices->falseCalls) out << "  False: " << call << "\n";
  if (invoices->stoppedEarly) out << "  the invoice run stopped there\n";
}

}  // namespace rt::host
