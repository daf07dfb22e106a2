// The parts of the export that read the hotel database: the bookkeeping
// footer's balancing line and the invoice file with its item rows, through the
// exported functions, on a hotel database of the build's driver (the embedded
// SQLite database on Linux, the ODBC driver on Windows).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "export/invoice_file.h"
#include "export/invoice_items.h"
#include "export/running_sum.h"
#include "tests/export/export_database_fixture.h"

namespace rt::testing {
namespace {

using BK = BookKeepingOffsets;
using INV = InvoiceOffsets;
using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

// --- The balancing line ---

class BalancingLineTest : public ExportDatabaseTest {
 protected:
  // The record is sized to the bookkeeping layout. The business date carries a quarter day on top
  // of 30 November 2014, and DailyFile still expects PICB20141130, so the fraction does not move
  // the file's date.
  BalancingLineTest() : record(BK::kSize) {
    record.PutShortString(BK::kExportFolder, dir.Join("Export"));
    record.Put<double>(BK::kBusinessDate, k30November2014 + 0.25);
  }

  std::string DailyFile() const { return dir.Join("Export") + kSep + "PICB20141130.TXT"; }

  // A day of one posting of `amount` against `controlTotal` (ten-thousandths).
  RtBoolean RunDay(std::int64_t amount, std::int64_t controlTotal) {
    // Each step uses EXPECT rather than ASSERT, so a failing step still lets the footer and the
    // close run and the file gets closed. The order is: set vars, open, header, one line, footer,
    // close.
    EXPECT_EQ(SetBookKeepingVars(record.Reference(), 0), 1);
    EXPECT_EQ(OpenBookKeepingFile(record.Data()), 1);
    EXPECT_EQ(WriteBookKeepingHeader(record.Data()), 1);
    record.PutShortString(BK::kExportAccountNumber, "3010");
    record.PutShortString(BK::kExportDepartmentNumber, "1");
    record.Put<std::int32_t>(BK::kExportProjectCode, 0);
    record.PutShortString(BK::kAccountText, "Logi");
    record.Put<std::int64_t>(BK::kAmount, amount);
    EXPECT_EQ(WriteBookKeepingLine(record.Data()), 1);
    // The control total goes in only after the line is written, because only the footer reads it.
    record.Put<std::int64_t>(BK::kControlTotal, controlTotal);
    // The footer's result is returned to the test instead of being checked here, and
    // CloseBookKeepingFile runs after it either way.
    const RtBoolean footer = WriteBookKeepingFooter(record.Reference());
    EXPECT_EQ(CloseBookKeepingFile(record.Data()), 1);
    return footer;
  }

