#include "export/bookkeeping_file.h"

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

using tools::CopyRange;
using tools::Currency;
using tools::FillChars;


void WriteText(BookKeepingRecord& record, const String& text) {
  FileArea(record.ExportFileArea()).File().WriteRecord(platform::CurrentEnv().Ansi().Encode(text));
}

}  // namespace

String DailyFileName(const String& folder, tools::TDateTime businessDate) {
  return folder + platform::kPathDelimiter + u"PICB" + tools::FormatYYYYMMDD(businessDate) + u".TXT";
}

String FormatPostingRecord(const Posting& posting, Currency& roundedAmount) {
  const String projectCode = FromAscii(std::to_string(posting.exportProjectCode));
  roundedAmount = tools::RoundToDecimals(posting.amount, 2);
  const std::int64_t count = roundedAmount.Count();
  const std::uint64_t hundredths = (count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count)) / 100;

  String line;
  line.reserve(75);
  line += u"21";
  line += RightAligned(posting.exportAccountNumber, 5, u' ');
  line += RightAligned(posting.exportDepartmentNumber, 5, u' ');
  line += projectCode.substr(0, 1);
  line += RightAligned(CopyRange(projectCode, 2, 6), 5, u' ');
  line += FillChars(u' ', 5);
  line += FillChars(u' ', 4);
  line += LeftAligned(posting.accountText, 30);
  line += RightAligned(FromAscii(std::to_string(hundredths)), 15, u'0');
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
  FileArea(record.ExportFileArea()).OpenDailyFile(folder, DailyFileName(folder, record.BusinessDate()));
}

void WriteHeader(BookKeepingRecord& record) {
  WriteText(record, u"A" + tools::FormatYYYYMMDD(record.BusinessDate()) + u"\r\n");
}

void WriteLine(BookKeepingRecord& record) {
  const Posting posting{record.ExportAccountNumber(), record.ExportDepartmentNumber(), record.ExportProjectCode(),
                        record.AccountText(), record.Amount()};
  Currency rounded;
  const String line = FormatPostingRecord(posting, rounded) + u"\r\n";
  const Currency newSum = RunningSum() + rounded;
  // The amount counts only once its record is in the file.
  WriteText(record, line);
  SetRunningSum(newSum);
}

bool WriteFooter(BookKeepingRecord& record) {
  const Currency difference = tools::RoundToDecimals(record.ControlTotal() - RunningSum(), 2);
  if (difference == Currency()) {
    SetRunningSum(difference);
    tools::LogError(u"Info : No diff tonight.");
    return true;
  }
  // The balancing line carries the difference itself, so that the day's
  // amounts add up to the control total. The running sum holds what is
  // still to post, with the sign the line's amount cancels: zero once the
  // line is written.
  SetRunningSum(-difference);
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
