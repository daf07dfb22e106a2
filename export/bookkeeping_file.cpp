#include "export/bookkeeping_file.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "export/balancing_line.h"
#include "export/export_error.h"
#include "export/export_file.h"
#include "export/fixed_width.h"
#include "export/month_end_merge.h"
#include "export/running_sum.h"
#include "platform/env.h"
#include "tools/log_file.h"
#include "tools/rounding.h"
#include "tools/text_helpers.h"

namespace rt::exporting::bookkeeping {
namespace {

using tools::Currency;

void WriteRecord(BookKeepingRecord& record, const String& fields) {
  FileArea(record.ExportFileArea()).File().WriteRecord(platform::CurrentEnv().Ansi().Encode(fields));
}

}  // namespace

String DailyFileName(const String& folder, tools::TDateTime businessDate) {
  return folder + platform::kPathDelimiter + u"PICB" + tools::FormatYYYYMMDD(businessDate) + u".TXT";
}

String FormatPostingRecord(const Posting& posting, Currency& roundedAmount) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, posting.exportProjectCode).ptr;
  const String projectCode(static_cast<const char*>(digits), end);
  roundedAmount = tools::RoundToDecimals(posting.amount, 2);

  String line;
  line.reserve(75);
  line += u"21";
  AppendRightAligned(line, posting.exportAccountNumber, 5, u' ');
  AppendRightAligned(line, posting.exportDepartmentNumber, 5, u' ');
  line += StringView(projectCode).substr(0, 1);
  AppendRightAligned(line, StringView(projectCode).substr(std::min<std::size_t>(1, projectCode.size()), 5), 5, u' ');
  line.append(5 + 4, u' ');
  AppendLeftAligned(line, posting.accountText, 30);
  AppendAmountDigits(line, roundedAmount, 15);
  line += posting.amount > Currency() ? u'+' : u'-';  // the sign of the amount as given, before rounding
  line += u"HO";
  return line;
}

void SetVars(BookKeepingRecord& record) {
  record.SetSeparator();
  SetRunningSum(Currency());
}

void Open(BookKeepingRecord& record) {
  const String folder = record.ExportFolder();
  const String path = DailyFileName(folder, record.BusinessDate());
  // The running sum is the sum of the amounts in the open file; the open
  // starts the file anew, and with it the sum.
  SetRunningSum(Currency());
  FileArea(record.ExportFileArea()).OpenDailyFile(folder, path);
}

void WriteHeader(BookKeepingRecord& record) {
  WriteRecord(record, u"A" + tools::FormatYYYYMMDD(record.BusinessDate()));
}

void WriteLine(BookKeepingRecord& record) {
  const Posting posting{record.ExportAccountNumber(), record.ExportDepartmentNumber(), record.ExportProjectCode(),
                        record.AccountText(), record.Amount()};
  Currency rounded;
  const String fields = FormatPostingRecord(posting, rounded);
  const Currency newSum = RunningSum() + rounded;
  // The amount counts only once its record is in the file.
  WriteRecord(record, fields);
  SetRunningSum(newSum);
}

bool WriteFooter(BookKeepingRecord& record) {
  // The running sum is what the file holds, so the difference is what the
  // file still lacks: after a balancing line a second footer finds none, and
  // after a line that could not be written a retry posts the same one.
  const Currency difference = tools::RoundToDecimals(record.ControlTotal() - RunningSum(), 2);
  if (difference == Currency()) {
    tools::LogError(u"Info : No diff tonight.");
    return true;
  }
  // The balancing line carries the difference itself, so that the day's
  // amounts add up to the control total.
  if (balancing::FillFromDifferenceAccount(record, difference)) {
    // Logs its own failure, which leaves the footer's result alone.
    WriteBookKeepingLine(record.At(0));
  }
  return true;
}

bool Close(BookKeepingRecord& record) {
  std::unique_ptr<ExportFile> file = FileArea(record.ExportFileArea()).Detach();
  file->Close();
  if (tools::IsLastDayOfMonth(record.BusinessDate())) return MonthEndMerge(record);
  return true;
}

}  // namespace rt::exporting::bookkeeping
