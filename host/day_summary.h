#pragma once
// What the night audit reports after a business day's run.

#include <iosfwd>

#include "host/bookkeeping_run.h"
#include "host/day_input.h"
#include "host/invoice_run.h"

namespace rt::host {

// The invoice run's lines of the summary: the invoice file, the invoices
// written, skipped and failed, and the blocks and item rows in the file.
void PrintInvoiceSummary(std::ostream& out, const InvoiceReport& report);

// The day's bookkeeping, its invoices when it had an invoice run, the log
// lines and the calls that returned False.
void PrintSummary(std::ostream& out, const DayInput& day, const RunReport& report,
                  const InvoiceReport* invoices = nullptr);

}  // namespace rt::host
