// A whole night through the built nightaudit program: the demo's month end
// with its balancing line and invoices, compared byte for byte with files
// built here from the record layouts, and the checks that stop a night
// before anything is exported.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/hotel_database.h"
#include "host/sample_hotel.h"
#include "platform/testing/fake_env.h"
#include "tests/host/nightaudit_runner.h"

#if defined(RT_DB_WITH_SQLITE)
#include "db/sqlite/sqlite_connection.h"
#endif

namespace rt::host {
namespace {

namespace fs = std::filesystem;
using rt::host::testing::Outcome;
using rt::host::testing::RunNightaudit;
using rt::platform::testing::ReadBytes;
using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::HasSubstr;

// --- Fields of the fixed-width records ---

std::string Left(const std::string& value, std::size_t width) {
  // Pads a field with spaces on the right, or keeps only its first width characters when it is too
  // long: Left("Logi", 6) gives "Logi" and two spaces, Left("abcdef", 3) gives "abc".
  return value.size() >= width ? value.substr(0, width) : value + std::string(width - value.size(), ' ');
}
// Aligns a field to the right with fill, or keeps only its last width characters when it is too
// long: Right("110", 5, ' ') gives two spaces and "110", and Right("2146025", 15, '0') gives eight
// zeros and then the digits.
std::string Right(const std::string& value, std::size_t width, char fill) {
  return value.size() >= width ? value.substr(value.size() - width) : std::string(width - value.size(), fill) + value;
}

// A bookkeeping posting record: amount in hundredths without its sign.
std::string Posting(const std::string& account, const std::string& department, int projectCode, const std::string& text,
                    long long hundredths, char sign) {
  // The project code splits into its first digit and the rest: 12345 gives "1" and " 2345". Zero
  // gives "0" and an empty rest, because substr at the string's end returns empty, so the rest
  // becomes five spaces.
  const std::string code = std::to_string(projectCode);
  // Layout: type "21", account and department right-aligned in 5 each, the project digit and its
  // rest in 5, 9 blanks, text in 30, the amount zero-filled to 15, the sign, then "HO" and CRLF.
  // An empty department becomes five spaces.
  return "21" + Right(account, 5, ' ') + Right(department, 5, ' ') + code.substr(0, 1) +
         Right(code.substr(1, 5), 5, ' ') + std::string(9, ' ') + Left(text, 30) +
         Right(std::to_string(hundredths), 15, '0') + sign + "HO\r\n";
}

// The identity field of a 10-character number: the century comes from the
// clock of the export.
std::string Identity10(const std::string& digits) {
  // Takes today's civil date in UTC, since system_clock floored to days counts whole days from the
  // epoch with no time zone.
  const auto today =
      std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  const std::string year = std::to_string(static_cast<int>(today.year()));
  // Compares two-digit years as text, which orders like numbers because both sides have exactly
  // two digits. While the clock's year ends below 50, "50", "55" and "72" all sort above it and
  // get "19". A number whose first two digits are at or below the current year's get "20".
  return (digits.substr(0, 2) > year.substr(2, 2) ? "19" : "20") + digits;
}

// Holds the KP row's fields in the order Kp writes them. code is written as given with no width,
// so the layout holds only for a three-character code like "600".
struct Customer {
  std::string identity, name, address, postalAndCity, code, text, number;
};
// Customer row: "KP", the 12-character identity from Identity10, name in 35, a blank 35, address
// in 35, the postal line in 25, the code, text in 27, and the customer number behind its label in
// 27.
std::string Kp(const Customer& c) {
  return "KP" + c.identity + Left(c.name, 35) + std::string(35, ' ') + Left(c.address, 35) + Left(c.postalAndCity, 25) +
         c.code + Left(c.text, 27) + Left("KundNr. : " + c.number, 27) + "\r\n";
}
// Invoice header: "HP" and two blanks, the header number zero-filled to 8 ("1001" gives
// "00001001"), the identity, a fixed "D00000000", invoice and due dates as eight digits each, bill
// and booking numbers behind their labels in 30 each, then 10 blanks.
std::string Hp(const std::string& header, const std::string& identity, const std::string& date, const std::string& due,
               const std::string& bill, const std::string& booking) {
  return "HP  " + Right(header, 8, '0') + identity + "D00000000" + date + due + Left("Nota Nummer : " + bill, 30) +
         Left("Bokningsnummer : " + booking, 30) + std::string(10, ' ') + "\r\n";
}
// The one fixed text row each invoice block carries after its header, whether or not item rows
// follow.
std::string Ru() { return "RU" + Left("Vistelse p\xE5 patienthotellet i Tarnholme", 50) + "\r\n"; }
// Item row: "RP", the customer code, fixed "29999" and "1666", 16 blanks, text in 45, then the VAT
// code. The sign appears twice, once before the amount zero-filled to 14 and once before the
// pieces zero-filled to 14. A discount of 4000 hundredths for 1 piece with '-' ends
// "-00000000004000-00000000000001"; non-negative rows use '0' in the sign places.
std::string Rp(const std::string& code, const std::string& text, const std::string& vatCode, char sign,
               long long hundredths, const std::string& pieces) {
  return "RP" + code + "29999" + "1666" + std::string(16, ' ') + Left(text, 45) + vatCode + sign +
         Right(std::to_string(hundredths), 14, '0') + sign + Right(pieces, 14, '0') + "\r\n";
}

// Runs the demo with its output and working folder both in a fresh temporary folder. The demo
// leaves its database and connection file there and exports the month's last two days into
// export/.
TEST(WholeNight, TheDemoMonthEndIsExportedByteForByte) {
  TempFolder temp;
  const Outcome run = RunNightaudit({"demo", "--out", temp.Path()}, temp.Path());
  // Stops the test here on failure, since every later check reads files the run would have
  // written.
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_regular_file(temp.Join("hotel.db")));
  EXPECT_TRUE(fs::is_regular_file(temp.Join("UserId.Sys")));