  // The file's records after the header, without CR LF.
  std::vector<std::string> Postings() const {
    // Splits the daily file on CR LF. Trailing bytes without a CR LF are dropped. The first record
    // is removed as the header, so a day with one posting and no balancing line gives a size of 1.
    const std::string bytes = ReadBytes(DailyFile());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  // Builds one expected posting. The fields are "21", the account and the department each
  // right-aligned in 5, the project as given (six characters in every case here), 9 blanks, the
  // text left-aligned in 30, and the amount in hundredths zero-padded to 15, followed by the sign
  // and "HO".
  static std::string Posting(const std::string& account, const std::string& department, const std::string& project,
                             const std::string& text, std::int64_t hundredths, char sign) {
    return "21" + Right(account, 5, ' ') + Right(department, 5, ' ') + project + std::string(9, ' ') + Left(text, 30) +
           Right(std::to_string(hundredths), 15, '0') + sign + "HO";
  }

  // One record is shared by every RunDay of a test. Fields the footer writes back, such as the
  // account number, carry over into the next iteration.
  TestRecord record;
};

TEST_F(BalancingLineTest, TheLineBalancesTheDayOnTheDifferenceAccount) {
  Db().Run(
      u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
      u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES "
      u"(3999, 'Deleted diff', 7, 'X', '1111', 5, 1, '1'), "
      u"(3740, 'Öresutjämning', 7, '37', '3740', 220, 42, '0')");

  // Each case gives the amounts in ten-thousandths and the expected balancing line in hundredths
  // with its sign.
  struct Case {
    const char* name;
    std::int64_t amount, controlTotal;  // ten-thousandths
    std::int64_t lineHundredths;
    char sign;
  };
  // Case one: 9999900 against 10000000 leaves 100 ten-thousandths, so the line is 1 hundredth with
  // '+'. Case two is the reverse and gives '-'. Case three writes 10040 as 1.00, so the line is
  // 100 hundredths with '-' and the running sum ends at 0.
  const Case cases[] = {
      // The line carries the difference itself, so the day adds up to the
      // control total.
      {"sum short of the control total", 9999900, 10000000, 1, '+'},
      {"sum above the control total", 10000000, 9999900, 1, '-'},
      {"control total zero", 10040, 0, 100, '-'},  // 1.004 is written as 1.00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunDay(c.amount, c.controlTotal), 1);
    const std::vector<std::string> postings = Postings();
    // There are two postings in every iteration, so each RunDay starts the daily file afresh
    // rather than appending to the last day.
    ASSERT_EQ(postings.size(), 2u);
    EXPECT_EQ(postings[1], Posting("3740", "220", "4    2", "\xD6resutj\xE4mning", c.lineHundredths, c.sign));
    // The running sum is what the file holds: the control total.
    EXPECT_EQ(exporting::RunningSum().Count(), c.controlTotal);
  }
  // The record keeps the line's fields.
  EXPECT_EQ(record.ShortString(BK::kAccountNumber), "3740");
  // After the last footer, the balancing account's code, department number and project code stay
  // in the record, and the auxiliary value is zero.
  EXPECT_EQ(record.ShortString(BK::kCode), "37");
  EXPECT_EQ(record.ShortString(BK::kDepartmentNumber), "220");
  EXPECT_EQ(record.Get<std::int32_t>(BK::kExportProjectCode), 42);
  EXPECT_EQ(record.Get<std::int64_t>(BK::kAuxValue), 0);
  // Three footers in one load: the session state goes back after each.
  EXPECT_TRUE(LogMessages().empty()) << LogMessages()[0];
}

// The write fault applies to files whose name carries PICB. It starts with a million bytes of
// room, so the header and both lines are written.
TEST_F(BalancingLineTest, TheFooterCanBeRepeatedAndRetriesALineThatCouldNotBeWritten) {
  Db().Run(
      u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
      u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES "
      u"(3740, 'Diff', 7, '37', '3740', 220, 0, '0')");
  env.writeFault = platform::testing::FakeEnv::WriteFault{u"PICB", 1'000'000, false};
  ASSERT_EQ(SetBookKeepingVars(record.Reference(), 0), 1);
  ASSERT_EQ(OpenBookKeepingFile(record.Data()), 1);
  ASSERT_EQ(WriteBookKeepingHeader(record.Data()), 1);
  record.PutShortString(BK::kExportAccountNumber, "3010");
  record.PutShortString(BK::kAccountText, "Logi");
  // 4480.00 plus 22.48 is 4502.48, against a control total of 9004.96. That leaves 4502.48 for the
  // balancing line, which is 450248 hundredths with '+'.
  for (const std::int64_t amount : {44'800'000, 224'800}) {  // 4480.00 and 22.48
    record.Put<std::int64_t>(BK::kAmount, amount);
    ASSERT_EQ(WriteBookKeepingLine(record.Data()), 1);
  }
  record.Put<std::int64_t>(BK::kControlTotal, 90'049'600);  // 9004.96: 4502.48 short

  // The disk is full: the balancing line cannot be written.
  env.writeFault->bytesBeforeFailure = 0;
  // The failed write still returns 1 and is only logged. The first expected message comes from
  // this call.
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 1);
  // Room again: a second footer writes the line that is still due, once.
  env.writeFault->bytesBeforeFailure = 1'000'000;
  // This footer writes the balancing line that is still due. The next footer finds the sum equal
  // to the control total and logs "No diff tonight." instead of writing it a second time.
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 1);
  EXPECT_EQ(WriteBookKeepingFooter(record.Reference()), 1);
  ASSERT_EQ(CloseBookKeepingFile(record.Data()), 1);

