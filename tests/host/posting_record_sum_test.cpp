// Reading back the posting records of a daily file: how many, and the sum of
// their amounts.

#include "host/posting_record_sum.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rt::host {
namespace {

// A posting record: "21", the amount's 15 digits at 58..72 and its sign at
// 73 (1-based), 75 characters in all.
std::string Record(const std::string& digits, char sign, const std::string& text = "Logi") {
  std::string record(75, ' ');
  record.replace(0, 2, "21");
  record.replace(27, text.size(), text);
  record.replace(57, 15, std::string(15 - digits.size(), '0') + digits);
  record[72] = sign;
  record.replace(73, 2, "HO");
  return record;
}

TEST(PostingRecords, SumsSignedAmountsOfPostingRecordsOnly) {
  const struct {
    std::string file;
    std::size_t records;
    std::int64_t hundredths;
  } cases[] = {
      {"", 0, 0},
      {"A20141130\r\n", 0, 0},
      {"A20141130\r\n" + Record("4825000", '+') + "\r\n" + Record("145000", '-') + "\r\n", 2, 4825000 - 145000},
      // The last record may lack its line end.
      {Record("105", '+') + "\r\n" + Record("1", '-'), 2, 104},
      // Lines of another length or kind are not posting records.
      {Record("100", '+').substr(0, 74) + "\r\n" + "31" + Record("7", '+').substr(2) + "\r\n" + Record("12", '+') +
           "\r\n",
       1, 12},
      // Nor are records whose amount or sign is unreadable.
      {Record("12a", '+') + "\r\n" + Record("12", ' ') + "\r\n", 0, 0},
      {Record("999999999999999", '+') + "\r\n" + Record("999999999999999", '+') + "\r\n", 2, 1999999999999998},
  };
  for (const auto& c : cases) {
    const PostingRecordSum sum = SumPostingRecords(c.file);
    EXPECT_EQ(sum.records, c.records) << c.file;
    EXPECT_EQ(sum.hundredths, c.hundredths) << c.file;
  }
}

TEST(PostingRecords, ASumBeyondInt64IsReportedAsUnknown) {
  std::string file;
  for (int i = 0; i < 10'000; ++i) file += Record("999999999999999", '+') + "\r\n";
  const PostingRecordSum sum = SumPostingRecords(file);
  EXPECT_EQ(sum.records, 10'000u);
  EXPECT_EQ(sum.hundredths, std::nullopt);
}

}  // namespace
}  // namespace rt::host
