/*
 * Writes the daily invoice file PICI<YYYYMMDD>.TXT. Open creates the file in the record's file
 * area. Each WriteLine then adds one invoice as a block: START, the KP customer record, the HP
 * head record, the RU text record, the item rows and SLUT, each encoded to ANSI and written whole
 * through ExportFile::WriteRecord. Close takes the file out of the area and closes it.
 */
#include "export/invoice_file.h"

#include <string>

#include "export/export_file.h"
#include "export/fixed_width.h"
#include "export/invoice_items.h"
#include "tools/date_helpers.h"
#include "tools/text_helpers.h"

namespace rt::exporting::invoice {
namespace {

using tools::FillChars;
using tools::TakeRight;

String Decimal(std::int64_t value) { return FromAscii(std::to_string(value)); }

void WriteRecord(ExportFile& file, const String& fields) {
  file.WriteRecord(platform::CurrentEnv().Ansi().Encode(fields));
}

int CurrentYear() { return platform::CurrentEnv().Now().year; }

}  // namespace

String DailyFileName(const String& folder, tools::TDateTime businessDate) {
  return folder + platform::kPathDelimiter + u"PICI" + tools::FormatYYYYMMDD(businessDate) + u".TXT";
}

String NormalizeIdentityNumber(StringView identityNumber, int currentYear) {
  String value(identityNumber.substr(0, identityNumber.find(u'/')));
  // Each of the four characters is removed wherever it appears; the outer blanks go after.
  for (const char16_t removed : {u'-', u'(', u')', u' '}) value = tools::RemoveChar(value, StringView(&removed, 1));
  value = tools::Trim(value);

  // Example: ten characters "8501011234" in 2024 give year digits "24". "85" sorts after "24", so
  // "19" is prefixed and the value becomes "198501011234", twelve characters.
  if (value.size() == 10) {
    const String yearDigits = TakeRight(Decimal(currentYear), 2);
    value = (value.substr(0, 2) > yearDigits ? u"19" : u"20") + value;
  } else if (value.size() != 11 && !value.empty()) {
    // Eleven characters reach the field as they are.
    value.erase(0, 1);
  }
  return RightAligned(value, 12, u'x');
}

String FormatPostalCode(StringView postalCode) {
  const String compact = tools::RemoveChar(postalCode, u" ");
  if (compact.empty()) return compact;
  // Example: "123 45" compacts to "12345" and gives "123 45"; a three-digit code gives "123 " with
  // a trailing blank.
  return compact.substr(0, 3) + u" " + (compact.size() > 3 ? compact.substr(3, 2) : String());
}

String FormatCustomerRecord(const InvoiceRecord& record, int currentYear) {
  String line;
  line.reserve(201);
  line += u"KP";
  line += NormalizeIdentityNumber(record.IdentityNumber(), currentYear);
  line += LeftAligned(record.NamePart1() + u" " + record.NamePart2(), 35);
  // A blank 35-character field between the name and the address.
  line += FillChars(u' ', 35);
  line += LeftAligned(record.AddressLine(), 35);
  line += LeftAligned(FormatPostalCode(record.PostalCode()) + u" " + record.City(), 25);
  line += CustomerCode(record.CodeSelector());
  line += LeftAligned(record.CustomerText(), 27);
  line += LeftAligned(u"KundNr. : " + record.CustomerNumberText(), 27);
  return line;
}

String FormatHeadRecord(const InvoiceRecord& record, int currentYear) {
  const tools::TDateTime invoiceDate = record.InvoiceDate();
  String line;
  // 2+2+8+12+1+8+8+8+30+30+10 characters: the head record is 119 long.
  line.reserve(119);
  line += u"HP";
  line += FillChars(u' ', 2);
  line += RightAligned(Decimal(record.HeaderNumber()), 8, u'0');
  line += NormalizeIdentityNumber(record.IdentityNumber(), currentYear);
  line += u"D";
  line += u"00000000";
  line += tools::FormatYYYYMMDD(invoiceDate);
  // The due date is PaymentDays after the invoice date.
  line += tools::FormatYYYYMMDD(tools::AddDays(record.PaymentDays(), invoiceDate));
  line += LeftAligned(u"Nota Nummer : " + Decimal(record.BillNumber()), 30);
  line += LeftAligned(u"Bokningsnummer : " + Decimal(record.BookingNumber()), 30);
  line += FillChars(u' ', 5 + 2 + 3);
  return line;
}

String FormatTextRecord() { return u"RU" + LeftAligned(u"Vistelse p\u00E5 patienthotellet i Tarnholme", 50); }

void Open(InvoiceRecord& record) {
  const String folder = record.ExportFolder();
  FileArea(record.ExportFileArea()).OpenDailyFile(folder, DailyFileName(folder, record.BusinessDate()));
}

bool WriteLine(InvoiceRecord& record) {
  // A skipped invoice writes nothing and reports True, without needing an open file.
  if (record.SkipKey() == kSkipKey) return true;
  // Throws "File not open" when Open was not called or failed.
  ExportFile& file = FileArea(record.ExportFileArea()).File();
  // Read once per invoice, so the customer and head records normalise the identity number against
  // the same year.
  const int year = CurrentYear();
  WriteRecord(file, u"START");
  WriteRecord(file, FormatCustomerRecord(record, year));
  WriteRecord(file, FormatHeadRecord(record, year));
  WriteRecord(file, FormatTextRecord());
  // A false from the item rows is passed on, and no SLUT record follows.
  if (!WriteItemRows(record, file)) return false;
  WriteRecord(file, u"SLUT");
  return true;
}

void Close(InvoiceRecord& record) {
  // Detach empties the area before Close runs, so a failed close still leaves the area closed;
  // with nothing open, Detach throws "File not open".
  std::unique_ptr<ExportFile> file = FileArea(record.ExportFileArea()).Detach();
  file->Close();
}

}  // namespace rt::exporting::invoice