  // The 30th: exact amounts summing to nothing, rounded ones to 0.01; the
  // difference account 3740 takes -0.01 on department 110 (mode 2).
  const std::string bookkeeping = "A20141130\r\n" + Posting("3010", "110", 0, "Logi", 5138000, '-') +
                                  Posting("3020", "210", 0, "Restaurang", 2146025, '-') +
                                  Posting("3030", "220", 0, "Bar & caf\xE9", 731540, '-') +
                                  Posting("3040", "310", 12345, "Konferens H\xF6stm\xF6te, avslut", 1580000, '-') +
                                  Posting("3040", "310", 12345, "Konferens, \xE4ndrad bokning", 220000, '+') +
                                  Posting("1930", "", 0, "Bank, dagskassa", 9375565, '+') +
                                  Posting("3020", "210", 0, "S\xF6ndagsbrunch, delad 1/3", 3333, '-') +
                                  Posting("3020", "210", 0, "S\xF6ndagsbrunch, delad 2/3", 3333, '-') +
                                  Posting("3020", "210", 0, "S\xF6ndagsbrunch, delad 3/3", 3333, '-') +
                                  Posting("1910", "", 0, "Kassa, s\xF6ndagsbrunch", 10000, '+') +
                                  Posting("3740", "110", 0, "\xD6resavrundning", 1, '-');
  // The credits ('-') and debits ('+') cross-check. Sales of 51380.00 + 21460.25 + 7315.40 +
  // 15800.00 - 2200.00 match the 93755.65 to the bank. The three brunch shares of 33.33, however,
  // make 99.99 against 100.00 in cash, so the credits come out one hundredth short. The last
  // record supplies that hundredth, and both sides then total 96055.65.
  EXPECT_EQ(ReadBytes(temp.Join("export/PICB20141130.TXT")), bookkeeping);

