// The demo's hotel database: it holds what the night needs, and a database
// the night cannot use is refused with the reason.

#include "host/sample_hotel.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/drivers.h"
#include "host/hotel_database.h"
#include "platform/testing/fake_env.h"
#include "platform/text.h"

namespace rt::host {
namespace {

using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::HasSubstr;

std::int64_t Count(rt::db::Connection& db, const std::string& sql) {
  return db.Execute(FromUtf8(sql)).rows.rows.at(0).at(0).AsInteger();
}

// The sample is written, passes CheckHotelDatabase and is then opened again. The test counts live
// type-7 accounts, where MarkAsDeleted is '0', and checks the one retired account and the accounts
// of other types beside them.
TEST(SampleHotel, HasOneLiveDifferenceAccountWithoutExportDepartment) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  EXPECT_NO_THROW(CheckHotelDatabase(temp.Join("hotel.db")));

  std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(temp.Join("hotel.db"));
  // The footer's own selection: live accounts of type 7.
  const rt::db::StatementResult live = db->Execute(
      u"SELECT AccountNumber, ExportDepartmentNumber FROM Accounts "
      u"WHERE AccountType = 7 AND MarkAsDeleted = '0'");
  // ASSERT rather than EXPECT, because the next lines index rows[0] and would read past an empty
  // result.
  ASSERT_EQ(live.rows.rows.size(), 1u);
  EXPECT_EQ(live.rows.rows[0][0].AsInteger(), kSampleDifferenceAccount);
  // Empty, so the day's department mode chooses the balancing department.
  EXPECT_EQ(live.rows.rows[0][1].AsString(), u"");
  // A retired one beside it, which must not be taken.
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Accounts WHERE AccountType = 7 AND MarkAsDeleted <> '0'"), 1);
  // Accounts of other types exist, so the AccountType = 7 condition in the footer's query has rows
  // it must leave out.
  EXPECT_GT(Count(*db, "SELECT COUNT(*) FROM Accounts WHERE AccountType <> 7"), 0);
}

// All of the first group of kinds share the "shown" filter and add one condition each. Hidden,
// moved or deleted, and payment rows are counted with their own queries instead, because the shown
// filter would exclude exactly those rows.
TEST(SampleHotel, HasInvoiceRowsOfEveryKind) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(temp.Join("hotel.db"));
  const std::string bill = std::to_string(kSampleBillRoomGuest);
  const std::string shown = "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + bill +
                            " AND ShowOnBillFlag = 1 AND MovedDeleted = 0 AND Payment NOT IN (1, 2)";
  const struct {
    const char* kind;
    std::string sql;
  } kinds[] = {
      {"VAT 25", shown + " AND VATValue = 25"},
      {"VAT 12", shown + " AND VATValue = 12"},
      {"VAT 6", shown + " AND VATValue = 6"},
      {"VAT 0", shown + " AND VATValue = 0"},
      {"a negative price", shown + " AND PriceOverwrite < 0"},
      {"no text", shown + " AND TextOverwrite IS NULL"},
      {"more than one piece", shown + " AND Pieces > 1"},
      {"hidden", "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + bill + " AND ShowOnBillFlag = 0"},
      {"moved or deleted",
       "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + bill + " AND MovedDeleted = 1"},
      {"payment 1", "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + bill + " AND Payment = 1"},
      {"payment 2", "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + bill + " AND Payment = 2"},
      {"rows of the skipped invoice",
       "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + std::to_string(kSampleBillSkipped)},
  };
  // At least one row of each kind, not an exact number. The kind name is streamed, so a failure
  // names which kind the sample lacks.
  for (const auto& k : kinds) EXPECT_GE(Count(*db, k.sql), 1) << k.kind;
  // Paid at the desk: rows, none of them on the invoice.
  const std::string paid = std::to_string(kSampleBillPaidAtDesk);
  // The desk-paid bill has at least two rows, yet the shown filter used above matches none of
  // them.
  EXPECT_GE(Count(*db, "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + paid), 2);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Transactions WHERE InvoiceBillNumber = " + paid +
                           " AND ShowOnBillFlag = 1 AND MovedDeleted = 0 AND Payment NOT IN (1, 2)"),
            0);
}

// Unlike the invoice kinds, these counts are exact. For example, three live hotels exist, all of
// customer type 7, and four customers have no HotelNumber above zero.
TEST(SampleHotel, HasRowsForTheRecordClassesBesideTheNight) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(temp.Join("hotel.db"));
  const struct {
    const char* what;
    std::string sql;
    std::int64_t count;
  } cases[] = {
      {"hotels", "SELECT COUNT(*) FROM Customer WHERE HotelNumber > 0 AND IFNULL(MarkAsDeleted, 0) = 0", 3},
      {"the local hotel", "SELECT COUNT(*) FROM Customer WHERE LocalHotel = 1 AND HotelNumber = 1", 1},
      {"hotels are customers of type 7",
       "SELECT COUNT(*) FROM Customer WHERE HotelNumber > 0 AND CustomerTypeNumber <> 7", 0},
      {"ordinary customers", "SELECT COUNT(*) FROM Customer WHERE IFNULL(HotelNumber, 0) <= 0", 4},
      {"a deleted customer", "SELECT COUNT(*) FROM Customer WHERE MarkAsDeleted = 1", 1},
      {"a contact person of the company",
       "SELECT COUNT(*) FROM CustomerLinks L JOIN Customer C ON C.CustomerNumber = L.CustomerLinkNumber "
       "WHERE L.LinkTypeNumber = 1 AND C.CustomerTypeNumber = 8",
       1},
      {"staff without a department",
       "SELECT COUNT(*) FROM Personel P WHERE NOT EXISTS "
       "(SELECT 1 FROM PersonelDepartmentsXtab X WHERE X.UserIDNumber = P.UserIDNumber)",
       0},
      {"departments at two hotels", "SELECT COUNT(DISTINCT HotelNumber) FROM Departments", 2},
      {"active login cards of staff",
       "SELECT COUNT(*) FROM PersonnelCardXTab X JOIN Card ON Card.PK_Card = X.FK_Card "
       "JOIN CardTypeXTab CTX ON CTX.FK_Card = Card.PK_Card JOIN CardType CT ON CT.PK_CardType = CTX.FK_CardType "
       "WHERE X.LogNumberDelete IS NULL AND CT.Type = 4 AND CT.Enabled = 1",
       2},
      {"the System cash box", "SELECT COUNT(*) FROM CashBox WHERE Name = 'System'", 1},
      {"cash boxes a user may choose",
       "SELECT COUNT(*) FROM CashBox WHERE Name <> 'System' AND CashRegisterMarking IS NOT NULL "
       "AND MarkAsDeleted IS NULL",
       2},
      {"staff links of live cash boxes",
       "SELECT COUNT(*) FROM CashBoxPersonelXTab X JOIN CashBox B ON B.PK_CashBox = X.FK_CashBox "
       "WHERE B.MarkAsDeleted IS NULL",
       3},
      {"terminals", "SELECT COUNT(*) FROM Terminals", 3},
      {"terminals running a night audit", "SELECT COUNT(*) FROM Terminals WHERE NightAuditRunning <> 0", 0},
  };
  // Each count must match exactly. The streamed text names the failing case.
  for (const auto& c : cases) EXPECT_EQ(Count(*db, c.sql), c.count) << c.what;
}

// The sample is written twice to the same path. If the second write added to the first, the live
// difference account would be counted twice and the result would be 2, not 1.
TEST(SampleHotel, WritingAgainStartsAnew) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(temp.Join("hotel.db"));
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM Accounts WHERE AccountType = 7 AND MarkAsDeleted = '0'"), 1);
}

// notes.db is plain text. other.db is made by OpenHotelDatabase, which creates a database where
// none exists, and it is given only an Accounts table. The inner braces close that connection
// before the checks below open the file.
TEST(HotelDatabase, ADatabaseTheNightCannotUseIsRefusedWithItsReason) {
  TempFolder temp;
  WriteBytes(temp.Join("notes.db"), "not a database at all, just some text that is long enough");
  {
    // A database, but not a hotel's.
    std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(temp.Join("other.db"));
    // Only Accounts exists, so the check gets past the tables it finds and stops at the missing
    // Transactions table.
    db->Execute(u"CREATE TABLE Accounts (AccountNumber INTEGER)");
  }
  // why is a substring of the expected message. Each message must name both the path and this
  // reason.
  const struct {
    std::string file;
    std::string why;
  } cases[] = {
      {temp.Join("missing.db"), "no such database file"},
      {temp.Path(), "is not a file"},
      {temp.Join("notes.db"), "cannot be opened as a database"},
      {temp.Join("other.db"), "no table Transactions"},
  };
  // If CheckHotelDatabase returns without throwing, ADD_FAILURE records the case. A throw of any
  // other exception type escapes the loop and fails the test.
  for (const auto& c : cases) {
    try {
      CheckHotelDatabase(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const HotelDatabaseError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.file)) << c.file;
      EXPECT_THAT(e.what(), HasSubstr(c.why)) << c.file;
    }
  }
  // Checking creates nothing.
  EXPECT_FALSE(rt::platform::testing::Exists(temp.Join("missing.db")));
}

#if defined(_WIN32)
// The SQLite ODBC driver takes the database name as it stands, so the file
// carries the name the driver opens the database by, and no login.
TEST(HotelDatabase, TheConnectionFileNamesTheOdbcDriverAndTheDatabaseItOpens) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  // The connection file is always named UserId.Sys and sits in the folder it is given, whatever
  // the database name is.
  const std::filesystem::path file = WriteConnectionFile(temp.Path(), "hotel.db");
  EXPECT_EQ(file, std::filesystem::path(temp.Join("UserId.Sys")));
  const std::string text = rt::platform::testing::ReadBytes(file.string());
  // Only the fixed head and tail are compared. The database name between them is whatever
  // WriteConnectionFile chose, and it is tested below by opening it.
  const std::string head = "[Database]\r\nServerName=local\r\nDatabaseName=";
  const std::string tail = "\r\nDriver=odbc\r\nOdbcDriver=SQLite3\r\nDialect=sqlite\r\n";
  ASSERT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
  // The name is what is left between head and tail. For example, a text of 70 characters with a
  // head of 42 and a tail of 51 would not fit, so the ASSERT above guards this subtraction.
  const std::string name = text.substr(head.size(), text.size() - head.size() - tail.size());

  // From another folder, as the library runs: the name still reaches the
  // database written above, not a new empty one.
  const std::filesystem::path previous = std::filesystem::current_path();
  TempFolder elsewhere;
  // A relative name would now resolve inside the empty folder and open a new empty database there.
  // A count above zero shows the name reaches the sample written in temp.
  std::filesystem::current_path(elsewhere.Path());
  rt::db::ConnectionParams params;
  params.Set(u"OdbcDriver", u"SQLite3");
  params.Set(u"Dialect", u"sqlite");
  params.Set(u"Database", FromUtf8(name));
  std::unique_ptr<rt::db::Connection> db = rt::db::CreateConnection(u"odbc");
  EXPECT_NO_THROW({
    db->Open(params);
    EXPECT_GT(Count(*db, "SELECT COUNT(*) FROM Accounts"), 0) << name;
  }) << name;
  // The connection is closed and the working folder restored before elsewhere goes out of scope.
  // On Windows, a folder that is still open or is the current directory cannot be removed.
  db.reset();
  std::filesystem::current_path(previous);
}
#else
// No database is written here. The file holds the name exactly as given, Driver=sqlite, and no
// login lines.
TEST(HotelDatabase, TheConnectionFileNamesTheDatabaseAndNoLogin) {
  TempFolder temp;
  const std::filesystem::path file = WriteConnectionFile(temp.Path(), "hotel.db");
  EXPECT_EQ(file, std::filesystem::path(temp.Join("UserId.Sys")));
  EXPECT_EQ(rt::platform::testing::ReadBytes(file.string()),
            "[Database]\r\nServerName=local\r\nDatabaseName=hotel.db\r\nDriver=sqlite\r\n");
}

TEST(HotelDatabase, ANameThatWouldBreakTheConnectionFileIsRefused) {
  TempFolder temp;
  // A line break in the name would start a new line, such as a PassWord entry, in the connection
  // file. CR and tab are refused as well.
  for (const char* name : {"hotel.db\nPassWord=x", "hotel\r.db", "hotel\t.db"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(WriteConnectionFile(temp.Path(), name), std::runtime_error);
    // This is checked after each name, so no refused name leaves a partial UserId.Sys behind.
    EXPECT_FALSE(std::filesystem::exists(temp.Join("UserId.Sys")));
  }
}
#endif

}  // namespace
}  // namespace rt::host
