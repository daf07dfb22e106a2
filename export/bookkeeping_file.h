#pragma once
// The daily bookkeeping file PICB<YYYYMMDD>.TXT: a header record and one
// 75-character posting record per posting, CR LF after each, in the ANSI code
// page. Each function throws on failure; the exported functions log and
// report False.

#include <string>

#include "export/host_record.h"
#include "tools/currency.h"

namespace rt::exporting::bookkeeping {

// <folder>/PICB<YYYYMMDD>.TXT; the folder as the host gave it, untrimmed.
String DailyFileName(const String& folder, tools::TDateTime businessDate);

// The fields of one posting record.
struct Posting {
  String exportAccountNumber;
  String exportDepartmentNumber;
  std::int32_t exportProjectCode = 0;
  String accountText;
  tools::Currency amount;
};

// The 75 characters of a posting record, without CR LF, and its rounded amount.
String FormatPostingRecord(const Posting& posting, tools::Currency& roundedAmount);

void SetVars(BookKeepingRecord& record);
void Open(BookKeepingRecord& record);
void WriteHeader(BookKeepingRecord& record);
void WriteLine(BookKeepingRecord& record);
// Balances the file against ControlTotal: a difference gets a balancing line
// on the account for decimal differences. True also when no line could be
// written (logged); throws when the database cannot even be asked.
bool WriteFooter(BookKeepingRecord& record);
// Closes the file; on the last day of the month returns the merge's result.
bool Close(BookKeepingRecord& record);

}  // namespace rt::exporting::bookkeeping