  const std::vector<std::string> postings = Postings();
  // The file holds the header, the two postings and exactly one balancing line, so the retry did
  // not duplicate it. The running sum equals the control total.
  ASSERT_EQ(postings.size(), 3u);
  EXPECT_EQ(postings[2], Posting("3740", "220", "0     ", "Diff", 450248, '+'));
  EXPECT_EQ(exporting::RunningSum().Count(), 90'049'600);
  const std::vector<std::string> expected = {
      "Error : Cannot write RaindanceTarnholme Line. - Cannot write: No space left on device",
      "Info : No diff tonight.",
  };
  EXPECT_EQ(LogMessages(), expected);
}

// Each case replaces the whole Accounts table with one type-7 row, numbered 3740, with a NULL text
// and a NULL project. The case's export account and department are inserted as raw SQL literals.
TEST_F(BalancingLineTest, TheDepartmentAndAccountFallBackByTheRow) {
  struct Case {
    const char* name;
    const char16_t* exportAccount;  // SQL literal
    const char16_t* department;     // SQL literal
    std::uint8_t mode;
    std::string account, exportDepartment, departmentNumber;
  };
  // A NULL export account falls back to the account number 3740, but an empty one stays empty.
  // With no department in the row, the mode decides which department the line carries. A given
  // department, 17, wins over mode 2 and also becomes the record's department number, which
  // otherwise takes the row's Code '37'.
  const Case cases[] = {
      {"NULL export account", u"NULL", u"NULL", 0, "3740", "1", "37"},
      {"empty export account stays empty", u"''", u"NULL", 0, "", "1", "37"},
      {"mode 2", u"'3741'", u"NULL", 2, "3741", "110", "37"},
      {"mode 3", u"'3741'", u"NULL", 3, "3741", "37", "37"},
      {"mode 1", u"'3741'", u"NULL", 1, "3741", "1", "37"},
      {"department given", u"'3741'", u"17", 2, "3741", "17", "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Db().Run(u"DELETE FROM Accounts");
    Db().Run(String(u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
                    u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES (3740, NULL, 7, '37', ") +
             c.exportAccount + u", " + c.department + u", NULL, '0')");
    // The department mode goes into the record before RunDay, because RunDay does not touch it.
    record.Put<std::uint8_t>(BK::kDepartmentMode, c.mode);
    EXPECT_EQ(RunDay(9999900, 10000000), 1);
    const std::vector<std::string> postings = Postings();
    ASSERT_EQ(postings.size(), 2u);
    // The NULL text gives an empty text field, and the NULL project is written as "0     ".
    EXPECT_EQ(postings[1], Posting(c.account, c.exportDepartment, "0     ", "", 1, '+'));
    EXPECT_EQ(record.ShortString(BK::kDepartmentNumber), c.departmentNumber);
    EXPECT_EQ(record.ShortString(BK::kExportAccountNumber), c.account);
  }
}

// The only type-7 account is deleted and 3000 is of another type, so no balancing account is
// found. The footer still returns 1, writes no line, and the running sum keeps the unbalanced
// 9999900.
TEST_F(BalancingLineTest, WithoutAnAccountOfTypeSevenTheDayKeepsItsDifference) {
  Db().Run(u"INSERT INTO Accounts (AccountNumber, AccountType, MarkAsDeleted) VALUES (3999, 7, '1'), (3000, 1, '0')");
  EXPECT_EQ(RunDay(9999900, 10000000), 1);
  EXPECT_EQ(Postings().size(), 1u);
  EXPECT_EQ(exporting::RunningSum().Count(), 9999900);
  const std::vector<std::string> expected = {
      "Error : Cannot post decimal differences due to lack of an account of type \"atDiff\"."};
  EXPECT_EQ(LogMessages(), expected);
}

// 1.2345 is written as 1.23, which equals the 12300 control total. Because the written amount
// already balances, the footer logs "No diff tonight." without running any query, which the
// dropped table proves.
TEST_F(BalancingLineTest, NoDifferenceAsksNothingOfTheDatabase) {
  Db().Run(u"DROP TABLE \"Accounts\"");  // would fail any query
  EXPECT_EQ(RunDay(12345, 12300), 1);    // 1.2345 is written as 1.23
  EXPECT_EQ(Postings().size(), 1u);
  const std::vector<std::string> expected = {"Info : No diff tonight."};
  EXPECT_EQ(LogMessages(), expected);
}

// With Accounts dropped, the lookup for the balancing account fails. Only the error is logged, no
// line is written, and the footer still returns 1.
TEST_F(BalancingLineTest, AQueryThatFailsIsLoggedAndTheFooterStillSucceeds) {
  Db().Run(u"DROP TABLE \"Accounts\"");
  EXPECT_EQ(RunDay(9999900, 10000000), 1);
  EXPECT_EQ(Postings().size(), 1u);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot initiate DiffAccountInfo. Reason - ", 0), 0u) << messages[0];
  // The state went back: the next day balances.
  Db().Recreate(SchemaOf(u"Accounts"), SchemaOf(u"Transactions"));
  // After the tables are recreated with one live type-7 account, the same day gets its balancing
  // line, so the failed query left nothing behind that blocks the next footer.
  Db().Run(u"INSERT INTO Accounts (AccountNumber, AccountType, MarkAsDeleted) VALUES (3740, 7, '0')");
  EXPECT_EQ(RunDay(9999900, 10000000), 1);
  EXPECT_EQ(Postings().size(), 2u);
}

// Account number and text are filled before the missing Code column stops the fill. They overwrite
// the earlier "old", and the amount field holds the 100 ten-thousandths difference, yet no line is
// written.
TEST_F(BalancingLineTest, ARowThatCannotFillTheRecordIsShownAndLeavesTheFieldsFilledSoFar) {
  // A chart of accounts without the Code column: the fill stops there.
  Db().Recreate(
      u"CREATE TABLE \"Accounts\" (AccountNumber INTEGER, AccountText VARCHAR(50), AccountType INTEGER, "
      u"ExportAccountNumber VARCHAR(20), MarkAsDeleted VARCHAR(10))",
      SchemaOf(u"Transactions"));
  Db().Run(u"INSERT INTO Accounts VALUES (3740, 'Diff', 7, '3741', '0')");
  record.PutShortString(BK::kAccountNumber, "old");
  EXPECT_EQ(RunDay(9999900, 10000000), 1);
  EXPECT_EQ(Postings().size(), 1u);
  EXPECT_EQ(record.ShortString(BK::kAccountNumber), "3740");
  EXPECT_EQ(record.ShortString(BK::kAccountText), "Diff");
  EXPECT_EQ(record.Get<std::int64_t>(BK::kAmount), 100);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot Initiate Account Info from end module. - ", 0), 0u) << messages[0];
  // The same error text is also handed to the fake environment's message list, so the failure is
  // shown as well as logged.
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(ToUtf8(env.messages[0]), messages[0]);
}

// --- The invoice file ---

class InvoiceFileTest : public ExportDatabaseTest {
 protected:
  // The invoice date checks below expect 20141130, built from this business date.
  InvoiceFileTest() : record(INV::kSize) {
    record.PutShortString(INV::kExportFolder, dir.Join("Export"));
    record.Put<double>(INV::kBusinessDate, k30November2014);
  }

  // The host session opens only after the base SetUp has started the framework. If the base
  // skipped or failed fatally, nothing more is done, so TearDown sees session 0 and closes
  // nothing.
  void SetUp() override {
    ExportDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(OpenHostSession(&session), 1) << (LogMessages().empty() ? "" : LogMessages()[0]);
    // The session reference is copied into the record. WriteInvoiceLine reads it there and refuses
    // references the library did not open.
    record.Put<std::uint32_t>(INV::kSessionState, session);
  }
  void TearDown() override {
    if (session != 0) {
      EXPECT_EQ(CloseHostSession(session), 1);
    }
  }

  // The invoice file is named PICI plus the business date. OpenInvoiceFile recreates it on each
  // open.
  std::string DailyFile() const { return dir.Join("Export") + kSep + "PICI20141130.TXT"; }

  // The invoice of bill 501 as the host fills it.
  void FillInvoice() {
    // Each header field here shows up in Kp620 or Hp. Bill 501 selects the rows, header 42 and
    // booking 7001 appear in Hp, and the 30 payment days put 20141230 after the invoice date
    // 20141130 in Hp.
    record.Put<std::int32_t>(INV::kBillNumber, 501);
    record.Put<std::int32_t>(INV::kHeaderNumber, 42);
    record.Put<std::int32_t>(INV::kBookingNumber, 7001);
    record.Put<std::int32_t>(INV::kSkipKey, 0);
    record.Put<std::int32_t>(INV::kPaymentDays, 30);
    record.Put<double>(INV::kInvoiceDate, k30November2014 + 0.75);  // the time of day changes no date
    record.PutShortString(INV::kNamePart1, "Anna");
    record.PutShortString(INV::kNamePart2, "Lindstr\xF6m");
    record.PutShortString(INV::kAddressLine, "Storgatan 1");
    record.PutShortString(INV::kPostalCode, "12345");
    record.PutShortString(INV::kCity, "Tarnholme");
    record.PutShortString(INV::kCustomerText, "Landstinget");
    record.PutShortString(INV::kCustomerNumberText, "10042");
    // Selector 1 gives customer code "620" in the KP and RP records. Selector 0 gives "600", as
    // NullColumnsReadAsEmptyAndZero shows.
    record.Put<std::int32_t>(INV::kCodeSelector, 1);
    record.PutShortString(INV::kIdentityNumber, "500101-1234");
  }

  // Bill, moved, payment and show are numbers written as decimal text. Text, VAT, price and pieces
  // are taken as SQL literals, so callers can pass expressions such as char(13). Every other
  // column gets a fixed value.
  void AddRow(int bill, const char16_t* text, const char16_t* vat, const char16_t* price, const char16_t* pieces,
              int show = 1, int moved = 0, int payment = 0) {
    Db().Run(
        String(
            u"INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, GlobalTransactionNumber, "
            u"OriginalGlobalTransactionNumber, RealDateTimeforTransaction, "
            u"FK_DepartmentNumber, FolioNumber, HotelCustomerNumber, InvoiceBillNumber, MovedDeleted, Payment, "
            u"Pieces, PriceOverwrite, ShowOnBillFlag, TextOverwrite, UserIDNumber, VATValue, WareNumber) "
            u"VALUES (3010, 0, 1, '2014-11-30', 1, 1, 1, '2014-11-30', 1, 1, 1, ") +
        FromAscii(std::to_string(bill)) + u", " + FromAscii(std::to_string(moved)) + u", " +
        FromAscii(std::to_string(payment)) + u", " + pieces + u", " + price + u", " + FromAscii(std::to_string(show)) +
        u", " + text + u", 1, " + vat + u", 1)");
  }

  // Builds one expected item row. After "RP", the code and two fixed digit runs come 16 blanks and
  // the text left-aligned in 45. Then come the VAT code, the sign, the net amount in hundredths
  // zero-padded to 14, the sign again, and the pieces zero-padded to 14.
  static std::string Rp(const std::string& code, const std::string& text, const std::string& vatCode, char sign,
                        std::int64_t hundredths, const std::string& pieces) {
    return "RP" + code + "29999" + "1666" + std::string(16, ' ') + Left(text, 45) + vatCode + sign +
           Right(std::to_string(hundredths), 14, '0') + sign + Right(pieces, 14, '0') + "\r\n";
  }
  static std::string Kp620() {
    // The identity number "500101-1234" is expected as "195001011234", and the postal code "12345"
    // as "123 45" before the city.
    return "KP195001011234" + Left("Anna Lindstr\xF6m", 35) + std::string(35, ' ') + Left("Storgatan 1", 35) +
           Left("123 45 Tarnholme", 25) + "620" + Left("Landstinget", 27) + Left("KundNr. : 10042", 27) + "\r\n";
  }
  static std::string Hp() {
    return "HP  00000042195001011234D000000002014113020141230" + Left("Nota Nummer : 501", 30) +
           Left("Bokningsnummer : 7001", 30) + std::string(10, ' ') + "\r\n";
  }
  static std::string Ru() { return "RU" + Left("Vistelse p\xE5 patienthotellet i Tarnholme", 50) + "\r\n"; }

  TestRecord record;
  std::uint32_t session = 0;
};

TEST_F(InvoiceFileTest, AnInvoiceBlockHoldsItsShownRowsWithNetAmountsByteForByte) {
  // Prices are net of VAT per piece. 100.00 at 12 is 89.29 (8929) with code "02", 100.00 at 25 is
  // 80.00 with "03", and 100.00 at 6 is 94.34 with "01". At 0, 55.5 stays 55.50 with "00". 0.10 at
  // 12 gives 9 hundredths over 10 pieces, and a VAT of 18 gets "00" with the price unreduced.
  AddRow(501, u"'Logi enkelrum'", u"12", u"100.00", u"2");
  AddRow(501, u"'Frukost'", u"25", u"100.00", u"1");
  AddRow(501, u"'Tidning'", u"6", u"100.00", u"3");
  AddRow(501, u"'Parkering'", u"0", u"55.5", u"1");
  AddRow(501, u"'Kreditering'", u"25", u"-100.00", u"1");
  AddRow(501, u"'Småsak'", u"12", u"0.10", u"10");
  AddRow(501, u"'Okänd moms'", u"18", u"10.00", u"1");
  // Not on the invoice: hidden, moved or deleted, payments, another bill.
  AddRow(501, u"'Dold'", u"25", u"1.00", u"1", 0);
  AddRow(501, u"'Flyttad'", u"25", u"1.00", u"1", 1, 1);
  AddRow(501, u"'Kontant'", u"0", u"-500.00", u"1", 1, 0, 1);
  AddRow(501, u"'Kort'", u"0", u"-500.00", u"1", 1, 0, 2);
  AddRow(502, u"'Annan nota'", u"25", u"1.00", u"1");

  FillInvoice();
  ASSERT_EQ(SetInvoiceVars(record.Reference(), 0), 1);
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  // Header and footer take a null and return 1, so the whole block, from START to SLUT, is written
  // by WriteInvoiceLine.
  EXPECT_EQ(WriteInvoiceHeader(0), 1);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 1);
  EXPECT_EQ(WriteInvoiceFooter(0), 1);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);

  // Rows appear in insertion order. The credit row keeps its amount positive and carries '-' as
  // its sign.
  const std::string expected =
      "START\r\n" + Kp620() + Hp() + Ru() + Rp("620", "Logi enkelrum", "02", '0', 8929, "2") +
      Rp("620", "Frukost", "03", '0', 8000, "1") + Rp("620", "Tidning", "01", '0', 9434, "3") +
      Rp("620", "Parkering", "00", '0', 5550, "1") + Rp("620", "Kreditering", "03", '-', 8000, "1") +
      Rp("620", "Sm\xE5sak", "02", '0', 9, "10") + Rp("620", "Ok\xE4nd moms", "00", '0', 1000, "1") + "SLUT\r\n";
  EXPECT_EQ(ReadBytes(DailyFile()), expected);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(InvoiceFileTest, ControlCharactersInTextsCannotForgeRecords) {
  // Line breaks in the database's texts and in the host's fields are written
  // as blanks: every record keeps its width and its one CR LF.
  AddRow(501, u"'Logi' || char(13) || char(10) || 'SLUT' || char(10) || 'START'", u"25", u"100.00", u"1");
  FillInvoice();
  record.PutShortString(INV::kNamePart1, "Anna\r\nSLUT");
  record.PutShortString(INV::kAddressLine, "Storgatan\n1");
  record.PutShortString(INV::kCity, "Tarn\tholme");
  record.PutShortString(INV::kCustomerText, "\rSTART");
  // The embedded NUL needs an explicit length of 6. Otherwise the string would end at it and "42"
  // would be lost.
  record.PutShortString(INV::kCustomerNumberText, std::string("100\0"
                                                              "42",
                                                              6));
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 1);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);

  // Every CR, LF, tab and NUL in the host's fields is replaced by one blank, so widths stay fixed.
  // For example, "Anna\r\nSLUT" becomes "Anna  SLUT".
  const std::string kp = "KP195001011234" + Left("Anna  SLUT Lindstr\xF6m", 35) + std::string(35, ' ') +
                         Left("Storgatan 1", 35) + Left("123 45 Tarn holme", 25) + "620" + Left(" START", 27) +
                         Left("KundNr. : 100 42", 27) + "\r\n";
  EXPECT_EQ(ReadBytes(DailyFile()),
            "START\r\n" + kp + Hp() + Ru() + Rp("620", "Logi  SLUT START", "03", '0', 8000, "1") + "SLUT\r\n");
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(InvoiceFileTest, AnItemAmountThatDoesNotFitStopsTheBlock) {
  AddRow(501, u"'Vanlig'", u"0", u"100.00", u"1");
  // The price 1000000000000.00 is 100000000000000 hundredths, which is 15 digits against the row's
  // 14. The row before it is already written, and the block ends without SLUT.
  AddRow(501, u"'Orimlig'", u"0", u"1000000000000.00", u"1");  // 15 digits of hundredths
  FillInvoice();
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 0);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);
  EXPECT_EQ(ReadBytes(DailyFile()), "START\r\n" + Kp620() + Hp() + Ru() + Rp("620", "Vanlig", "00", '0', 10000, "1"));
  const std::vector<std::string> expected = {
      "Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - The amount 1000000000000.00 does not fit in "
      "14 digits"};
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(InvoiceFileTest, SkippedEmptyAndFailedInvoicesFollowEachOther) {
  FillInvoice();
  ASSERT_EQ(SetInvoiceVars(record.Reference(), 0), 1);
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  // Skipped: nothing.
  record.Put<std::int32_t>(INV::kSkipKey, exporting::invoice::kSkipKey);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 1);
  // No rows: still complete.
  record.Put<std::int32_t>(INV::kSkipKey, 1665601);
  // Any other key writes a full block, from START to SLUT, even with no matching rows.
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 1);
  // A session the library never opened: the block stops before its rows.
  record.Put<std::uint32_t>(INV::kSessionState, session + 1000);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 0);
  // The rows cannot be read: logged by the rows, the block stays open.
  record.Put<std::uint32_t>(INV::kSessionState, session);
  // The read fails while the rows are being fetched. The error names the itemized line, and again
  // the block gets no SLUT.
  Db().Run(u"DROP TABLE \"Transactions\"");
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 0);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);

  const std::string head = "START\r\n" + Kp620() + Hp() + Ru();
  // The file holds one complete empty block followed by two unfinished heads. The skipped call
  // added nothing.
  EXPECT_EQ(ReadBytes(DailyFile()), head + "SLUT\r\n" + head + head);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot write RaindanceTarnholme Invoice Line. - The session state ", 0), 0u)
      << messages[0];
  EXPECT_EQ(messages[1].rfind("Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - ", 0), 0u)
      << messages[1];
}

