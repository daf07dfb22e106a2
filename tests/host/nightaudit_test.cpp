// The built nightaudit program, run as the operator runs it: a child process
// in its own working folder, judged by its exit status and the files it
// leaves.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/day_input.h"
#include "host/export_file_names.h"
#include "host/hundredths.h"
#include "host/posting_record_sum.h"
#include "platform/ansi_codec.h"
#include "platform/testing/fake_env.h"
#include "platform/text.h"
#include "tests/host/nightaudit_runner.h"

namespace rt::host {
namespace {

namespace fs = std::filesystem;
using rt::platform::testing::ReadBytes;
using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::HasSubstr;

using rt::host::testing::Outcome;
using rt::host::testing::RunNightaudit;

// One codec, built on first use and shared by every call.
const rt::platform::AnsiCodec& Windows1252() {
  static const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
  return codec;
}

// Lists the names in the folder that IsMonthlyFileName accepts, in directory order.
std::vector<std::string> MonthlyFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (IsMonthlyFileName(entry.path().filename().string())) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// Runs the demo with the temporary folder as both output and working folder. It must succeed,
// leave both daily bookkeeping files and exactly one non-empty monthly file, and name that monthly
// file in its output.
TEST(Nightaudit, DemoExportsBothDaysAndMergesTheMonth) {
  TempFolder temp;
  const Outcome run = RunNightaudit({"demo", "--out", temp.Path()}, temp.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const std::string exportFolder = temp.Join("export");
  EXPECT_TRUE(fs::is_regular_file(exportFolder + "/PICB20141129.TXT"));
  ASSERT_TRUE(fs::is_regular_file(exportFolder + "/PICB20141130.TXT"));
  const std::vector<std::string> monthly = MonthlyFilesIn(exportFolder);
  ASSERT_EQ(monthly.size(), 1u);
  EXPECT_GT(fs::file_size(exportFolder + "/" + monthly[0]), 0u);
  EXPECT_THAT(run.out, HasSubstr(monthly[0]));

  // The header, then one 75-character record per posting, each with CR LF.
  const std::string file = ReadBytes(exportFolder + "/PICB20141130.TXT");
  // The file starts with a header line of "A" and the business date.
  const std::string header = "A20141130\r\n";
  ASSERT_EQ(file.substr(0, header.size()), header);
  const std::string records = file.substr(header.size());
  // Each record is 75 characters plus CR LF, 77 bytes in all, so the rest must be a multiple of
  // 77, and no CR or LF may appear inside the 75 characters.
  ASSERT_EQ(records.size() % 77, 0u) << file;
  for (std::size_t at = 0; at < records.size(); at += 77) {
    const std::string record = records.substr(at, 77);
    EXPECT_EQ(record.substr(75), "\r\n") << record;
    EXPECT_EQ(record.substr(0, 75).find_first_of("\r\n"), std::string::npos) << record;
  }

  // The day's rounded postings missed the control total by a hundredth: one
  // balancing record beyond the postings, and together they add up to the
  // control total the demo wrote.
  const DayInput day = LoadDayInput(temp.Join("2014-11-30.json"), Windows1252());
  // One record per posting, plus the balancing record.
  EXPECT_EQ(records.size() / 77, day.postings.size() + 1);
  const PostingRecordSum sum = SumPostingRecords(file);
  ASSERT_TRUE(sum.hundredths.has_value());
  // The control total is 100 times the sum in hundredths, so the two are kept in units a factor of
  // 100 apart; the output prints the sum formatted by FormatHundredths.
  EXPECT_EQ(*sum.hundredths * 100, day.controlTotal);
  EXPECT_THAT(run.out, HasSubstr(FormatHundredths(*sum.hundredths)));

  // The log landed in the working folder, and every line of it was shown.
  std::vector<fs::path> logs;
  // The log goes under Logs in the working folder, and there must be exactly one, named after the
  // program.
  for (const auto& entry : fs::directory_iterator(temp.Join("Logs"))) logs.push_back(entry.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs[0].filename().string().ends_with(".nightaudit.Txt")) << logs[0];
  // The log is stored in Windows-1252, so it is decoded to UTF-8 before its lines are compared
  // with the program's output.
  const std::string log = ToUtf8(Windows1252().Decode(ReadBytes(logs[0].string())));
  std::size_t shownLines = 0;
  // Splits the log on LF, drops a trailing CR and skips empty lines; every remaining line must
  // appear in the output.
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      EXPECT_THAT(run.out, HasSubstr(line));
      ++shownLines;
    }
    start = end + 1;
  }
  EXPECT_GT(shownLines, 0u);
}

// The export folder "../exported" is resolved against the day file's folder "days", giving
// temp/exported, not against the working folder "work". A one-posting day leaves no monthly file,
// and the output names the file with the platform's separators.
TEST(Nightaudit, ARelativeExportFolderFollowsTheDayFileNotTheWorkingFolder) {
  TempFolder temp;
  fs::create_directories(temp.Join("days"));
  fs::create_directories(temp.Join("work"));
  WriteBytes(temp.Join("days/day.json"), R"({
    "businessDate": "2014-11-12", "controlTotal": "100.00", "exportFolder": "../exported",
    "postings": [{"exportAccountNumber": "3010", "accountText": "Logi", "amount": "100"}]})");

