/*
 * Checks bookkeeping export records one at a time, then checks each day's total. A header opens a
 * day in the report, and each posting adds its signed amount to the last day opened. Once every
 * record has been seen, each day with a known sum is compared with the control total. Problems are
 * reported through the RecordChecks base, which the checker copies and extends with the control
 * total and the report it fills.
 */
#include "host/bookkeeping_checks.h"

#include <utility>

#include "host/hundredths.h"

namespace rt::host::verify {

namespace {

constexpr std::size_t kHeaderWidth = 9, kPostingWidth = 75;

class BookkeepingChecks : public RecordChecks {
 public:
  BookkeepingChecks(const RecordChecks& checks, std::int64_t controlTotal, VerifyReport& report)
      : RecordChecks(checks), controlTotal_(controlTotal), report_(report) {}

  void CheckBookkeeping(const std::vector<Record>& records) {
    for (const Record& record : records) {
      // The header test runs first, so any record starting with "A" is a header whatever its
      // width. A record starting with "21", or exactly 75 bytes long, is taken as a posting, and
      // its own width or type check reports what is wrong.
      if (record.bytes.starts_with("A")) {
        CheckHeader(record);
      } else if (record.bytes.starts_with("21") || record.bytes.size() == kPostingWidth) {
        CheckPosting(record);
      } else {
        Problem(record.line, "unknown record " + ShownStart(record.bytes) +
                                 ": expected a header (\"A\" and a date) or a posting record "
                                 "(\"21\")");
      }
    }
    for (const BookkeepingDay& day : report_.days) {
      const std::string what = "day " + day.date + ": ";
      // An empty sum means an addition overflowed in CheckPosting. The problem is placed on the
      // day's header line.
      if (!day.hundredths) {
        Problem(day.headerLine, what + "the postings' sum leaves the range of 64-bit hundredths");
      } else if (*day.hundredths != controlTotal_) {
        Problem(day.headerLine, what + "the postings sum to " + FormatHundredths(*day.hundredths) +
                                    ", expected the control total " + FormatHundredths(controlTotal_));
      }
    }
  }

  void CheckHeader(const Record& record) {
    ExpectWidth(record, "header", kHeaderWidth);
    ExpectDate(record, "date", 2);
    BookkeepingDay day;
    day.headerLine = record.line;
    // The date is the eight bytes after the "A", made readable with the codec.
    day.date = Readable(record.bytes.substr(1, 8), codec_);
    report_.days.push_back(std::move(day));
  }

  void CheckPosting(const Record& record) {
    ExpectWidth(record, "posting", kPostingWidth);
    ExpectText(record, "type", 1, "21");
    ExpectBlanks(record, 19, 9);
    const auto digits = ExpectDigits(record, "amount", 58, 15);
    const auto sign = ExpectOneOf(record, "sign", 73, 1, {"+", "-"});
    ExpectText(record, "HO", 74, "HO");

    // The first record is a header, so a posting always has its day.
    BookkeepingDay& day = report_.days.back();
    ++day.postings;
    // The posting is counted even when its amount or sign is unreadable. Once a day's sum has
    // overflowed it stays empty, so later postings cannot restore it. For example, a sum of 1000
    // plus amount 250 with sign "-" becomes 750.
    if (!digits || !sign || !day.hundredths) return;
    std::int64_t amount = 0;
    for (char c : *digits) amount = amount * 10 + (c - '0');  // 15 digits always fit
    std::int64_t sum = 0;
    if (__builtin_add_overflow(*day.hundredths, (*sign == "-" ? -amount : amount), &sum)) {
      day.hundredths.reset();
    } else {
      day.hundredths = sum;
    }
  }

 private:
  const std::int64_t controlTotal_;
  VerifyReport& report_;
};

}  // namespace

void CheckBookkeepingRecords(const std::vector<Record>& records, const RecordChecks& checks, std::int64_t controlTotal,
                             VerifyReport& report) {
  BookkeepingChecks(checks, controlTotal, report).CheckBookkeeping(records);
}

}  // namespace rt::host::verify