  // Four invoices: a guest with every kind of row, a company (code 620), a
  // skipped one (nothing), and one paid at the desk (an empty block).
  const std::string guest = Identity10("5001011234");
  // Identities are built with the same clock rule the export uses, so the expected bytes need no
  // fixed century.
  const std::string company = Identity10("5566778899");
  const std::string desk = Identity10("7212241234");
  const std::string invoices =
      "START\r\n" + Kp({guest, "Anna Lindstr\xF6m", "Storgatan 1", "123 45 Tarnholme", "600", "Privat", "10042"}) +
      Hp("1001", guest, "20141130", "20141230", "5001", "7001") + Ru() +
      Rp("600", "Logi enkelrum 28/11-30/11", "02", '0', 79911, "2") +  // 895.00 less 95.8930
      Rp("600", "Frukost", "03", '0', 10000, "2") +                    // 125.00 less 25.0000
      Rp("600", "Tidning", "01", '0', 3302, "1") +                     // 35.00 less 1.9811
      Rp("600", "Parkering", "00", '0', 6000, "1") +
      Rp("600", "Rabatt stamkund", "03", '-', 4000, "1") +  // -50.00 less -10.0000
      Rp("600", "", "03", '0', 1600, "1") +                 // no text
      "SLUT\r\n" + "START\r\n" +
      Kp({company, "Tarnholme Konsult AB ", "Box 17", "123 45 Tarnholme", "620", "H\xF6stm\xF6te", "20017"}) +
      Hp("1002", company, "20141130", "20141220", "5002", "7002") + Ru() +
      Rp("620", "Konferenspaket H\xF6stm\xF6te", "02", '0', 200000, "10") +  // 2240.00 less 240.0003
      Rp("620", "Lunch", "02", '0', 10000, "10") +                           // 112.00 less 12.0000
      "SLUT\r\n" + "START\r\n" + Kp({desk, "Eva Ek", "Parkv\xE4gen 9", "123 47 Tarnholme", "600", "Privat", "10044"}) +
      Hp("1004", desk, "20141129", "20141209", "5004", "7004") + Ru() + "SLUT\r\n";
  // The skipped invoice leaves no block at all, and the desk-paid one keeps its KP, HP and RU rows
  // with nothing between RU and SLUT, so the file holds three START/SLUT blocks. The desk
  // invoice's HP row carries a date a day before the file's own, yet it is exported here. Due
  // dates sit 30, 20 and 10 days after the invoice dates.
  EXPECT_EQ(ReadBytes(temp.Join("export/PICI20141130.TXT")), invoices);
  // No invoices on the 29th, so no invoice file.
  EXPECT_FALSE(fs::exists(temp.Join("export/PICI20141129.TXT")));

  // The summary tells the difference, its line and the invoice counts.
  EXPECT_THAT(run.out, HasSubstr("difference:      -0.01, balanced by the last record:\n"
                                 "    21 3740  1100              \xC3\x96resavrundning"));
  // The balancing line quoted above is the start of its bookkeeping record: "21", " 3740", "  110"
  // and then the project digit "0", which is why the department reads "1100". The summary shows
  // its text in UTF-8, while the file holds that letter as one byte. Three written and one skipped
  // agree with the three blocks above.
  EXPECT_THAT(run.out, HasSubstr("3 of 4 written, 1 skipped, 0 failed"));
  // Eight item rows are six in the guest's block and two in the company's; the desk block counts
  // as complete with none.
  EXPECT_THAT(run.out, HasSubstr("3 (3 complete), 8 item rows"));
  // Short runs print no progress.
  EXPECT_EQ(run.err, "");
}

// A day of one posting and one invoice, exporting into `folder`.
std::string DayWithInvoice(const std::string& folder) {
  // The folder is spliced into the JSON text unescaped, so it must hold no quote or backslash. The
  // control total equals the single posting, so the bookkeeping balances with no difference line.
  return R"({"businessDate": "2014-11-12", "controlTotal": "100.00", "exportFolder": ")" + folder +
         R"(", "postings": [{"exportAccountNumber": "3010", "amount": "100.00"}],
         "invoices": [{"billNumber": 5001, "headerNumber": 1, "bookingNumber": 1,
                       "paymentDays": 30, "invoiceDate": "2014-11-12"}]})";
}