  const Outcome run =
      RunNightaudit({"run", temp.Join("days/day.json"), "--library", RT_TEST_LIBRARY_PATH}, temp.Join("work"));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_regular_file(temp.Join("exported/PICB20141112.TXT")));
  EXPECT_FALSE(fs::exists(temp.Join("work/exported")));
  EXPECT_THAT(run.out, HasSubstr(fs::path(temp.Join("exported/PICB20141112.TXT")).make_preferred().string()));
  EXPECT_THAT(MonthlyFilesIn(temp.Join("exported")), ::testing::IsEmpty());
}

TEST(Nightaudit, ABadDayFileStopsEverythingWithStatusTwo) {
  TempFolder temp;
  WriteBytes(temp.Join("bad.json"), R"({
    "businessDate": "2014-11-30", "controlTotal": "12.34", "exportFolder": "out",
    "postings": [{"exportAccountNumber": "3010", "amount": "12.34"},
                 {"exportAccountNumber": "3020", "amount": "12.34567"}]})");

  // The second amount has five decimals; the error names the file, the JSON path and the rejected
  // text. Status 2 comes before the export folder or the Logs folder is created.
  const Outcome run = RunNightaudit({"run", "bad.json"}, temp.Path());
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  EXPECT_THAT(run.err, HasSubstr("bad.json: postings[1].amount: \"12.34567\""));
  EXPECT_FALSE(fs::exists(temp.Join("out")));
  EXPECT_FALSE(fs::exists(temp.Join("Logs")));
}

// Every bad invocation, including a library file that doesn't exist, must give status 2 while
// --help gives 0, and none of them may create the day's export folder "out".
TEST(Nightaudit, BadUsageAndAMissingLibraryGiveStatusTwo) {
  TempFolder temp;
  WriteBytes(temp.Join("day.json"), R"({"businessDate": "2014-11-30", "controlTotal": "0",
    "exportFolder": "out", "postings": []})");
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"run"}, 2},
      {{"run", "day.json", "other.json"}, 2},
      {{"run", "missing.json"}, 2},
      {{"audit", "day.json"}, 2},
      {{"demo", "--bogus"}, 2},
      {{"run", "day.json", "--library", temp.Join("nothing.so")}, 2},
      {{"--help"}, 0},
  };
  for (const auto& c : cases) {
    const Outcome run = RunNightaudit(c.args, temp.Path());
    // PrintToString shows the failing case's arguments.
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.out << run.err;
  }
  EXPECT_FALSE(fs::exists(temp.Join("out")));
}

}  // namespace
}  // namespace rt::host
