#pragma once
// The records of an invoice file, read back: how many of each kind.

#include <cstddef>
#include <string_view>

namespace rt::host {

// The records of an invoice file, counted by kind.
struct InvoiceFileCounts {
  std::size_t blocks = 0;          // "START"
  std::size_t completeBlocks = 0;  // "SLUT"
  std::size_t itemRows = 0;        // "RP..." records
};
InvoiceFileCounts CountInvoiceRecords(std::string_view fileBytes);

}  // namespace rt::host