// Each bad start must exit with 2, name its cause on standard error and print no summary.
// Afterwards no earlier export or blocking file may have changed, and neither the absent database
// nor a log folder may appear.
TEST(WholeNight, ACheckThatFailsStopsTheNightBeforeAnyExport) {
  TempFolder temp;
  WriteBytes(temp.Join("day.json"), DayWithInvoice("export"));
  // This day's export folder lies under afile, which is made a regular file next, so the folder
  // can never be created.
  WriteBytes(temp.Join("blocked.json"), DayWithInvoice("afile/export"));
  WriteBytes(temp.Join("afile"), "a file where the folder would go");
  // Plain text, not a database, for the check that opens the file as one.
  WriteBytes(temp.Join("notes.db"), "these are notes, not a database; sqlite will say so");
  // A well-formed connection file whose name is refused, since only UserId.Sys is accepted.
  WriteBytes(temp.Join("Connection.ini"), "[Database]\r\nServerName=local\r\n");
  // Yesterday's exports of the same day must survive a night that stops.
  fs::create_directories(temp.Join("export"));
  // Same-day exports from an earlier run. A night that got as far as exporting would replace them,
  // so their bytes after the loop show that every check ran first.
  WriteBytes(temp.Join("export/PICB20141112.TXT"), "earlier bookkeeping");
  WriteBytes(temp.Join("export/PICI20141112.TXT"), "earlier invoices");

  // Arguments for one run and a piece of the error text it must print; the database and connection
  // paths are absolute, and make_preferred in the last case gives the platform's own separators as
  // the program prints them.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"run", "day.json", "--database", temp.Join("missing.db")}, temp.Join("missing.db") + ": no such database file"},
      {{"run", "day.json", "--database", temp.Join("notes.db")},
       temp.Join("notes.db") + ": cannot be opened as a database"},
      {{"run", "day.json", "--connection", temp.Join("Connection.ini")}, "only a connection file named UserId.Sys"},
      {{"run", "day.json", "--connection", temp.Join("nowhere/UserId.Sys")}, "no such connection file"},
      {{"run", "blocked.json"},
       "export folder " + fs::path(temp.Join("afile/export")).make_preferred().string() + ": " +
           fs::path(temp.Join("afile")).make_preferred().string() + " is a file"},
  };
  // Every case runs against the same folder, so a case that wrongly created or changed something
  // would also show in the checks after the loop.
  for (const auto& c : cases) {
    const Outcome run = RunNightaudit(c.args, temp.Path());
    // Status 2 marks a refused start, unlike the 1 of a night that ran and reported failures in
    // the tests that follow.
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(c.args) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(ReadBytes(temp.Join("export/PICB20141112.TXT")), "earlier bookkeeping");
  EXPECT_EQ(ReadBytes(temp.Join("export/PICI20141112.TXT")), "earlier invoices");
  // Checking for the database must not create an empty one.
  EXPECT_FALSE(fs::exists(temp.Join("missing.db")));
  // A refused night writes no Logs folder in its working folder.
  EXPECT_FALSE(fs::exists(temp.Join("Logs")));
  EXPECT_EQ(ReadBytes(temp.Join("afile")), "a file where the folder would go");
}

// A night that passes the starting checks but cannot open the host session exits with 1 and
// reports the failed step on standard output. The invoice run stops before its file is opened,
// while the bookkeeping is still written since it needs no database.
TEST(WholeNight, AHostSessionThatCannotOpenStopsTheInvoicesBeforeTheirFile) {
  TempFolder temp;
  fs::create_directories(temp.Join("conf"));
  // A connection file that names no database.
  WriteBytes(temp.Join("conf/UserId.Sys"), "[Database]\r\nServerName=local\r\nDriver=sqlite\r\n");
  WriteBytes(temp.Join("day.json"), DayWithInvoice("export"));
  fs::create_directories(temp.Join("export"));
  // Only the invoice file is placed beforehand, so its surviving bytes show the invoice run never
  // replaced it, while the bookkeeping file is new.
  WriteBytes(temp.Join("export/PICI20141112.TXT"), "earlier invoices");

  const Outcome run = RunNightaudit({"run", "day.json", "--connection", temp.Join("conf/UserId.Sys")}, temp.Path());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("False: OpenHostSession\n"));
  EXPECT_THAT(run.out, HasSubstr(": Cannot open host session for RaindanceTarnholme. - "));
  EXPECT_THAT(run.out, HasSubstr("the invoice run stopped there"));
  // The bookkeeping file below holds the one posting: 100.00 written as 10000 hundredths with '+',
  // a blank department and text, and project 0.
  EXPECT_EQ(ReadBytes(temp.Join("export/PICI20141112.TXT")), "earlier invoices");
  // The bookkeeping balanced and needed no database.
  EXPECT_EQ(ReadBytes(temp.Join("export/PICB20141112.TXT")), "A20141112\r\n" + Posting("3010", "", 0, "", 10000, '+'));
}

