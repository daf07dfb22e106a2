/*
 * Tests the RaindanceTarnholme bookkeeping export end to end. A fixture fills a TestRecord at
 * BookKeepingOffsets positions and then drives SetBookKeepingVars, OpenBookKeepingFile,
 * WriteBookKeepingHeader, WriteBookKeepingLine, WriteBookKeepingFooter and CloseBookKeepingFile;
 * in every case shown these return 1 on success and 0 on failure. The daily file is read back byte
 * for byte against an 11-byte header line and 77-byte posting records. The log and
 * exporting::RunningSum are checked to agree with what the file holds. Faults come from the
 * fixture's fake environment and the file system: refused opens, short writes, blocked folders,
 * links, pipes and bad dates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "export/running_sum.h"
#include "tests/export/export_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace rt::testing {
namespace {

using BK = BookKeepingOffsets;
using platform::testing::Exists;
using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

// Business dates are day serials where 41971 is 28 November 2014. The tests add fractions such as
// 0.5 and 0.99 to show that only the whole day names the file.
constexpr double k28November2014 = 41971.0;
constexpr double k30November2014 = 41973.0;

// One posting as a test supplies it; Fill copies it into the record's export fields before each
// WriteBookKeepingLine.
struct PostingInput {
  std::string account;
  std::string department;
  std::int32_t projectCode;
  std::string text;     // Windows-1252 bytes
  std::int64_t amount;  // ten-thousandths
};

class BookKeepingTest : public ExportTest {
 protected:
  // The record starts with an export folder under the test directory and a date on 28 November, so
  // Begin succeeds with no further setup. Tests that need another folder or day change these
  // fields before calling Begin.
  BookKeepingTest() : record(BK::kSize) {
    record.PutShortString(BK::kExportFolder, Folder());
    record.Put<double>(BK::kBusinessDate, k28November2014 + 0.5);
  }

  std::string Folder() const { return dir.Join("Ekonomi/Export"); }
  // The name as the library builds it.
  std::string DailyFile(const std::string& date = "20141128") const { return Folder() + kSep + "PICB" + date + ".TXT"; }

  void Fill(const PostingInput& p) {
    record.PutShortString(BK::kExportAccountNumber, p.account);
    record.PutShortString(BK::kExportDepartmentNumber, p.department);
    record.Put<std::int32_t>(BK::kExportProjectCode, p.projectCode);
    record.PutShortString(BK::kAccountText, p.text);
    record.Put<std::int64_t>(BK::kAmount, p.amount);
  }

  // True only when WriteBookKeepingLine returns exactly 1; a refused amount, a closed file or a
  // failed write all give false.
  bool Line(const PostingInput& p) {
    Fill(p);
    return WriteBookKeepingLine(record.Data()) == 1;
  }

  // The order matters: SetBookKeepingVars starts a new running sum, the open creates the daily
  // file, and the "A" plus date header must precede any posting.
  void Begin() {
    ASSERT_EQ(SetBookKeepingVars(record.Reference(), 0), 1);
    ASSERT_EQ(OpenBookKeepingFile(record.Data()), 1);
    ASSERT_EQ(WriteBookKeepingHeader(record.Data()), 1);
  }

  TestRecord record;
};

// 75 characters and CR LF, checked so that a typo in an expectation shows as such.
std::string Record(const std::string& text) {
  // The header is 11 bytes and each record is 77 bytes with its CR LF; the fault tests size their
  // byte limits from these two numbers.
  EXPECT_EQ(text.size(), 75u) << "[" << text << "]";
  return text + "\r\n";
}

TEST_F(BookKeepingTest, WritesTheHeaderAndPostingRecordsByteForByte) {
  Begin();
  const PostingInput postings[] = {
      {"3010", "110", 12345, "Logi", 12345000},                        // 1234.50
      {"1234567", "", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", -999900},  // -99.99, text of 31
      {"3020", "1", -5, "Frukost \xE5\xE4\xF6 \x80", 10550},           // 1.055 -> 1.05
      {"", "98765432", 1234567, "", 40},                               // 0.004
      {"30", "7", 7, "Noll", 0},                                       // exactly zero
      {"9", "9", 99, "Stort", 99'999'999'999'999'900},                 // 9 999 999 999 999.99
  };
  for (const PostingInput& p : postings) ASSERT_TRUE(Line(p));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);

  // Account and department keep their last five characters ("1234567" becomes "34567"), and texts
  // are cut to 30 characters. The amount is 15 digits of hundredths followed by its sign. An exact
  // zero is written with "-", while 40 (0.004) truncates to zero and keeps "+".
  const std::string expected =
      std::string("A20141128\r\n") +
      Record("21 3010  1101 2345         Logi                          000000000123450+HO") +
      Record("2134567     0              ABCDEFGHIJKLMNOPQRSTUVWXYZ1234000000000009999-HO") +
      Record("21 3020    1-    5         Frukost \xE5\xE4\xF6 \x80                 000000000000105+HO") +
      Record(
          "21     654321234"
          "56         "
          "                              000000000000000+HO") +
      Record("21   30    77              Noll                          000000000000000-HO") +
      Record("21    9    99    9         Stort                         999999999999999+HO");
  EXPECT_EQ(ReadBytes(DailyFile()), expected);
  EXPECT_TRUE(LogMessages().empty());
  // 1234.50 - 99.99 + 1.05 + 0 + 0 + 9 999 999 999 999.99
  EXPECT_EQ(exporting::RunningSum().Count(), 12345000 - 999900 + 10500 + 99'999'999'999'999'900);
}

TEST_F(BookKeepingTest, AnAmountThatDoesNotFitIsRefusedWithoutALine) {
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "kept", 10000}));
  struct Case {
    std::int64_t amount;  // ten-thousandths
    const char* reason;
  };
  // 100'000'000'000'000'000 ten-thousandths is 1000000000000000 hundredths, which needs 16 digits.
  // The int64 maximum gives 92233720368547758 hundredths, which needs 17. The negative case fails
  // the same way.
  const Case cases[] = {
      {100'000'000'000'000'000, "The amount 10000000000000.00 does not fit in 15 digits"},
      {-100'000'000'000'000'000, "The amount -10000000000000.00 does not fit in 15 digits"},
      {std::numeric_limits<std::int64_t>::max(), "The amount 922337203685477.58 does not fit in 15 digits"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_FALSE(Line({"3020", "2", 0, "too large", c.amount}));
    expected.push_back(std::string("Error : Cannot write RaindanceTarnholme Line. - ") + c.reason);
  }
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  // The file and the running sum agree: neither has the refused amounts.
  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("21 3010    10              kept                          000000000000100+HO"));
  // Only the "kept" line counts: 10000 ten-thousandths, written as 1.00.
  EXPECT_EQ(exporting::RunningSum().Count(), 10000);
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(BookKeepingTest, ControlCharactersInTextsAreWrittenAsBlanks) {
  // A line break inside a text must not split the record, nor forge another.
  const std::string forged = "\r\n21 9999    1              forged";
  Begin();
  // "30\n10" becomes "30 10". The text's CR LF become two blanks, so the forged "21 9999" stays
  // inside the 30-character text field instead of starting a record.
  ASSERT_TRUE(Line({"30\n10", "1\r", 0, "Logi" + forged, 10000}));
  // NUL, 0x1F, tab and 0x1B become blanks, while 0x7F is written unchanged. The +1.00 and -1.00
  // leave the running sum at zero.
  ASSERT_TRUE(Line({std::string("\0\x1F", 2), "\t", 0, std::string("a\0b\x7F\x1B", 5), -10000}));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("2130 10   1 0              Logi  21 9999    1            000000000000100+HO") +
                Record("21          0              a b\x7F                          000000000000100-HO"));
  EXPECT_EQ(exporting::RunningSum().Count(), 0);
}

TEST_F(BookKeepingTest, NamesTheFileAfterTheBusinessDate) {
  // 41973.99 still names the file PICB20141130.TXT and writes the header "A20141130".
  record.Put<double>(BK::kBusinessDate, k30November2014 + 0.99);
  Begin();
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  EXPECT_EQ(ReadBytes(DailyFile("20141130")), "A20141130\r\n");
}

TEST_F(BookKeepingTest, ABlankFolderMeansTheRootFolder) {
  // An empty folder places the file directly under the separator, as the logged path shows; the
  // fake environment refuses that path with "Permission denied".
  record.PutShortString(BK::kExportFolder, "");
  env.failOpenFor = {FromUtf8(kSep + "PICB20141128.TXT")};  // never write into the real root
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(LogMessages()[0],
            "Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - Cannot open "
            "\"" +
                kSep + "PICB20141128.TXT\": Permission denied");
}

TEST_F(BookKeepingTest, ReopeningTheSameDateStartsTheFileAnew) {
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "first run", 10000}));
  // Opened again without a close: the first file is closed and replaced.
  ASSERT_EQ(OpenBookKeepingFile(record.Data()), 1);
  ASSERT_EQ(WriteBookKeepingHeader(record.Data()), 1);
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  // The second open truncated the daily file, so the "first run" line is gone and only the header
  // remains.
  EXPECT_EQ(ReadBytes(DailyFile()), "A20141128\r\n");

  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "second run", 20000}));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("21 3010    10              second run                    000000000000200+HO"));
}

TEST_F(BookKeepingTest, AFailedOpenLeavesNoEarlierFileToWriteInto) {
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "day 28", 10000}));
  // The next day on the same record, with a folder that cannot be made.
  WriteBytes(dir.Join("blocked"), "a file, not a folder");
  record.PutShortString(BK::kExportFolder, dir.Join("blocked/Export"));
  record.Put<double>(BK::kBusinessDate, k28November2014 + 1);
  // The failed open also drops the record's link to the day-28 file. The header, line and close
  // calls that follow therefore fail, and that file keeps only what was written before.
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);
  EXPECT_EQ(WriteBookKeepingHeader(record.Data()), 0);
  EXPECT_FALSE(Line({"3010", "1", 0, "day 29", 20000}));
  EXPECT_EQ(CloseBookKeepingFile(record.Data()), 0);

  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("21 3010    10              day 28                        000000000000100+HO"));
  const std::vector<std::string> messages = LogMessages();
  // The four messages are open, header, line and close; the open and line texts are not checked
  // here.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "Error : Cannot write RaindanceTarnholme Header. - File not open");
  EXPECT_EQ(messages[3], "Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - File not open");
}

TEST_F(BookKeepingTest, TheFooterBalancesAgainstTheRunningSumSinceTheLastReset) {
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "a", 10550}));    // 1.055 counts as 1.05
  ASSERT_TRUE(Line({"3010", "1", 0, "b", -2000}));    // -0.20
  // 10550 counts as 10500, and adding -2000 leaves 8500. That equals the control total, so the
  // footer logs "No diff tonight." and needs no database.
  record.Put<std::int64_t>(BK::kControlTotal, 8500);  // 0.85
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 1);
  EXPECT_EQ(exporting::RunningSum().Count(), 8500);  // what the file holds

  // A new run forgets the old sum.
  ASSERT_EQ(SetBookKeepingVars(record.Reference(), 0), 1);
  ASSERT_TRUE(Line({"3010", "1", 0, "c", 10000}));
  record.Put<std::int64_t>(BK::kControlTotal, 10000);
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 1);
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);

  const std::vector<std::string> expected = {"Info : No diff tonight.", "Info : No diff tonight."};
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(BookKeepingTest, ADifferenceWithoutAHotelDatabaseFailsTheFooterAndWritesNoLine) {
  // No connection file anywhere: the footer cannot have its session state.
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "a", 9999900}));      // 999.99
  // 10000000 against 9999900 leaves 100 ten-thousandths, or 0.01, to balance. Balancing needs a
  // host session, and none can be opened.
  record.Put<std::int64_t>(BK::kControlTotal, 10000000);  // 1000.00
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 0);
  EXPECT_EQ(exporting::RunningSum().Count(), 9999900);  // what the file holds
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(LogMessages()[0].rfind("Error : Cannot write RaindanceTarnholme Footer. - ", 0), 0u) << LogMessages()[0];
  // The footer added nothing: 11 header bytes plus one 77-byte record.
  EXPECT_EQ(ReadBytes(DailyFile()).size(), 11u + 77u);
}

TEST_F(BookKeepingTest, AFolderThatCannotBeCreatedFailsTheOpen) {
  // A plain file named Ekonomi stands where the folder must go, so creating the export folder
  // fails. The reason text differs by platform.
  WriteBytes(dir.Join("Ekonomi"), "a file, not a folder");
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);
  EXPECT_EQ(WriteBookKeepingHeader(record.Data()), 0);
#if defined(_WIN32)
  const std::string reason = "Path not found";
#else
  const std::string reason = "Not a directory";
#endif
  const std::vector<std::string> expected = {
      "Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - Cannot open \"" + DailyFile() +
          "\": " + reason,
      "Error : Cannot write RaindanceTarnholme Header. - File not open",
  };
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(BookKeepingTest, CallsWithoutAnOpenFileFail) {
  // A zeroed record has never been opened, so the header, line and close calls each fail with
  // "File not open".
  TestRecord zeroed(BK::kSize);
  EXPECT_EQ(WriteBookKeepingHeader(zeroed.Data()), 0);
  EXPECT_EQ(WriteBookKeepingLine(zeroed.Data()), 0);
  EXPECT_EQ(CloseBookKeepingFile(zeroed.Data()), 0);
  // A record whose file was closed does not lead back to it.
  Begin();
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  EXPECT_EQ(WriteBookKeepingLine(record.Data()), 0);
  const std::vector<std::string> expected = {
      "Error : Cannot write RaindanceTarnholme Header. - File not open",
      "Error : Cannot write RaindanceTarnholme Line. - File not open",
      "Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - File not open",
      "Error : Cannot write RaindanceTarnholme Line. - File not open",
  };
  EXPECT_EQ(LogMessages(), expected);
  EXPECT_EQ(exporting::RunningSum().Count(), 0);
}

TEST_F(BookKeepingTest, AByteCopyOfAnOpenFileAreaLeadsToNoFile) {
  Begin();
  TestRecord copy(BK::kSize);
  // The copy carries the same bytes as the original record, yet the library does not accept it as
  // a way to the open file. The original keeps writing afterwards.
  std::memcpy(copy.Data(), record.Data(), BK::kSize);
  EXPECT_EQ(WriteBookKeepingLine(copy.Data()), 0);
  EXPECT_EQ(CloseBookKeepingFile(copy.Data()), 0);
  // The original's file is still open, and still its own.
  ASSERT_TRUE(Line({"3010", "1", 0, "original", 10000}));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);
  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("21 3010    10              original                      000000000000100+HO"));
  const std::vector<std::string> expected = {
      "Error : Cannot write RaindanceTarnholme Line. - File not open",
      "Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - File not open",
  };
  EXPECT_EQ(LogMessages(), expected);
}

#if !defined(_WIN32)
TEST_F(BookKeepingTest, ALinkOrAPipeAtTheDailyNameIsRefusedAndLeftAsItIs) {
  std::filesystem::create_directories(Folder());
  WriteBytes(dir.Join("elsewhere"), "kept");
  // The link's target must keep its bytes, so the open may neither follow the link nor truncate
  // its target.
  std::filesystem::create_symlink(dir.Join("elsewhere"), DailyFile());
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);
  EXPECT_EQ(ReadBytes(dir.Join("elsewhere")), "kept");
  std::filesystem::remove(DailyFile());
  ASSERT_EQ(::mkfifo(DailyFile().c_str(), 0600), 0);
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);  // without waiting for a reader
  const std::string failure = "Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - Cannot open \"";
  const std::vector<std::string> expected = {
      failure + DailyFile() + "\": it is a symbolic link, which is not followed",
      failure + DailyFile() + "\": it is not a regular file",
  };
  EXPECT_EQ(LogMessages(), expected);
}
#endif

TEST_F(BookKeepingTest, AnInvalidBusinessDateFailsTheOpen) {
  // A NaN date cannot name a file. The open fails before creating any folder, as the final Exists
  // check shows.
  record.Put<double>(BK::kBusinessDate, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(OpenBookKeepingFile(record.Data()), 0);
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(
      LogMessages()[0].rfind("Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - Invalid date", 0),
      0u);
  EXPECT_FALSE(Exists(Folder()));
}

TEST_F(BookKeepingTest, AWriteThatFailsMidRecordLeavesNoPartOfItInTheFile) {
  // Room for the header, one record and 30 bytes of the next.
  env.writeFault = platform::testing::FakeEnv::WriteFault{u"PICB", 11 + 77 + 30, false};
  Begin();
  ASSERT_TRUE(Line({"3010", "1", 0, "kept", 10000}));
  // This write fails 30 bytes into the second record. Afterwards none of those 30 bytes is in the
  // file, and the running sum leaves out the lost 2.00.
  EXPECT_FALSE(Line({"3020", "2", 0, "lost", 20000}));
  EXPECT_EQ(exporting::RunningSum().Count(), 10000);  // the lost record does not count

  env.writeFault->bytesBeforeFailure = 1'000'000;  // the disk has room again
  ASSERT_TRUE(Line({"3030", "3", 0, "after", 30000}));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);

  EXPECT_EQ(ReadBytes(DailyFile()),
            "A20141128\r\n" + Record("21 3010    10              kept                          000000000000100+HO") +
                Record("21 3030    30              after                         000000000000300+HO"));
  ASSERT_EQ(LogMessages().size(), 1u);
  EXPECT_EQ(LogMessages()[0], "Error : Cannot write RaindanceTarnholme Line. - Cannot write: No space left on device");
  // The sum is 1.00 plus 3.00, matching the two records the file holds.
  EXPECT_EQ(exporting::RunningSum().Count(), 40000);
}

TEST_F(BookKeepingTest, AFileThatCannotBeCutBackRefusesFurtherRecords) {
  // Here the limit lets the header and 30 bytes of the first record through. With the fault's last
  // flag set, those 30 bytes stay in the file.
  env.writeFault = platform::testing::FakeEnv::WriteFault{u"PICB", 11 + 30, true};
  Begin();
  EXPECT_FALSE(Line({"3020", "2", 0, "broken", 20000}));
  env.writeFault->bytesBeforeFailure = 1'000'000;
  // Even with room again, the file refuses any further record once a partial one could not be
  // removed.
  EXPECT_FALSE(Line({"3030", "3", 0, "refused", 30000}));
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);

  const std::string content = ReadBytes(DailyFile());
  EXPECT_EQ(content.size(), 11u + 30u);  // the broken part stays; nothing continues it
  EXPECT_EQ(exporting::RunningSum().Count(), 0);
  ASSERT_EQ(LogMessages().size(), 2u);
  // The second log line is the refusal itself, naming that no further records are written.
  EXPECT_NE(LogMessages()[1].find("no further records are written"), std::string::npos) << LogMessages()[1];
}

}  // namespace
}  // namespace rt::testing
