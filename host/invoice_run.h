#pragma once
// One business day's invoice run through the export library, on a database
// session the library opens for the host, and what was written.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/day_input.h"
#include "host/export_library.h"
#include "host/invoice_record_counts.h"

namespace rt::host {

struct InvoiceReport {
  std::size_t invoices = 0;  // in the day file
  std::size_t written = 0;   // WriteInvoiceLine True, not skipped
  std::size_t skipped = 0;   // skip key 1665600, True
  std::size_t failed = 0;    // WriteInvoiceLine False
  bool stoppedEarly = false;
  std::vector<std::string> falseCalls;  // "WriteInvoiceLine (invoices[2])"
  std::filesystem::path invoiceFile;
  bool invoiceFileFound = false;
  InvoiceFileCounts fileCounts;

  bool AllTrue() const { return falseCalls.empty(); }
};

// OpenHostSession, then SetInvoiceVars .. CloseInvoiceFile for the day's
// invoices, then CloseHostSession whenever the session was opened. No
// session stops the run before the invoice file is opened; so does a False
// from set-up or open. A failed invoice is counted and the run goes on.
// `progress`, when given, gets a line every 1 000 invoices.
InvoiceReport RunInvoiceDay(const ExportTable& exports, const DayInput& day, std::ostream* progress = nullptr);

}  // namespace rt::host
