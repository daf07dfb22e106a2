/*
 * Closing the bookkeeping file on a month's last business date merges that month's daily PICB
 * files, in name order, into one monthly file named with the month name and the year. Daily files
 * that cannot be read are logged and skipped. A monthly file that cannot be created or fully
 * written makes the close return 0. MonthEndMergeTest builds on ExportTest, whose env fake
 * supplies month names, read failures and write faults, and whose LogMessages returns the logged
 * errors. RunDay drives one day through SetBookKeepingVars, open, header, one line and close, and
 * keeps the close result for each test to check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "export/month_end_merge.h"
#if defined(_WIN32)
#include "platform/win32/win32_time_locale.h"
#else
#include "platform/posix/posix_time_locale.h"
#endif
#include "tests/export/export_fixture.h"
#include "tools/date_helpers.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace rt::testing {
namespace {

using BK = BookKeepingOffsets;
using platform::testing::Exists;
using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

class MonthEndMergeTest : public ExportTest {
 protected:
  // The export folder is created and written into the record once. Every RunDay then writes its
  // files there.
  MonthEndMergeTest() : record(BK::kSize) {
    std::filesystem::create_directories(Folder());
    record.PutShortString(BK::kExportFolder, Folder());
  }

  std::string Folder() const { return dir.Join("export"); }
  std::string In(const std::string& name) const { return Folder() + "/" + name; }

  // A whole day's run through the exports: header and one posting.
  void RunDay(int year, int month, int day, const std::string& text) {
    // The added 0.25 puts a time of day into the date. It must not change which day or month the
    // files are named for.
    record.Put<double>(BK::kBusinessDate, tools::EncodeDate(year, month, day) + 0.25);
    ASSERT_EQ(SetBookKeepingVars(record.Reference(), 0), 1);
    ASSERT_EQ(OpenBookKeepingFile(record.Data()), 1);
    ASSERT_EQ(WriteBookKeepingHeader(record.Data()), 1);
    record.PutShortString(BK::kExportAccountNumber, "3010");
    record.PutShortString(BK::kAccountText, text);
    record.Put<std::int64_t>(BK::kAmount, 10000);
    ASSERT_EQ(WriteBookKeepingLine(record.Data()), 1);
    // The result is stored rather than asserted, because some tests expect the close to fail.
    closeResult = CloseBookKeepingFile(record.Data());
  }

  // The system's month names of a locale ("sv_SE.UTF-8" is "sv-SE" on Windows).
  void UseLocale(const std::string& name) {
#if defined(_WIN32)
    // The Windows name takes characters 0-1 and 3-4: "sv_SE.UTF-8" becomes "sv" + "-" + "SE".
    const platform::win32::Win32TimeLocale locale(std::wstring(name.begin(), name.begin() + 2) + L"-" +
                                                  std::wstring(name.begin() + 3, name.begin() + 5));
#else
    platform::posix::PosixTimeLocale locale(name);
    // When the locale is not installed, Name() differs from the request, and the test stops with a
    // hint.
    ASSERT_EQ(locale.Name(), name) << "locale " << name << " is not installed; run scripts/install-deps";
#endif
    // Slot m - 1 holds month m, so env.monthNames runs 0 to 11.
    for (int m = 1; m <= 12; ++m) env.monthNames[static_cast<std::size_t>(m - 1)] = locale.FullMonthName(m);
  }

  TestRecord record;
  RtBoolean closeResult = 0;
};

// MonthEndMerge is called directly. With no daily file, it reports success, creates nothing and
// logs nothing.
TEST_F(MonthEndMergeTest, NoDailyFileMeansNothingToDo) {
  record.Put<double>(BK::kBusinessDate, tools::EncodeDate(2014, 11, 30));
  exporting::BookKeepingRecord view(record.Data());
  EXPECT_TRUE(exporting::MonthEndMerge(view));
  EXPECT_FALSE(Exists(In("PICBNovember2014.TXT")));
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(MonthEndMergeTest, AnOrdinaryDayTouchesNoMonthlyFile) {
  // 29 November is not the month's last day, so the existing monthly file must stay as it was.
  WriteBytes(In("PICBNovember2014.TXT"), "left alone");
  RunDay(2014, 11, 29, "Logi");
  EXPECT_EQ(closeResult, 1);
  EXPECT_EQ(ReadBytes(In("PICBNovember2014.TXT")), "left alone");
}

TEST_F(MonthEndMergeTest, TheLastDayMergesEveryDailyFileOfTheMonthInNameOrder) {
  std::string expected;
  // Written out of order: the merge follows the names, which are the dates.
  for (int day : {3, 1, 2, 15}) {
    char name[32];
    std::snprintf(name, sizeof name, "PICB201412%02d.TXT", day);
    // name + 10 skips "PICB201412", so day 3 gives "A20141203\r\n21 day 3\r\n".
    const std::string content = "A201412" + std::string(name + 10, 2) + "\r\n21 day " + std::to_string(day) + "\r\n";
    WriteBytes(In(name), content);
  }
  // The November file belongs to another month, and "PICB2014121.TXT" is a character short, so
  // both stay out. "AB" does match and is merged.
  WriteBytes(In("PICB20141101.TXT"), "A20141101\r\nanother month\r\n");
  WriteBytes(In("PICB201412AB.TXT"), "AB file\r\n");
  WriteBytes(In("PICB2014121.TXT"), "too short a name\r\n");
  RunDay(2014, 12, 31, "Sista dagen \xE5");
  EXPECT_EQ(closeResult, 1);

  const std::string day31 = ReadBytes(In("PICB20141231.TXT"));
  EXPECT_EQ(ReadBytes(In("PICBDecember2014.TXT")),
            "A20141201\r\n21 day 1\r\n"
            "A20141202\r\n21 day 2\r\n"
            "A20141203\r\n21 day 3\r\n"
            "A20141215\r\n21 day 15\r\n" +
                day31 + "AB file\r\n");
  EXPECT_NE(day31.find("Sista dagen \xE5"), std::string::npos);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(MonthEndMergeTest, ThirtyOneDaysOfRunsMergeIntoOneFile) {
  std::string expected;
  for (int day = 1; day <= 31; ++day) {
    RunDay(2014, 12, day, "Dag " + std::to_string(day));
    EXPECT_EQ(closeResult, 1);
    char name[32];
    std::snprintf(name, sizeof name, "PICB201412%02d.TXT", day);
    expected += ReadBytes(In(name));
  }
  EXPECT_EQ(ReadBytes(In("PICBDecember2014.TXT")), expected);
  // Each day is an 11-byte header, "A" plus the date plus CRLF, and one 77-byte posting line.
  EXPECT_EQ(expected.size(), 31u * (11u + 77u));
}

TEST_F(MonthEndMergeTest, TheMonthlyFileIsNamedInTheLocalesLanguage) {
  struct Case {
    std::string locale;
    std::string monthly;
  };
  // The en_US name is capitalised and the sv_SE name is not, so each case expects a different file
  // name.
  const Case cases[] = {{"en_US.UTF-8", "PICBNovember2014.TXT"}, {"sv_SE.UTF-8", "PICBnovember2014.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    UseLocale(c.locale);
    RunDay(2014, 11, 30, "Logi");
    EXPECT_EQ(closeResult, 1);
    EXPECT_EQ(ReadBytes(In(c.monthly)), ReadBytes(In("PICB20141130.TXT")));
    // The monthly file is removed, so the next locale's case starts without it.
    std::filesystem::remove(In(c.monthly));
  }
}

// 29 February 2016 is the last day of a leap-year February. The stale monthly content and the
// first run's day are both gone: the monthly file equals the second run's daily file.
TEST_F(MonthEndMergeTest, ASecondCloseRebuildsTheMonthlyFileFromScratch) {
  WriteBytes(In("PICBFebruary2016.TXT"), "stale content from an earlier merge\r\n");
  RunDay(2016, 2, 29, "first");
  RunDay(2016, 2, 29, "second");
  EXPECT_EQ(closeResult, 1);
  EXPECT_EQ(ReadBytes(In("PICBFebruary2016.TXT")), ReadBytes(In("PICB20160229.TXT")));
}

TEST_F(MonthEndMergeTest, LinesGetCrLfAndKeepTheirBytes) {
  // LF, lone CR and CRLF each end a line and come out as CRLF. "line\r\r\n" is two endings, so it
  // leaves an empty line. A missing final ending is added, and an empty file adds nothing.
  WriteBytes(In("PICB20141101.TXT"), "unix\nlines\n\nempty above\r\nno end");
  WriteBytes(In("PICB20141102.TXT"), "old mac\rline\r\r\n");
  WriteBytes(In("PICB20141103.TXT"), "");
  RunDay(2014, 11, 30, "x");
  const std::string day30 = ReadBytes(In("PICB20141130.TXT"));
  EXPECT_EQ(ReadBytes(In("PICBNovember2014.TXT")),
            "unix\r\nlines\r\n\r\nempty above\r\nno end\r\n"
            "old mac\r\nline\r\n\r\n" +
                day30);
}

TEST_F(MonthEndMergeTest, AnUnreadableDailyFileIsReportedAndTheOthersMerged) {
  WriteBytes(In("PICB20141101.TXT"), "first\r\n");
  // A folder with a matching name and a read made to fail are each reported. The remaining files
  // are still merged, and the close returns 1.
  std::filesystem::create_directory(In("PICB20141102.TXT"));  // matches, but is a folder
  WriteBytes(In("PICB20141103.TXT"), "locked\r\n");
  env.failReadFor = {u"PICB20141103.TXT"};
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 1);
  EXPECT_EQ(ReadBytes(In("PICBNovember2014.TXT")), "first\r\n" + ReadBytes(In("PICB20141130.TXT")));

  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 2u);
  // rfind with position 0 only matches at the start, so this checks a prefix.
  EXPECT_EQ(messages[0].rfind("Error : Transfer error in file - \"PICB20141102.TXT\" - Cannot open \"", 0), 0u)
      << messages[0];
#if !defined(_WIN32)
  EXPECT_NE(messages[0].find("it is not a regular file"), std::string::npos) << messages[0];
#endif
  EXPECT_EQ(messages[1].rfind("Error : Transfer error in file - \"PICB20141103.TXT\" - ", 0), 0u) << messages[1];
}

TEST_F(MonthEndMergeTest, AMonthlyFileThatCannotBeCreatedFailsTheClose) {
  // A folder sitting at the monthly name blocks its creation, and the close fails with one
  // message.
  std::filesystem::create_directory(In("PICBNovember2014.TXT"));
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 0);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot transfer Bookkeeping Export daily files into a monthly file. "
                              "RaindanceTarnholme. - Cannot open \"",
                              0),
            0u)
      << messages[0];
  // The day's own file is closed and whole all the same.
  EXPECT_EQ(ReadBytes(In("PICB20141130.TXT")).size(), 11u + 77u);
}

TEST_F(MonthEndMergeTest, AWriteFailureKeepsTheWholeLinesWrittenAndFailsTheClose) {
  WriteBytes(In("PICB20141101.TXT"), "first day\r\n");
  WriteBytes(In("PICB20141102.TXT"), "second day\r\nline two\r\nline three\r\n");
  // The disk fills up in the middle of the second file's third line.
  env.writeFault = platform::testing::FakeEnv::WriteFault{u"PICBNovember", 11 + 12 + 10 + 4, false};
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 0);
  EXPECT_EQ(ReadBytes(In("PICBNovember2014.TXT")), "first day\r\nsecond day\r\nline two\r\n");
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(LogMessages()[0],
            "Error : Cannot transfer Bookkeeping Export daily files into a monthly file. RaindanceTarnholme. - "
            "Cannot write: No space left on device");
}

TEST_F(MonthEndMergeTest, AWriteFailureThatCannotBeCutBackStillFailsTheClose) {
  WriteBytes(In("PICB20141101.TXT"), "first day\r\n");
  // With the last flag true, the case the test's name describes, the close still fails with the
  // same single message.
  env.writeFault = platform::testing::FakeEnv::WriteFault{u"PICBNovember", 4, true};
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 0);
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(LogMessages()[0],
            "Error : Cannot transfer Bookkeeping Export daily files into a monthly file. RaindanceTarnholme. - "
            "Cannot write: No space left on device");
}

#if !defined(_WIN32)
// Links planted among the month's daily names are not merged: the monthly
// file would carry whatever they point to.
TEST_F(MonthEndMergeTest, LinksAndOtherNonFilesAmongTheDailyNamesAreNotMerged) {
  // Neither link is followed, and the FIFO is not opened. Each is reported in name order, and the
  // plain daily files are still merged with the close returning 1.
  WriteBytes(dir.Join("secret.txt"), "not for the accountants\r\n");
  WriteBytes(In("PICB20141101.TXT"), "first\r\n");
  std::filesystem::create_symlink(dir.Join("secret.txt"), In("PICB20141102.TXT"));
  std::filesystem::create_symlink(dir.Join("missing.txt"), In("PICB20141103.TXT"));
  // A reader would wait for ever on the FIFO.
  ASSERT_EQ(::mkfifo(In("PICB20141104.TXT").c_str(), 0600), 0);  // a reader would wait for ever
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 1);
  EXPECT_EQ(ReadBytes(In("PICBNovember2014.TXT")), "first\r\n" + ReadBytes(In("PICB20141130.TXT")));
  const std::vector<std::string> expected = {
      "Error : Transfer error in file - \"PICB20141102.TXT\" - Cannot open \"" + In("PICB20141102.TXT") +
          "\": it is a symbolic link, which is not followed",
      "Error : Transfer error in file - \"PICB20141103.TXT\" - Cannot open \"" + In("PICB20141103.TXT") +
          "\": it is a symbolic link, which is not followed",
      "Error : Transfer error in file - \"PICB20141104.TXT\" - Cannot open \"" + In("PICB20141104.TXT") +
          "\": it is not a regular file",
  };
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(MonthEndMergeTest, ALinkAtTheMonthlyNameIsNotWrittenThrough) {
  WriteBytes(dir.Join("elsewhere.txt"), "kept");
  // The link at the monthly name is refused. Its target keeps "kept", and the close returns 0.
  std::filesystem::create_symlink(dir.Join("elsewhere.txt"), In("PICBNovember2014.TXT"));
  RunDay(2014, 11, 30, "x");
  EXPECT_EQ(closeResult, 0);
  EXPECT_EQ(ReadBytes(dir.Join("elsewhere.txt")), "kept");
  const std::vector<std::string> expected = {
      "Error : Cannot transfer Bookkeeping Export daily files into a monthly file. RaindanceTarnholme. - "
      "Cannot open \"" +
      In("PICBNovember2014.TXT") + "\": it is a symbolic link, which is not followed"};
  EXPECT_EQ(LogMessages(), expected);
}
#endif

}  // namespace
}  // namespace rt::testing
