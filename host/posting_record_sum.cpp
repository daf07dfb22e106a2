/*
 * Reads a daily file back record by record, split at CR LF, counting posting records and summing
 * their signed amounts. A record counts only when it has 75 characters, starts with "21", has 15
 * digits at 58..72 and a + or - at 73. Anything else is skipped silently.
 */
#include "host/posting_record_sum.h"

#include "host/digits.h"

namespace rt::host {

PostingRecordSum SumPostingRecords(std::string_view fileBytes) {
  PostingRecordSum sum;
  std::int64_t total = 0;
  bool overflow = false;
  while (!fileBytes.empty()) {
    const auto end = fileBytes.find("\r\n");
    const std::string_view record = fileBytes.substr(0, end);
    fileBytes.remove_prefix(end == std::string_view::npos ? fileBytes.size() : end + 2);
    // Amount digits at 58..72 and the sign at 73, counted from 1.
    if (record.size() != 75 || record.substr(0, 2) != "21") continue;
    const std::string_view digits = record.substr(57, 15);
    const char sign = record[72];
    if (!AllDigits(digits) || (sign != '+' && sign != '-')) continue;
    std::int64_t amount = 0;
    // 15 digits stay below 10^15, far under the int64 limit of about 9.2e18.
    for (char c : digits) amount = amount * 10 + (c - '0');  // 15 digits always fit
    ++sum.records;
    // After the first overflow the flag stays set and total is no longer added to, while records
    // are still counted.
    overflow = overflow || __builtin_add_overflow(total, sign == '-' ? -amount : amount, &total);
  }
  if (overflow) {
    sum.hundredths.reset();
  } else {
    sum.hundredths = total;
  }
  return sum;
}

}  // namespace rt::host
