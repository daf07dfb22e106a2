#pragma once
// On the last day of a month the day's close gathers all daily bookkeeping
// files of the month into PICB<full month name><YYYY>.TXT in the same folder,
// rebuilt from scratch each time.

#include "export/host_record.h"

namespace rt::exporting {

// <folder>/PICB<MMMM><YYYY>.TXT, MMMM being the locale's full month name.
String MonthlyFileName(const String& folder, tools::TDateTime businessDate);
// PICB<YYYYMM>??.TXT
String DailyFilePattern(tools::TDateTime businessDate);

// Logs its own failures; False only when the monthly file cannot be made.
bool MonthEndMerge(BookKeepingRecord& record) noexcept;

}  // namespace rt::exporting
