#pragma once
// The library's side: a host filling its records in memory from the night
// and calling the export table in the order the night audit does (see
// host/bookkeeping_run.cpp and host/invoice_run.cpp), the invoices' item rows
// read by the library on a host session.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/night_speed/ansi_night.h"
#include "host/export_library.h"

namespace night_speed {

// A call returned False; its reason is in the library's log.
class CallRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LibraryNight {
 public:
  // Writes into `exportFolder` (absolute, plain ASCII).
  LibraryNight(const rt::host::ExportTable& exports, const AnsiNight& night, const std::filesystem::path& exportFolder);

  // SetBookKeepingVars, OpenBookKeepingFile, WriteBookKeepingHeader, a
  // WriteBookKeepingLine per posting, WriteBookKeepingFooter (the balancing
  // line) and CloseBookKeepingFile. Throws CallRefused.
  void Postings();
  // OpenHostSession, SetInvoiceVars, OpenInvoiceFile, WriteInvoiceHeader, a
  // WriteInvoiceLine per invoice, WriteInvoiceFooter, CloseInvoiceFile and
  // CloseHostSession. Throws CallRefused.
  void Invoices();

 private:
  const rt::host::ExportTable& exports_;
  const AnsiNight& night_;
  std::string folder_;  // ANSI bytes: the path is plain ASCII
  std::vector<std::uint8_t> bookkeeping_, invoice_;
};

}  // namespace night_speed
