#pragma once
// The invoice's item rows: read from the hotel database's transactions on the
// host's own session, each row's gross price split into net amount and VAT,
// one RP record per row.

#include "export/export_file.h"
#include "export/host_record.h"
#include "tools/currency.h"

namespace rt::exporting::invoice {

// The item fields of one RP record.
struct ItemRow {
  String text;
  int vatPercent = 0;
  tools::Currency price;  // gross
  String pieces;
};

// The VAT code of a rate in percent: 6 gives 1, 12 gives 2, 25 gives 3,
// anything else 0.
int VatCode(int vatPercent);
// The net amount of a gross price at a VAT rate, in whole hundredths.
tools::Currency NetAmount(tools::Currency price, int vatPercent);
// The 107 characters of an RP record, without CR LF.
String FormatItemRecord(const ItemRow& row, std::int32_t codeSelector);

// "620" for the code selector 1, otherwise "600".
String CustomerCode(std::int32_t codeSelector);

// Writes one RP record per row of the invoice. True after the last row (also
// when there is none); false after a failure, which it logs. Throws when the
// session or the query cannot be had: the invoice line's own failure.
bool WriteItemRows(InvoiceRecord& record, ExportFile& file);

}  // namespace rt::exporting::invoice