// A day of one posting a hundredth short of the control total, so that the
// footer's balancing line reads the database, and one invoice.
std::string DayWithDifferenceAndInvoice() {
  // Posting 100.00 against a control total of 100.01 leaves one hundredth to balance, which makes
  // the footer open the database, unlike DayWithInvoice.
  return R"({"businessDate": "2014-11-12", "controlTotal": "100.01", "exportFolder": "export",
         "postings": [{"exportAccountNumber": "3010", "amount": "100.00"}],
         "invoices": [{"billNumber": 5001, "headerNumber": 1, "bookingNumber": 1,
                       "paymentDays": 30, "invoiceDate": "2014-11-12"}]})";
}

TEST(WholeNight, ADatabaseFileThatIsNotThereFailsTheFooterAndTheHostSessionAndStaysAbsent) {
  TempFolder temp;
  fs::create_directories(temp.Join("conf"));
  // Points the connection file in conf at missing.db, which is never created, so both the footer
  // and the host session fail on it.
  WriteConnectionFile(temp.Join("conf"), "missing.db");
  WriteBytes(temp.Join("day.json"), DayWithDifferenceAndInvoice());

  const Outcome run = RunNightaudit({"run", "day.json", "--connection", temp.Join("conf/UserId.Sys")}, temp.Path());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  // Each failure's log line names the file.
  for (const std::string failure :
       {"Cannot write RaindanceTarnholme Footer.", "Cannot open host session for RaindanceTarnholme."}) {
    // Both failures must appear as log lines of the form ": <failure> - The database file \"",
    // with the path following.
    const std::size_t at = run.out.find(": " + failure + " - The database file \"");
    ASSERT_NE(at, std::string::npos) << failure << "\n" << run.out;
    // The line runs from the match to the next newline. If there is none, find gives npos and
    // substr clamps to the end of the output.
    const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_THAT(line, ::testing::EndsWith("missing.db\" does not exist"));
  }
  EXPECT_THAT(run.out, HasSubstr("False: WriteBookKeepingFooter\n"));
  EXPECT_THAT(run.out, HasSubstr("False: OpenHostSession\n"));
  EXPECT_THAT(run.out, HasSubstr("the invoice run stopped there"));
  // Neither session made an empty database of it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    // The empty suffix checks the database itself; the others check the write-ahead, shared-memory
    // and rollback-journal files SQLite keeps beside a database. Opening a missing file must
    // create none of them.
    EXPECT_FALSE(fs::exists(temp.Join("conf/missing.db") + suffix)) << suffix;
  }
  // The postings themselves needed no database.
  EXPECT_EQ(ReadBytes(temp.Join("export/PICB20141112.TXT")), "A20141112\r\n" + Posting("3010", "", 0, "", 10000, '+'));
}

#if defined(RT_DB_WITH_SQLITE)
// Built only with SQLite. A second connection holds an exclusive lock for the whole run, so the
// footer and the host session each wait out their lock time-out and fail.
TEST(WholeNight, ADatabaseLockedByAnotherProgramFailsEachSessionInTheLockTimeOut) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  WriteConnectionFile(temp.Path(), "hotel.db");
  WriteBytes(temp.Join("day.json"), DayWithDifferenceAndInvoice());
  // Another program holds the whole file: no session can even read it.
  std::unique_ptr<rt::db::Connection> holder = OpenHotelDatabase(temp.Join("hotel.db"));
  // dynamic_cast to a reference throws std::bad_cast if the hotel database is not a SQLite
  // connection, failing the test instead of going on.
  auto& sqlite = dynamic_cast<rt::db::SqliteConnection&>(*holder);
  // In exclusive locking mode SQLite keeps the locks a connection takes until it closes. The no-op
  // update then takes the write lock, which shuts out readers too, and holder keeps it until the
  // test ends.
  sqlite.ExecuteNative(u"PRAGMA locking_mode = EXCLUSIVE");
  sqlite.ExecuteNative(u"UPDATE Accounts SET AccountText = AccountText");

  const auto start = std::chrono::steady_clock::now();
  const Outcome run = RunNightaudit({"run", "day.json", "--connection", temp.Join("UserId.Sys")}, temp.Path());
  // Elapsed time of the whole run, in seconds, as a double.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr(": Cannot write RaindanceTarnholme Footer. - Lock request time out period exceeded."));
  EXPECT_THAT(run.out,
              HasSubstr(": Cannot open host session for RaindanceTarnholme. - Lock request time out period exceeded."));
  // Two sessions, each waiting its 2 s lock time-out, not 10 s.
  EXPECT_GE(seconds.count(), 3.5) << run.out;
  // Two 2 s waits give 4 s, and 3.5 s allows for clock slack. Two 10 s waits would give 20 s, well
  // above 14 s.
  EXPECT_LT(seconds.count(), 14.0) << run.out;
}
#endif

