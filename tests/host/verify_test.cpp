// nightaudit verify: correct export files pass, and every kind of damage is
// reported as FILE:LINE with what is wrong.

#include "host/verify.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ansi_codec.h"
#include "platform/testing/fake_env.h"
#include "tests/host/nightaudit_runner.h"

namespace rt::host {
namespace {

using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The codec is built once, on the first call, and shared by every Verify call. It is returned by
// reference, so it outlives each report.
const rt::platform::AnsiCodec& Windows1252() {
  static const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
  return codec;
}

// f.TXT is the prefix of every expected problem below. The control total defaults to 0 hundredths,
// so only balanced days pass.
VerifyReport Verify(const std::string& bytes, std::int64_t controlTotal = 0) {
  return VerifyExportFile(bytes, "f.TXT", controlTotal, Windows1252());
}

// resize both cuts longer text and pads shorter text with spaces, so the result is always exactly
// width characters. For example, Pad("Anna Berg", 35) gives 9 letters and 26 blanks.
std::string Pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// --- Bookkeeping records.

std::string Header(const std::string& date) { return "A" + date + "\r\n"; }

// The fixed prefix is 18 characters. Blanks fill 19-27, the text fills 28-57, the digits 58-72 and
// the sign 73, and "HO" takes 74-75, for 75 characters before CR LF.
std::string Posting(const std::string& digits, const std::string& sign) {
  return "21 3010  1101 2345" + std::string(9, ' ') + Pad("Logi", 30) + digits + sign + "HO\r\n";
}

// A day that balances to zero: 1234.50 in, 1234.50 out.
std::string BalancedDay(const std::string& date) {
  // The digits are hundredths, so 000000000123450 is 1234.50. The + and the - cancel to a net of
  // 0.
  return Header(date) + Posting("000000000123450", "+") + Posting("000000000123450", "-");
}

// --- Invoice records.

std::string Kp(const std::string& code) {
  // 14 characters, then four fields of 35, 35, 35 and 25, end at 144. The code therefore falls at
  // 145-147, where the bad-code case expects it.
  return "KP195001011234" + Pad("Anna Berg", 35) + std::string(35, ' ') + Pad("Storgatan 1", 35) +
         Pad("123 45 Tarnholme", 25) + code + Pad("", 27) + Pad("KundNr. : 1001", 27) + "\r\n";
}

// D sits at 25, zeros at 26-33, the invoice date at 34-41 and the due date at 42-49. The note
// field starts at 50, and its 14-character label puts the bill number at 64-79.
std::string Hp(const std::string& invoiceDate = "20141130", const std::string& dueDate = "20141230") {
  return "HP  00000042195001011234D00000000" + invoiceDate + dueDate + Pad("Nota Nummer : 5001", 30) +
         Pad("Bokningsnummer : 7001", 30) + std::string(10, ' ') + "\r\n";
}

// "å" is the single byte E5 in Windows-1252.
const std::string kRu = "RU" + Pad("Vistelse p\xE5 patienthotellet i Tarnholme", 50) + "\r\n";

// The code is at 3-5, the constants at 6-10 and 11-14, and the 45-character text at 31-75. VAT
// "03" is at 76-77, the sign at 78, the digits at 79-92 and the second sign at 93.
std::string Rp(const std::string& code, const std::string& sign = "0", const std::string& digits = "00000000008000") {
  return "RP" + code + "29999" + "1666" + std::string(16, ' ') + Pad("Logi 1 natt", 45) + "03" + sign + digits + sign +
         "00000000000002\r\n";
}

// Two blocks: one "620" customer with two item rows, one "600" customer
// without any.
std::string CorrectInvoices() {
  // The first block has 7 records (START, KP, HP, RU, two RP, SLUT) and the second has 5, making
  // 12. The second block's due date equals its invoice date.
  return "START\r\n" + Kp("620") + Hp() + kRu + Rp("620") + Rp("620", "-") + "SLUT\r\n" + "START\r\n" + Kp("600") +
         Hp("20141130", "20141130") + kRu + "SLUT\r\n";
}

TEST(Verify, CorrectDailyAndMonthlyBookkeepingFilesPass) {
  const VerifyReport daily = Verify(BalancedDay("20141130"));
  EXPECT_THAT(daily.problems, IsEmpty());
  EXPECT_EQ(daily.kind, ExportFileKind::kBookkeeping);
  // Three records: one header and two postings.
  EXPECT_EQ(daily.records, 3u);
  ASSERT_EQ(daily.days.size(), 1u);
  EXPECT_EQ(daily.days[0].date, "20141130");
  EXPECT_EQ(daily.days[0].postings, 2u);
  EXPECT_EQ(daily.days[0].hundredths, 0);

  // The month's file: the daily files one after another, each balanced.
  const VerifyReport monthly = Verify(BalancedDay("20141129") + BalancedDay("20141130"));
  EXPECT_THAT(monthly.problems, IsEmpty());
  ASSERT_EQ(monthly.days.size(), 2u);
  EXPECT_EQ(monthly.days[0].headerLine, 1u);
  EXPECT_EQ(monthly.days[1].headerLine, 4u);
  EXPECT_EQ(SummaryLine("m.TXT", monthly),
            "m.TXT: bookkeeping, 6 records, 20141129: net 0.00 (2 postings), "
            "20141130: net 0.00 (2 postings), no problems");

  // Every day must meet the control total, not only the file as a whole.
  const std::string day = Header("20141130") + Posting("000000000001234", "+");
  // One posting of 12.34 meets a control total of 1234 hundredths.
  EXPECT_THAT(Verify(day, 1234).problems, IsEmpty());
  // Two such days sum to 2468 in the file as a whole. They still pass, because each day is
  // compared with the total on its own.
  EXPECT_THAT(Verify(day + day, 1234).problems, IsEmpty());
}

TEST(Verify, CorrectInvoiceFilePasses) {
  const VerifyReport report = Verify(CorrectInvoices());
  EXPECT_THAT(report.problems, IsEmpty());
  EXPECT_EQ(report.kind, ExportFileKind::kInvoice);
  // 12 records in the two blocks of CorrectInvoices, counted as shown there.
  EXPECT_EQ(report.records, 12u);
  EXPECT_EQ(report.invoiceBlocks, 2u);
  // Item rows are counted across all blocks: two in the "620" block and none in the "600" block.
  EXPECT_EQ(report.itemRows, 2u);
  EXPECT_EQ(SummaryLine("i.TXT", report), "i.TXT: invoice, 12 records, 2 blocks, 2 item rows, no problems");
}

// problems is the exact, ordered list the report must hold for these bytes.
struct BrokenCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> problems;
};

TEST(Verify, EveryBrokenVariantIsReportedWithFileAndLine) {
  const std::string day = BalancedDay("20141130");
  const std::string posting = Posting("000000000123450", "-");
  const std::string invoiceHead = "START\r\n" + Kp("600") + Hp() + kRu;
  // Expected lists run in line order. A day's sum problem is reported at its header line, so it
  // comes before problems found in later records. A record with an unreadable sign or amount is
  // reported and left out of that day's sum.
  const BrokenCase cases[] = {
      {"bare LF",
       "A20141130\n" + Posting("000000000123450", "+") + posting,
       {"f.TXT:1: the line ends with a bare LF (no CR before it)"}},
      {"no CR LF at the end", day.substr(0, day.size() - 2), {"f.TXT:3: the last line has no CR LF"}},
      {"CR inside a record",
       "A2014\r1130\r\n" + Posting("000000000123450", "+") + posting,
       {"f.TXT:1: CR inside the record, at position 6", "f.TXT:1: header record has 10 characters, expected 9",
        "f.TXT:1: field date: \"2014\\x0D113\" at 2-9 is not a calendar date YYYYMMDD"}},
      {"empty line", Header("20141130") + "\r\n" + Posting("000000000123450", "+") + posting, {"f.TXT:2: empty line"}},
      {"posting one character short",
       day.substr(0, day.size() - 3) + "\r\n",
       {"f.TXT:3: posting record has 74 characters, expected 75"}},
      {"header date not in the calendar",
       BalancedDay("20140230"),
       {"f.TXT:1: field date: \"20140230\" at 2-9 is not a calendar date YYYYMMDD"}},
      {"bad sign: the record is reported and its amount left out of the sum",
       Header("20141130") + Posting("000000000123450", "+") + Posting("000000000123450", "*"),
       {"f.TXT:1: day 20141130: the postings sum to 1234.50, expected the control total 0.00",
        "f.TXT:3: field sign: \"*\" at 73 is not \"+\" or \"-\""}},
      {"bad digits",
       Header("20141130") + Posting("00000000012345O", "+") + posting,
       {"f.TXT:1: day 20141130: the postings sum to -1234.50, expected the control total 0.00",
        "f.TXT:2: field amount: \"00000000012345O\" at 58-72 is not all digits"}},
      {"fixed fields of a posting",
       Header("20141130") + "31" + Posting("000000000123450", "+").substr(2, 16) + "x" +
           Posting("000000000123450", "+").substr(19, 54) + "HX\r\n" + posting,
       {"f.TXT:2: field type: \"31\" at 1-2, expected \"21\"",
        "f.TXT:2: field blanks: \"x        \" at 19-27 should be blank",
        "f.TXT:2: field HO: \"HX\" at 74-75, expected \"HO\""}},
      {"unbalanced day in a month's file",
       day + Header("20141201") + Posting("000000000000001", "+"),
       {"f.TXT:4: day 20141201: the postings sum to 0.01, expected the control total 0.00"}},
      {"unknown record in a bookkeeping file",
       day + "START\r\n",
       {"f.TXT:4: unknown record \"START\": expected a header (\"A\" and a date) or a posting "
        "record (\"21\")"}},
      {"unknown kind of file",
       "21 3010\r\n",
       {"f.TXT:1: unknown kind of file: the first record \"21 3010\" is neither a bookkeeping "
        "header (\"A\" and a date) nor \"START\""}},
      {"empty file", "", {"f.TXT:1: the file holds no record"}},
      {"missing SLUT before the next START and at the end",
       invoiceHead + Rp("600") + invoiceHead,
       {"f.TXT:1: invoice block has no SLUT (the next START, at line 6, comes first)",
        "f.TXT:6: invoice block has no SLUT (the file ends first)"}},
      {"RP before HP",
       "START\r\n" + Kp("600") + Rp("600") + Hp() + kRu + "SLUT\r\n",
       {"f.TXT:3: RP record out of order: expected HP (block from line 1)",
        "f.TXT:4: HP record out of order: expected RP or SLUT (block from line 1)",
        "f.TXT:5: RU record out of order: expected RP or SLUT (block from line 1)"}},
      {"a missing HP is reported once",
       "START\r\n" + Kp("600") + kRu + Rp("600") + Rp("600") + "SLUT\r\n",
       {"f.TXT:3: RU record out of order: expected HP (block from line 1)"}},
      {"record outside a block",
       CorrectInvoices() + Rp("600"),
       {"f.TXT:13: RP record outside an invoice block (no START before it)"}},
      {"unknown record in an invoice file",
       invoiceHead + "XP\r\n" + "SLUT\r\n",
       {"f.TXT:5: unknown record \"XP\": expected START, KP, HP, RU, RP or SLUT"}},
      {"item code differs from the customer's",
       "START\r\n" + Kp("620") + Hp() + kRu + Rp("600") + "SLUT\r\n",
       {"f.TXT:5: field code: \"600\" at 3-5 differs from the block's KP code \"620\" (line 2)"}},
      {"bad customer code",
       "START\r\n" + Kp("610") + Hp() + kRu + Rp("600") + "SLUT\r\n",
       {"f.TXT:2: field code: \"610\" at 145-147 is not \"600\" or \"620\""}},
      {"due date before the invoice date is allowed, a calendar date is not",
       "START\r\n" + Kp("600") + Hp("20141130", "20141129") + kRu + "SLUT\r\n" + "START\r\n" + Kp("600") +
           Hp("20141130", "20141232") + kRu + "SLUT\r\n",
       {"f.TXT:8: field due date: \"20141232\" at 42-49 is not a calendar date YYYYMMDD"}},
      {"invoice date not in the calendar",
       "START\r\n" + Kp("600") + Hp("20141131", "20141231") + kRu + "SLUT\r\n",
       {"f.TXT:3: field invoice date: \"20141131\" at 34-41 is not a calendar date YYYYMMDD"}},
      {"RU text written in UTF-8",
       "START\r\n" + Kp("600") + Hp() + "RU" + Pad("Vistelse p\xC3\xA5 patienthotellet i Tarnholme", 50) + "\r\n" +
           "SLUT\r\n",
       // The two UTF-8 bytes shown as the Windows-1252 letters they are: "Ã¥".
       {"f.TXT:4: field text: \"Vistelse p\xC3\x83\xC2\xA5 patienthotellet i Tarnholme" + std::string(10, ' ') +
        "\" at 3-52, expected \"Vistelse p\xC3\xA5 patienthotellet i " + "Tarnholme" + std::string(11, ' ') + "\""}},
      {"RP sign, VAT code and digits",
       invoiceHead + Rp("600", "+", "0000000000800x").replace(75, 2, "04") + "SLUT\r\n",
       {"f.TXT:5: field VAT code: \"04\" at 76-77 is not \"00\", \"01\", \"02\" or \"03\"",
        "f.TXT:5: field sign: \"+\" at 78 is not \"0\" or \"-\"",
        "f.TXT:5: field amount: \"0000000000800x\" at 79-92 is not all digits",
        "f.TXT:5: field second sign: \"+\" at 93 is not \"0\" or \"-\""}},
      {"RP signs that differ",
       invoiceHead + Rp("600").replace(92, 1, "-") + "SLUT\r\n",
       {"f.TXT:5: field second sign: \"-\" at 93 differs from the sign \"0\" at 78"}},
      {"RP constants",
       invoiceHead + Rp("600").replace(5, 9, "299981667") + "SLUT\r\n",
       {"f.TXT:5: field constant: \"29998\" at 6-10, expected \"29999\"",
        "f.TXT:5: field constant: \"1667\" at 11-14, expected \"1666\""}},
      {"HP fixed fields and numbers",
       "START\r\n" + Kp("600") + Hp().replace(24, 9, "C00000001").replace(63, 1, "x") + kRu + "SLUT\r\n",
       {"f.TXT:3: field D: \"C\" at 25, expected \"D\"",
        "f.TXT:3: field zeros: \"00000001\" at 26-33, expected \"00000000\"",
        "f.TXT:3: field bill number: \"x001            \" at 64-79 is not a whole number "
        "followed by blanks"}},
      {"SLUT too long", invoiceHead + "SLUTT\r\n", {"f.TXT:5: SLUT record has 5 characters, expected 4"}},
  };
  // Whole vectors are compared, so the wording, the order, and the absence of any extra problem
  // are all checked.
  for (const BrokenCase& c : cases) {
    EXPECT_EQ(Verify(c.bytes).problems, c.problems) << c.what;
  }
}

TEST(Verify, ProblemsAreCountedInTheSummary) {
  // A net of 1.50 against the default control total of 0 gives one problem. The summary then uses
  // the singular "posting" and "problem".
  const VerifyReport report = Verify(Header("20141130") + Posting("000000000000150", "+"));
  EXPECT_EQ(SummaryLine("d.TXT", report), "d.TXT: bookkeeping, 2 records, 20141130: net 1.50 (1 posting), 1 problem");
}

TEST(Verify, ControlTotalIsReadAsHundredths) {
  const struct {
    const char* text;
    std::optional<std::int64_t> hundredths;
  } cases[] = {
      {"0", 0},        {"0.00", 0},   {"-12.5", -1250}, {"1234.50", 123450},
      {"1.2300", 123}, {"1.234", {}}, {"12,50", {}},    {"", {}},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(ParseControlTotal(c.text, &problem), c.hundredths) << c.text;
    // A problem text is written exactly when no value is returned.
    EXPECT_EQ(problem.empty(), c.hundredths.has_value()) << c.text << ": " << problem;
  }
}

TEST(Verify, FilesThatCannotBeReadAreNamedWithTheReason) {
  TempFolder temp;
  WriteBytes(temp.Join("PICB20141130.TXT"), BalancedDay("20141130"));
  std::ostringstream out, err;
  // One missing file, one readable file and one folder give status 2. The readable file is still
  // reported.
  const int status = VerifyFiles({temp.Join("missing.TXT"), temp.Join("PICB20141130.TXT"), temp.Path()}, "0", out, err);
  EXPECT_EQ(status, 2);
  EXPECT_THAT(err.str(), HasSubstr(temp.Join("missing.TXT") + ": cannot be read: "));
  // Read failures go to err with the path and reason. Summaries go to out.
  EXPECT_THAT(err.str(), HasSubstr(temp.Path() + ": cannot be read: is a folder"));
  // The readable file is still checked.
  EXPECT_THAT(out.str(), HasSubstr(temp.Join("PICB20141130.TXT") + ": bookkeeping, 3 records"));
}

// Status 0 means every file passes. 1 means problems were found. 2 means a file could not be read
// or the arguments were refused. With no file named, shown is empty, so only the status is tested.
TEST(Verify, ExitStatusOfTheCommand) {
  TempFolder temp;
  WriteBytes(temp.Join("PICB20141130.TXT"), BalancedDay("20141130"));
  WriteBytes(temp.Join("PICI20141130.TXT"), CorrectInvoices());
  WriteBytes(temp.Join("PICB20141201.TXT"), Header("20141201") + Posting("000000000001250", "-"));
  WriteBytes(temp.Join("bare.TXT"), "A20141130\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string shown;  // in stdout, or stderr for status 2
  } cases[] = {
      {{"verify", "PICB20141130.TXT", "PICI20141130.TXT"},
       0,
       "PICI20141130.TXT: invoice, 12 records, 2 blocks, 2 item rows, no problems"},
      {{"verify", "PICB20141201.TXT", "--control-total", "-12.5"}, 0, "net -12.50"},
      {{"verify", "PICB20141201.TXT"},
       1,
       "PICB20141201.TXT:1: day 20141201: the postings sum to -12.50, expected the control "
       "total 0.00"},
      {{"verify", "PICB20141130.TXT", "bare.TXT"}, 1, "bare.TXT:1: the line ends with a bare LF (no CR before it)"},
      {{"verify", "PICB20141130.TXT", "missing.TXT"}, 2, "missing.TXT: cannot be read: "},
      {{"verify", "PICB20141130.TXT", "--control-total", "1.234"},
       2,
       "--control-total: \"1.234\" has more than two decimals"},
      {{"verify"}, 2, ""},
  };
  for (const auto& c : cases) {
    // The bare file names in args refer to the files written into temp above, whose path is passed
    // here.
    const testing::Outcome run = testing::RunNightaudit(c.args, temp.Path());
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.out << run.err;
    // For status 2 the expected text is looked for in stderr. Otherwise it is looked for in
    // stdout.
    EXPECT_THAT(c.status == 2 ? run.err : run.out, HasSubstr(c.shown)) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace rt::host
