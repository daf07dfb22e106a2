/*
 * Drives one day's invoices through the export table's calls and reports how each went. Every
 * call's RtBoolean result passes through one checker, which records the name of each call that
 * returned zero, so the report lists the failures in call order. One HostRecord buffer is
 * registered with SetInvoiceVars, filled for the day and then refilled for each invoice before its
 * write. The session opened first is closed at the end whenever it opened, and the invoice file
 * found afterwards is read back and its records counted.
 */
#include "host/invoice_run.h"

#include <ostream>
#include <utility>

#include "host/export_file_names.h"
#include "host/file_bytes.h"
#include "host/host_record.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProgressEvery = 1000;

}  // namespace

InvoiceReport RunInvoiceDay(const ExportTable& exports, const DayInput& day, std::ostream* progress) {
  InvoiceReport report;
  const std::vector<DayInvoice> none;
  // A day with no invoices list runs as an empty one: the file is still opened, with header and
  // footer.
  const std::vector<DayInvoice>& invoices = day.invoices ? *day.invoices : none;
  report.invoices = invoices.size();
  report.invoiceFile = InvoiceFilePath(day);
  const auto ok = [&](RtBoolean result, std::string call) {
    if (result != 0) return true;
    report.falseCalls.push_back(std::move(call));
    return false;
  };

  std::uint32_t session = 0;
  if (!ok(exports.OpenHostSession(&session), "OpenHostSession")) {
    // Without a session no item row can be read: the day's earlier invoice
    // file stays as it is.
    report.stoppedEarly = true;
    return report;
  }

  HostRecord record = MakeInvoiceRecord();
  void* recordPtr = record.Data();
  if (!ok(exports.SetInvoiceVars(&recordPtr, 0), "SetInvoiceVars")) {
    report.stoppedEarly = true;
  } else {
    FillInvoiceDay(record, day, session);
    if (!ok(exports.OpenInvoiceFile(record.Data()), "OpenInvoiceFile")) {
      report.stoppedEarly = true;
    } else {
      ok(exports.WriteInvoiceHeader(0), "WriteInvoiceHeader");
      for (std::size_t i = 0; i < invoices.size(); ++i) {
        FillInvoice(record, invoices[i]);
        if (!ok(exports.WriteInvoiceLine(record.Data()), "WriteInvoiceLine (invoices[" + std::to_string(i) + "])")) {
          ++report.failed;
        } else if (invoices[i].skipKey == kSkipInvoiceKey) {
          ++report.skipped;
        } else {
          ++report.written;
        }
        // With i + 1 the line comes after the 1000th, 2000th, ... invoice, never at the first.
        if (progress != nullptr && (i + 1) % kProgressEvery == 0) {
          *progress << "  invoices: " << (i + 1) << " of " << invoices.size() << std::endl;
        }
      }
      ok(exports.WriteInvoiceFooter(0), "WriteInvoiceFooter");
      ok(exports.CloseInvoiceFile(record.Data()), "CloseInvoiceFile");
    }
  }
  ok(exports.CloseHostSession(session), "CloseHostSession");

  std::error_code error;
  report.invoiceFileFound = fs::is_regular_file(report.invoiceFile, error);
  if (report.invoiceFileFound) report.fileCounts = CountInvoiceRecords(ReadBytes(report.invoiceFile));
  return report;
}

}  // namespace rt::host