TEST_F(InvoiceFileTest, NullColumnsReadAsEmptyAndZero) {
  // A hotel database whose transaction columns allow NULL.
  String transactions = SchemaOf(u"Transactions");
  // Each " NOT NULL" (9 characters) is cut from the schema, so the four-column insert below leaves
  // every other column NULL.
  for (std::size_t at; (at = transactions.find(u" NOT NULL")) != String::npos;) transactions.erase(at, 9);
  Db().Recreate(SchemaOf(u"Accounts"), transactions);
  Db().Run(
      u"INSERT INTO Transactions (InvoiceBillNumber, ShowOnBillFlag, MovedDeleted, Payment) VALUES (501, 1, 0, 0)");

  FillInvoice();
  // Selector 0 makes the row's customer code "600".
  record.Put<std::int32_t>(INV::kCodeSelector, 0);
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 1);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);
  const std::string bytes = ReadBytes(DailyFile());
  // The NULL text, VAT, price and pieces read as an empty text, code "00", amount 0 and 14 zeros
  // for the pieces. The row must stand last, just before SLUT.
  const std::string rp = Rp("600", "", "00", '0', 0, "");
  EXPECT_NE(bytes.find("\r\n" + rp + "SLUT\r\n"), std::string::npos) << bytes;
}

TEST_F(InvoiceFileTest, AClosedSessionIsRefusedAndCannotBeClosedTwice) {
  std::uint32_t other = 0;
  // The second session gets a new nonzero reference, distinct from the fixture's own.
  ASSERT_EQ(OpenHostSession(&other), 1);
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, session);
  ASSERT_EQ(CloseHostSession(other), 1);
  // Closing a second time fails and logs the first message.
  EXPECT_EQ(CloseHostSession(other), 0);

  FillInvoice();
  // The closed reference is refused at WriteInvoiceLine, which logs the second message. The
  // fixture's session stays open until TearDown.
  record.Put<std::uint32_t>(INV::kSessionState, other);
  ASSERT_EQ(OpenInvoiceFile(record.Data()), 1);
  EXPECT_EQ(WriteInvoiceLine(record.Data()), 0);
  ASSERT_EQ(CloseInvoiceFile(record.Data()), 1);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot close host session for RaindanceTarnholme. - ", 0), 0u);
  EXPECT_EQ(messages[1].rfind("Error : Cannot write RaindanceTarnholme Invoice Line. - ", 0), 0u);
}

}  // namespace
}  // namespace rt::testing
