// Reading back what a run left behind: the daily file's posting records, the
// month-end file, the log lines; and the rounding the demo balances with.

#include "host/bookkeeping_run.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/demo.h"
#include "platform/ansi_codec.h"
#include "platform/testing/fake_env.h"

namespace rt::host {
namespace {

using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::ElementsAre;

// A posting record: "21", the amount's 15 digits at 58..72 and its sign at
// 73 (1-based), 75 characters in all.
std::string Record(const std::string& digits, char sign, const std::string& text = "Logi") {
  std::string record(75, ' ');
  record.replace(0, 2, "21");
  // The text starts at index 27, the 28th character, and lies between the record kind and the
  // amount.
  record.replace(27, text.size(), text);
  // Left-pads the digits with zeros to 15: "4825000" becomes eight zeros followed by "4825000".
  record.replace(57, 15, std::string(15 - digits.size(), '0') + digits);
  record[72] = sign;
  // "HO" fills the last two characters, making 75 in all.
  record.replace(73, 2, "HO");
  return record;
}

const rt::platform::AnsiCodec& Windows1252() {
  // Built once on first use and shared by every test in this file.
  static const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
  return codec;
}

// hundredths is the signed sum of the 15-digit amounts. In the third case, 4825000 - 145000 =
// 4680000. In the mixed case, the 74-character line and the line starting "31" are skipped, which
// leaves one record of 12. The maximum amount twice gives 1999999999999998.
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
  // 10,000 times 999999999999999 is about 1e19, beyond INT64_MAX (about 9.22e18), so the records
  // are still counted but the sum is nullopt.
  for (int i = 0; i < 10'000; ++i) file += Record("999999999999999", '+') + "\r\n";
  const PostingRecordSum sum = SumPostingRecords(file);
  EXPECT_EQ(sum.records, 10'000u);
  EXPECT_EQ(sum.hundredths, std::nullopt);
}

TEST(MonthlyFile, NameIsPicbMonthNameAndFourDigitYear) {
  const struct {
    const char* name;
    bool monthly;
  } cases[] = {
      {"PICBNovember2014.TXT", true},    {"PICBnovember2014.TXT", true},
      {"PICBM\xC3\xA4rz2015.TXT", true},  // März, UTF-8 on disk
      {"PICB20141130.TXT", false},       {"PICBNovember14.TXT", false},
      {"PICBNovember20144.TXT", false},  {"PICBNovember2014.txt", false},
      {"PICB2014.TXT", false},           {"PICBNov ember2014.TXT", false},
      {"xPICBNovember2014.TXT", false},  {"PICBNovember2014.TXT.bak", false},
  };
  // The name must be exactly PICB, a month name, four digits and ".TXT" in upper case, with
  // nothing before or after. The month's first letter may be lower case, and a month name with a
  // non-ASCII letter is read in UTF-8.
  for (const auto& c : cases) EXPECT_EQ(IsMonthlyFileName(c.name), c.monthly) << c.name;
}

TEST(DailyFile, IsNamedAfterTheBusinessDateInTheExportFolder) {
  DayInput day;
  day.year = 2014;
  day.month = 3;
  day.day = 7;
  day.exportFolder = "/hotel/export";
  // The date parts are zero-padded into YYYYMMDD, so month 3 and day 7 become 03 and 07.
  EXPECT_EQ(DailyFilePath(day), std::filesystem::path("/hotel/export/PICB20140307.TXT"));
}

TEST(Log, NameIsTheExecutablesFileNameUpToItsFirstDot) {
  EXPECT_EQ(LogNameFor("/opt/hotel/nightaudit"), "nightaudit");
  EXPECT_EQ(LogNameFor("/opt/hotel/NightAudit.exe"), "NightAudit");
  // Only the last path component counts, so the dot in "hotel.d" does not cut the name.
  EXPECT_EQ(LogNameFor("/opt/hotel.d/night.audit.exe"), "night");
}

TEST(Log, ShowsOnlyTheLinesAddedSinceItLooked) {
  TempFolder temp;
  const std::string earlier = temp.Join("20141129.nightaudit.Txt");
  const std::string today = temp.Join("20141130.nightaudit.Txt");
  WriteBytes(earlier, "old line\r\n");
  WriteBytes(today, "before the run\r\n");
  WriteBytes(temp.Join("20141130.other.Txt"), "another host\r\n");

  // The watch notes what the matching files already hold when it is made, so the first take is
  // empty.
  LogWatch watch(temp.Path(), "nightaudit");
  EXPECT_THAT(watch.TakeNewLines(Windows1252()), ::testing::IsEmpty());

  // The day's file is rewritten with the old line as its start, so only what follows it is new. A
  // later day's file of the same log name counts too, and a file of another name is ignored.
  WriteBytes(today, "before the run\r\n- 23:59:59,990\tInfo \t: \xD6resavrundning\r\n");
  WriteBytes(temp.Join("20141201.nightaudit.Txt"), "after midnight\r\n");
  WriteBytes(temp.Join("20141130.other.Txt"), "another host\r\nmore\r\n");
  // The code-page bytes come back as UTF-8, the line ends are dropped, and the earlier day's file
  // comes before the later one.
  EXPECT_THAT(watch.TakeNewLines(Windows1252()),
              ElementsAre("- 23:59:59,990\tInfo \t: \xC3\x96resavrundning", "after midnight"));
  // A second take with nothing written gives nothing: lines already shown are not shown again.
  EXPECT_THAT(watch.TakeNewLines(Windows1252()), ::testing::IsEmpty());
}

TEST(Amounts, HundredthsPrintWithTwoDecimals) {
  const struct {
    std::int64_t hundredths;
    const char* text;
  } cases[] = {{0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {123456, "1234.56"}, {INT64_MIN, "-92233720368547758.08"}};
  for (const auto& c : cases) EXPECT_EQ(FormatHundredths(c.hundredths), c.text);
}

TEST(Amounts, ExportedAmountsRoundToHundredthsTiesToEven) {
  const struct {
    std::int64_t count, exported;
  } cases[] = {
      {123'400, 123'400},  // already whole hundredths
      {1'250, 1'200},      // 0.125: an exact binary tie goes to even
      {3'750, 3'800},      // 0.375
      {-1'250, -1'200},
      {10'550, 10'500},  // 1.055 is a little below the tie in binary
      {10'650, 10'700},  // 1.065 a little above
      {1, 0},
      {-49, 0},
      {51, 100},
  };
  // Both the count and the result are in ten-thousandths: 1 is 0.0001 and rounds to 0, while 51 is
  // 0.0051 and rounds to 0.01, that is 100.
  for (const auto& c : cases) EXPECT_EQ(ExportedAmount(c.count), c.exported) << c.count;
}

}  // namespace
}  // namespace rt::host
