/*
 * Writes an invoice's item rows as fixed-width RP records. WriteItemRows selects the bill's
 * transactions that are shown on the bill, not moved or deleted, and whose Payment is neither 1
 * nor 2. ReadRow copies each row's columns, FormatItemRecord lays them out with the net amount
 * from NetAmount and the code from VatCode, and the line is written ANSI-encoded. A failure inside
 * the row loop is logged and reported as false.
 */
#include "export/invoice_items.h"

#include <charconv>
#include <exception>
#include <memory>
#include <string>

#include "export/fixed_width.h"
#include "export/host_sessions.h"
#include "framework/queries/ext_query.h"
#include "platform/env.h"
#include "tools/log_file.h"
#include "tools/rounding.h"
#include "tools/text_helpers.h"

namespace rt::exporting::invoice {
namespace {

using framework::TExtQuery;
using tools::Currency;

// A null column keeps the field's default: empty text or pieces, VAT percent 0 and a default
// price.
ItemRow ReadRow(const TExtQuery& query) {
  ItemRow row;
  const db::Field text = query.FieldByName(u"TextOverWrite");
  if (!text.IsNull()) row.text = text.AsString();
  const db::Field vat = query.FieldByName(u"VATValue");
  if (!vat.IsNull()) row.vatPercent = static_cast<int>(vat.AsInteger());
  const db::Field price = query.FieldByName(u"PriceOverWrite");
  if (!price.IsNull()) row.price = price.AsCurrency();
  const db::Field pieces = query.FieldByName(u"Pieces");
  if (!pieces.IsNull()) row.pieces = pieces.AsString();
  return row;
}

}  // namespace

// A VAT percent of 0, also what a null VAT column gives, yields code 0, which NetAmount treats as
// no VAT.
int VatCode(int vatPercent) {
  switch (vatPercent) {
    case 6: return 1;
    case 12: return 2;
    case 25: return 3;
    default: return 0;
  }
}

// VatShare's result is taken as a percentage of the gross price. If it gives 20 at 25 percent, a
// gross 125.00 has VAT 25.00 and net 100.00.
Currency NetAmount(Currency price, int vatPercent) {
  // A rate without a VAT code of its own is written as code 00, no VAT: its
  // net amount is the whole price, so that the row adds up as coded.
  const long double share =
      VatCode(vatPercent) == 0 ? 0.0L : static_cast<long double>(tools::VatShare(vatPercent, 4)) / 100.0L;
  const Currency vat = Currency::FromExtended(price.ToExtended() * share);
  return tools::RoundToDecimals(price - vat, 2);
}

// FormatItemRecord repeats this choice inline, so both must change together.
String CustomerCode(std::int32_t codeSelector) { return codeSelector == 1 ? u"620" : u"600"; }

// Layout: RP, customer code (3), 29999, 1666, 16 blanks, text (45), VAT code (2), sign, net (14),
// sign, pieces (14), which adds up to 107 characters.
String FormatItemRecord(const ItemRow& row, std::int32_t codeSelector) {
  const Currency net = NetAmount(row.price, row.vatPercent);
  // Zero counts as positive ('0'), and the net's sign is written again before the pieces field.
  const char16_t sign = net < Currency() ? u'-' : u'0';

  String line;
  line.reserve(107);
  line += u"RP";
  line += codeSelector == 1 ? u"620" : u"600";  // CustomerCode
  line += u"29999";
  line += u"1666";
  line.append(4 + 5 + 4 + 3, u' ');
  AppendLeftAligned(line, row.text, 45);
  char digits[16];
  // VatCode gives 0 to 3, so a single digit, zero-padded to 00 through 03.
  const char* end = std::to_chars(digits, digits + sizeof digits, VatCode(row.vatPercent)).ptr;
  AppendRightAligned(line, String(static_cast<const char*>(digits), end), 2, u'0');
  line += sign;
  AppendAmountDigits(line, net, 14);
  line += sign;
  AppendRightAligned(line, row.pieces, 14, u'0');
  return line;
}

bool WriteItemRows(InvoiceRecord& record, ExportFile& file) {
  // Failures to reach the session or to create the query are the invoice
  // line's own.
  framework::TXState& state = ResolveHostSession(record.SessionState());
  auto query = std::make_unique<TExtQuery>(nullptr, &state);
  try {
    query->SQL().Clear();
    query->SQL().Add(u"SELECT * FROM Transactions WITH ( NOLOCK )");
    query->SQL().Add(u" WHERE ( InvoiceBillNumber = :BillNo");
    query->SQL().Add(u" AND ( ShowOnBillFlag = 1 )");
    query->SQL().Add(u" AND ( MovedDeleted = 0 )");
    query->SQL().Add(u" AND ( Payment NOT IN (1, 2)))");
    query->ParamByName(u"BillNo").value = db::Value::Integer(record.BillNumber());
    query->Open();
    query->First();
    const std::int32_t codeSelector = record.CodeSelector();
    const platform::AnsiCodec& ansi = platform::CurrentEnv().Ansi();
    while (!query->Eof()) {
      // Rows written before a later row fails are not taken back here.
      file.WriteRecord(ansi.Encode(FormatItemRecord(ReadRow(*query), codeSelector)));
      query->Next();
    }
  } catch (const std::exception& e) {
    tools::LogErrorWithReason(u"Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - ", e.what());
    return false;
  } catch (...) {
    tools::LogErrorWithReason(u"Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - ", "Unknown error");
    return false;
  }
  return true;
}

}  // namespace rt::exporting::invoice
