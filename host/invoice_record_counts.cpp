/*
 * Splits invoice file bytes at CRLF and counts START, SLUT and 107-byte RP records; any other
 * record is passed over.
 */
#include "host/invoice_record_counts.h"

namespace rt::host {

InvoiceFileCounts CountInvoiceRecords(std::string_view fileBytes) {
  InvoiceFileCounts counts;
  while (!fileBytes.empty()) {
    const auto end = fileBytes.find("\r\n");
    const std::string_view record = fileBytes.substr(0, end);
    // A last record without CRLF still counts, and a lone LF splits nothing.
    fileBytes.remove_prefix(end == std::string_view::npos ? fileBytes.size() : end + 2);
    if (record == "START") {
      ++counts.blocks;
    } else if (record == "SLUT") {
      ++counts.completeBlocks;
    } else if (record.size() == 107 && record.substr(0, 2) == "RP") {
      ++counts.itemRows;
    }
  }
  return counts;
}

}  // namespace rt::host
