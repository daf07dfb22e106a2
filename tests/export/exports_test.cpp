/*
 * Runs the module's exported entry points with no database behind them. It checks the
 * decimal-separator swap and which record bytes the Set calls may change. It checks that the
 * customer and invoice header/footer calls return 1 even for null. It checks that null records are
 * logged and reported as 0, that the invoice file is recreated on each open, and that session
 * calls with no connection file fail with a logged reason. Each test ends by comparing the log's
 * lines.
 */
#include <gtest/gtest.h>

#include "export/RaindanceTarnholme.h"
#include "tests/export/export_fixture.h"

namespace rt::testing {
namespace {

using BK = BookKeepingOffsets;

class ExportsTest : public ExportTest {};

// Only the comma maps to a point. Every other code, including a point, a blank and 0, maps to a
// comma.
TEST_F(ExportsTest, GetDecSepSwapsCommaForPoint) {
  EXPECT_EQ(GetDecSep(u','), u'.');
  EXPECT_EQ(GetDecSep(u'.'), u',');
  EXPECT_EQ(GetDecSep(u' '), u',');
  EXPECT_EQ(GetDecSep(0), u',');
  // 0x2C2C shares its low byte with the comma. It maps to a comma, so the whole 16-bit unit is
  // compared.
  EXPECT_EQ(GetDecSep(0x2C00 + 0x2C), u',');  // only the comma itself, not a look-alike code
}

TEST_F(ExportsTest, SetCallsTouchOnlyTheSeparatorAndTheInvoiceFlag) {
  // Both records start filled with 0xAA, so any byte a Set call writes stands out against the
  // fill.
  TestRecord bookkeeping(BK::kSize, 0xAA);
  EXPECT_EQ(SetBookKeepingVars(bookkeeping.Reference(), 12345), 1);
  TestRecord invoice(InvoiceOffsets::kSize, 0xAA);
  EXPECT_EQ(SetInvoiceVars(invoice.Reference(), 0), 1);

  // In the bookkeeping record, only bytes 14 to 17 may change. In the invoice record, byte 4792
  // may change as well.
  for (std::size_t i = 0; i < BK::kSize; ++i) {
    if (i >= 14 && i <= 17) continue;
    ASSERT_EQ(bookkeeping.Bytes()[i], 0xAA) << "bookkeeping byte " << i;
  }
  for (std::size_t i = 0; i < InvoiceOffsets::kSize; ++i) {
    if ((i >= 14 && i <= 17) || i == 4792) continue;
    ASSERT_EQ(invoice.Bytes()[i], 0xAA) << "invoice byte " << i;
  }
  // These four bytes must come out the same in both records.
  const std::vector<std::uint8_t> separator = {0x03, 0x22, 0x2C, 0x22};
  EXPECT_EQ(std::vector<std::uint8_t>(bookkeeping.Bytes().begin() + 14, bookkeeping.Bytes().begin() + 18), separator);
  EXPECT_EQ(std::vector<std::uint8_t>(invoice.Bytes().begin() + 14, invoice.Bytes().begin() + 18), separator);
  // SetInvoiceVars clears byte 4792 to 0.
  EXPECT_EQ(invoice.Bytes()[4792], 0);
  EXPECT_TRUE(LogMessages().empty());
}

// These calls return 1 for a null record and log nothing.
TEST_F(ExportsTest, CallsThatDoNothingReturnTrueEvenForNull) {
  EXPECT_EQ(OpenCustomerFile(0), 1);
  EXPECT_EQ(WriteCustomerHeader(0), 1);
  EXPECT_EQ(WriteCustomerLine(0), 1);
  EXPECT_EQ(WriteCustomerFooter(0), 1);
  EXPECT_EQ(CloseCustomerFile(0), 1);
  EXPECT_EQ(WriteInvoiceHeader(0), 1);
  EXPECT_EQ(WriteInvoiceFooter(0), 1);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(ExportsTest, ANullRecordIsLoggedAndReportedAsFalse) {
  void* none = nullptr;
  // A null reference and a reference to a null address give different messages. Each call logs one
  // error and returns 0.
  EXPECT_EQ(SetBookKeepingVars(nullptr, 0), 0);
  EXPECT_EQ(SetBookKeepingVars(&none, 0), 0);
  EXPECT_EQ(SetInvoiceVars(&none, 0), 0);
  EXPECT_EQ(OpenBookKeepingFile(nullptr), 0);
  EXPECT_EQ(WriteBookKeepingHeader(nullptr), 0);
  EXPECT_EQ(WriteBookKeepingLine(nullptr), 0);
  EXPECT_EQ(WriteBookKeepingFooter(&none), 0);
  EXPECT_EQ(CloseBookKeepingFile(nullptr), 0);
  const std::vector<std::string> expected = {
      "Error : Cannot set BookKeepingVars for RaindanceTarnholme. - The record reference is nil",
      "Error : Cannot set BookKeepingVars for RaindanceTarnholme. - The record address is nil",
      "Error : Cannot set InvoiceVars for RaindanceTarnholme. - The record address is nil",
      "Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - The record address is nil",
      "Error : Cannot write RaindanceTarnholme Header. - The record address is nil",
      "Error : Cannot write RaindanceTarnholme Line. - The record address is nil",
      "Error : Cannot write RaindanceTarnholme Footer. - The record address is nil",
      "Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - The record address is nil",
  };
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(ExportsTest, AnInvoiceFileIsCreatedAnewAndAFolderThatCannotBeMadeFailsTheOpen) {
  TestRecord invoice(InvoiceOffsets::kSize);
  invoice.PutShortString(InvoiceOffsets::kExportFolder, dir.Join("Export"));
  invoice.Put<double>(InvoiceOffsets::kBusinessDate, 41973.0);  // 30 November 2014
  const std::string file = dir.Join("Export") + kSep + "PICI20141130.TXT";
  // The first open creates the missing Export folder.
  ASSERT_EQ(OpenInvoiceFile(invoice.Data()), 1);  // makes the folder
  ASSERT_EQ(CloseInvoiceFile(invoice.Data()), 1);
  platform::testing::WriteBytes(file, "an earlier run");
  ASSERT_EQ(OpenInvoiceFile(invoice.Data()), 1);
  ASSERT_EQ(CloseInvoiceFile(invoice.Data()), 1);
  // Text written between runs is gone after the next open, so each open truncates the file.
  EXPECT_EQ(platform::testing::ReadBytes(file), "");

  // A file named NotAFolder blocks the creation of a folder under it. The open returns 0, and the
  // following write reports "File not open".
  platform::testing::WriteBytes(dir.Join("NotAFolder"), "a file");
  invoice.PutShortString(InvoiceOffsets::kExportFolder, dir.Join("NotAFolder/Export"));
  EXPECT_EQ(OpenInvoiceFile(invoice.Data()), 0);
  EXPECT_EQ(WriteInvoiceLine(invoice.Data()), 0);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Error : Cannot create Invoice Export File for RaindanceTarnholme. - ", 0), 0u);
  EXPECT_EQ(messages[1], "Error : Cannot write RaindanceTarnholme Invoice Line. - File not open");
}

TEST_F(ExportsTest, InvoiceAndSessionCallsWithoutWhatTheyNeedFailAndSaySo) {
  TestRecord invoice(InvoiceOffsets::kSize);
  // With no open invoice file, writing and closing both fail as "File not open".
  EXPECT_EQ(WriteInvoiceLine(invoice.Data()), 0);
  EXPECT_EQ(CloseInvoiceFile(invoice.Data()), 0);
  EXPECT_EQ(WriteInvoiceLine(nullptr), 0);
  // No connection file anywhere: no session, and the reference says so.
  std::uint32_t reference = 77;
  // With no connection file in the temporary folders, opening a session fails and resets the
  // reference from 77 to 0.
  EXPECT_EQ(OpenHostSession(&reference), 0);
  EXPECT_EQ(reference, 0u);
  EXPECT_EQ(OpenHostSession(nullptr), 0);
  // The unknown reference 0x1234 is shown in the message as eight hex digits, 00001234.
  EXPECT_EQ(CloseHostSession(0x1234), 0);
  const std::vector<std::string> expected = {
      "Error : Cannot write RaindanceTarnholme Invoice Line. - File not open",
      "Error : Cannot close RaindanceTarnholme Invoice Export File. - File not open",
      "Error : Cannot write RaindanceTarnholme Invoice Line. - The record address is nil",
      "Error : Cannot open host session for RaindanceTarnholme. - TDbUserSys.Create.GetDbUserFilePath: UserID.sys "
      "file not found in folder, parent folder or 'MORVANE_HOME' Env var!",
      "Error : Cannot open host session for RaindanceTarnholme. - The reference's address is nil",
      "Error : Cannot close host session for RaindanceTarnholme. - The session state 00001234 is not a session the "
      "library opened, or it is closed",
  };
  EXPECT_EQ(LogMessages(), expected);
}

}  // namespace
}  // namespace rt::testing