// Opening a database with --database makes the run use a connection file of its own, leaving the
// demo's UserId.Sys beside the database untouched.
TEST(WholeNight, ADatabaseFileGetsAConnectionFileOfItsOwn) {
  TempFolder temp;
  const Outcome demo = RunNightaudit({"demo", "--out", temp.Join("demo")}, temp.Path());
  ASSERT_EQ(demo.status, 0) << demo.out << demo.err;
  fs::create_directories(temp.Join("night"));
  WriteBytes(temp.Join("night/day.json"), DayWithInvoice("export"));
  // Kept to compare with the file after the run.
  const std::string connectionFile = ReadBytes(temp.Join("demo/UserId.Sys"));

  const Outcome run =
      RunNightaudit({"run", temp.Join("night/day.json"), "--database", temp.Join("demo/hotel.db")}, temp.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The day file's relative export folder lands under night/, beside the day file, not under the
  // working folder.
  const std::string invoices = ReadBytes(temp.Join("night/export/PICI20141112.TXT"));
  // rfind from position 0 checks only that the file starts with START.
  EXPECT_EQ(invoices.rfind("START\r\n", 0), 0u) << invoices;
  // One block of newline-ended lines: START, KP, HP and RU, then six item rows, then SLUT.
  EXPECT_EQ(std::count(invoices.begin(), invoices.end(), '\n'), 4 + 6 + 1) << invoices;
  // The demo's own connection file beside the database was left alone.
  EXPECT_EQ(ReadBytes(temp.Join("demo/UserId.Sys")), connectionFile);
}

// Progress appears on standard error only for long runs. This one has 10000 postings and 1000
// invoices, while the demo's short run printed none.
TEST(WholeNight, ALongRunReportsItsProgressOnStandardError) {
  TempFolder temp;
  WriteSampleHotelDatabase(temp.Join("hotel.db"));
  nlohmann::json postings = nlohmann::json::array(), invoices = nlohmann::json::array();
  // Ten thousand postings of 1 sum to the control total of 10000, so the bookkeeping balances.
  for (int i = 0; i < 10'000; ++i) postings.push_back({{"exportAccountNumber", "3010"}, {"amount", "1"}});
  for (int i = 0; i < 1'000; ++i) {
    // Bill numbers run from 900000 up, and the summary later expects none of them to have item
    // rows in the sample database.
    invoices.push_back({{"billNumber", 900'000 + i},
                        {"headerNumber", i},
                        {"bookingNumber", i},
                        {"paymentDays", 30},
                        {"invoiceDate", "2014-11-12"}});
  }
  const nlohmann::json day = {{"businessDate", "2014-11-12"},
                              {"controlTotal", "10000"},
                              {"exportFolder", "export"},
                              {"postings", postings},
                              {"invoices", invoices}};
  WriteBytes(temp.Join("day.json"), day.dump());

  const Outcome run = RunNightaudit({"run", "day.json", "--database", temp.Join("hotel.db")}, temp.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Standard error must hold exactly one line per phase with its final count, and nothing else.
  EXPECT_EQ(run.err, "  postings: 10000 of 10000\n  invoices: 1000 of 1000\n");
  // All 1000 invoices are complete with no item rows.
  EXPECT_THAT(run.out, HasSubstr("1000 (1000 complete), 0 item rows"));
}

}  // namespace
}  // namespace rt::host
