#pragma once
// The daily invoice file PICI<YYYYMMDD>.TXT: per invoice a block of START,
// KP (customer), HP (invoice head), RU (text), one RP per item row and SLUT,
// CR LF after each record, in the ANSI code page. Each function throws on
// failure; the exported functions log and report False.

#include "export/host_record.h"
#include "platform/env.h"

namespace rt::exporting::invoice {

// The skip key that suppresses an invoice.
inline constexpr std::int32_t kSkipKey = 1665600;

// <folder>/PICI<YYYYMMDD>.TXT; the folder as the host gave it, untrimmed.
String DailyFileName(const String& folder, tools::TDateTime businessDate);

// The identity number as 12 characters: the part before any "/", without
// "-", "(", ")" and blanks; ten characters get the century (the current
// year's last two digits decide), and the result is right-aligned in "x".
String NormalizeIdentityNumber(StringView identityNumber, int currentYear);
// "12345" and "123 45" both give "123 45".
String FormatPostalCode(StringView postalCode);

String FormatCustomerRecord(const InvoiceRecord& record, int currentYear);
String FormatHeadRecord(const InvoiceRecord& record, int currentYear);
String FormatTextRecord();

void Open(InvoiceRecord& record);
// True when the block is complete or the invoice is skipped; false when its
// item rows failed (logged by them).
bool WriteLine(InvoiceRecord& record);
void Close(InvoiceRecord& record);

}  // namespace rt::exporting::invoice
