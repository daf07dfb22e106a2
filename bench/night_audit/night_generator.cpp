/*
 * Builds the bench's night from fixed seeds, so the same Sizes always give the same data.
 * WriteDatabase creates the SQLite database from the embedded schema, with a few accounts and item
 * rows interleaved across invoices. GenerateNight draws the postings, the control total and the
 * invoice headers, and WriteDayFile writes that night as JSON. Both number their invoices from
 * kFirstBill upward, so the database's item rows belong to the day file's invoices.
 */
#include "bench/night_audit/night_generator.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/night_audit/amounts.h"
#include "bench/night_audit/baseline_writer.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/sqlite_statement.h"
#include "platform/text.h"
#include "schema/embedded_schema.h"
#include "tools/currency_text.h"

namespace night_audit {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The account inserted with type 7 and no export account number.
constexpr int kDifferenceAccount = 3740;

class Random {
 public:
  // mt19937_64's output is fixed by the C++ standard, so a seed gives the same draws on every
  // platform.
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // A whole number in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    // Needs low <= high. For example, Between(1, 2) is 1 + x % 2, so it is 1 or 2.
    return low + static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(high - low + 1));
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&choices)[N]) {
    // N comes from the array's type, so every element can be drawn.
    return choices[static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(N) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

// On failure it throws with SQLite's message and the first 80 characters of the SQL, after freeing
// the message.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string reason = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(reason + " in: " + sql.substr(0, 80));
  }
}

// The reset lets the same prepared statement be bound and run again for the next row. Bindings
// stay until they are bound anew.
void Step(const Statement& statement) {
  if (sqlite3_step(statement.stmt) != SQLITE_DONE) throw std::runtime_error("insert failed");
  sqlite3_reset(statement.stmt);
}

void Bind(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call or end
  // with a null byte.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Invoice i gets bill number kFirstBill + i, both in the Transactions rows and in the day file.
constexpr std::int32_t kFirstBill = 100'001;

}  // namespace

void WriteDatabase(const fs::path& file, const Sizes& sizes) {
  // The database and its WAL, shared-memory and journal files are all removed, so sqlite3_open
  // creates a new file and the schema's statements start from nothing.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fs::path(file).concat(suffix));
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error(file.string() + ": cannot be created");
  // Closes the database on every way out, including the throws of Exec and Step.
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};

  for (const rt::String& statement : rt::schema::EmbeddedSchemaStatements()) Exec(db, rt::ToUtf8(statement));
  // The hotel's server keeps the item rows indexed by invoice; without it every
  // invoice would scan the whole table on both sides.
  Exec(db, "CREATE INDEX TransactionsByInvoice ON Transactions (InvoiceBillNumber)");
  // One transaction holds all the inserts; without it, each insert would commit on its own.
  Exec(db, "BEGIN");
  Exec(db,
       "INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
       "ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES "
       "(1910, 'Kassa', 2, 'KAS', '1910', NULL, NULL, '0'),"
       "(1930, 'Bank', 2, 'BNK', '1930', NULL, NULL, '0'),"
       "(3010, 'Logi', 1, 'LOG', '3010', 110, NULL, '0'),"
       "(3020, 'Restaurang', 1, 'RES', '3020', 210, NULL, '0'),"
       "(3040, 'Konferens', 1, 'KON', '3040', 310, 12345, '0'),"
       "(3739, 'Öresavrundning (gammal)', 7, 'ORG', '3739', 110, NULL, '1'),"
       "(" +
           std::to_string(kDifferenceAccount) + ", 'Öresavrundning', 7, 'ORE', NULL, NULL, NULL, '0')");

  // ?1 fills both FolioNumber and InvoiceBillNumber, and ?2 fills both GlobalTransactionNumber and
  // OriginalGlobalTransactionNumber.
  Statement insert(db,
                   "INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, "
                   "FK_DepartmentNumber, FolioNumber, GlobalTransactionNumber, HotelCustomerNumber, "
                   "InvoiceBillNumber, MovedDeleted, OriginalGlobalTransactionNumber, Payment, Pieces, "
                   "PriceOverwrite, RealDateTimeforTransaction, ShowOnBillFlag, TextOverwrite, UserIDNumber, "
                   "VATValue, WareNumber) VALUES (3010, 0, 1, '2014-11-28 10:00:00', 1, 1, ?1, ?2, 1, ?1, ?3, ?2, "
                   "?4, ?5, ?6, '2014-11-28 10:00:00', ?7, ?8, 1, ?9, 1)");
  static const char* const kTexts[] = {"Logi enkelrum",
                                       "Logi dubbelrum 26/11-28/11",
                                       "Frukost",
                                       "Lunch",
                                       "Middag",
                                       "Tidning",
                                       "Parkering",
                                       "Rabatt stamkund",
                                       "Bar & café",
                                       "Minibar",
                                       "Konferenspaket Höstmöte, heldag med lunch och kaffe",
                                       "Tvätt",
                                       "Bastu och relax",
                                       "Övrigt",
                                       "Ändrad bokning, avgift enligt villkor för ombokning"};
  static const int kRates[] = {25, 12, 12, 6, 0};
  Random random(20141128);
  int number = 0;
  // Rows are interleaved across invoices, as a day's transactions are.
  const int extra = 3;  // per invoice: hidden, moved, a payment
  // Each round gives every invoice one row. For example, rows=2 and invoices=3 make 5 rounds and
  // 15 rows, numbered 1 to 15; round 0 gives numbers 1 to 3 to bills 100001 to 100003.
  for (int round = 0; round < sizes.rows + extra; ++round) {
    for (int i = 0; i < sizes.invoices; ++i) {
      sqlite3_stmt* s = insert.stmt;
      ++number;
      // With rows=2, rounds 0 and 1 give kinds -2 and -1 (invoiced rows), round 2 gives 0, round 3
      // gives 1 and round 4 gives 2.
      const int kind = round - sizes.rows;  // -n: an invoiced row; 0 hidden, 1 moved, 2 payment
      // 100 to 250000 cents is 1.00 to 2500.00. This is drawn for every row, so the draw sequence
      // keeps its place even when a later line replaces the value.
      std::int64_t cents = random.Between(100, 250'000);
      // About one invoiced row in ten becomes negative, from -1.00 to -500.00. The second draw
      // happens only for invoiced rows, because && stops short for the others.
      if (kind < 0 && random.Between(0, 9) == 0) cents = -random.Between(100, 50'000);  // discounts, corrections
      // Payments are from -1.00 to -5000.00.
      if (kind == 2) cents = -random.Between(100, 500'000);
      sqlite3_bind_int(s, 1, kFirstBill + i);
      sqlite3_bind_int(s, 2, number);
      sqlite3_bind_int(s, 3, kind == 1 ? 1 : 0);
      // Payment rows get 1 or 2, and that draw happens only for them. Every other row gets 0.
      sqlite3_bind_int(s, 4, kind == 2 ? static_cast<int>(random.Between(1, 2)) : 0);
      sqlite3_bind_int(s, 5, static_cast<int>(random.Between(1, 12)));
      // Cents are stored as a double amount; for example, -12345 becomes -123.45.
      sqlite3_bind_double(s, 6, static_cast<double>(cents) / 100.0);
      // Only the hidden row gets ShowOnBillFlag 0.
      sqlite3_bind_int(s, 7, kind == 0 ? 0 : 1);
      // Payments skip the text draw, so the draws after them differ from those of other rows.
      Bind(s, 8, kind == 2 ? "Kort" : random.Pick(kTexts));
      sqlite3_bind_int(s, 9, kind == 2 ? 0 : random.Pick(kRates));
      Step(insert);
    }
  }
  Exec(db, "COMMIT");
}

Night GenerateNight(const Sizes& sizes) {
  // The choices mix ordinary values with empty strings, a negative project code, and longer ones
  // such as the seven-digit account and long texts.
  static const char* const kAccounts[] = {"3010", "3020", "3030", "3040", "1910", "1930", "2611", "2621", "1234567"};
  static const char* const kDepartments[] = {"110", "210", "220", "310", "", "987654"};
  static const int kProjects[] = {0, 0, 0, 12345, 7, -42, 1234567};
  static const char* const kAccountTexts[] = {"Logi",
                                              "Restaurang",
                                              "Bar & café",
                                              "Konferens",
                                              "Kassa",
                                              "Bank",
                                              "Utgående moms 25 %",
                                              "Öresavrundning",
                                              "Försäljning av presentkort och värdebevis"};
  static const char* const kFirstNames[] = {"Anna", "Björn", "Åsa", "Erik", "Märta", "Örjan", "Lena", ""};
  static const char* const kLastNames[] = {"Lindqvist", "Åberg", "Nordström", "Ek", "Söderberg-Wallin"};
  static const char* const kStreets[] = {"Storgatan 1", "Ängsvägen 12 B", "Box 4711",
                                         "Kungsträdgårdsgatan 123, lägenhet 1102, 3 tr"};
  static const char* const kPostal[] = {"12345", "123 45", "", "9"};
  static const char* const kCities[] = {"Tarnholme", "Göteborg", "Malmö", "Örnsköldsvik"};
  static const char* const kIdentities[] = {"500101-1234",   "19500101-1234", "",
                                            "140101-1234/2", "(55)0101 1234", "5501011234"};
  static const int kPaymentDays[] = {10, 15, 30, 60};

  // The draws come in the order the day file has always been written in, so
  // that its bytes stay what they were.
  Random random(1128);
  Night night;
  night.businessDate = kBusinessDate;
  night.departmentMode = 2;
  night.exportFolder = "ours";
  night.postings.reserve(static_cast<std::size_t>(sizes.postings));
  std::int64_t exact = 0, rounded = 0;
  for (int i = 0; i < sizes.postings; ++i) {
    NightPosting posting;
    // Every posting makes this draw, even those that the next line sets to zero, so the later
    // draws keep their order.
    posting.amount = random.Between(-50'000'000, 500'000'000);
    // Posting 0 and every 50th posting after it have amount 0.
    if (i % 50 == 0) posting.amount = 0;
    exact += posting.amount;
    // rounded adds up each posting rounded on its own. It is compared with the control total
    // below.
    rounded += RoundToHundredths(posting.amount);
    posting.exportAccountNumber = random.Pick(kAccounts);
    posting.accountText = random.Pick(kAccountTexts);
    posting.exportDepartmentNumber = random.Pick(kDepartments);
    posting.exportProjectCode = random.Pick(kProjects);
    night.postings.push_back(std::move(posting));
  }
  // The host's total is the exact sum to the cent; should the records happen
  // to meet it, a cent more keeps the balancing line in the run.
  night.controlTotal = (exact + (exact < 0 ? -50 : 50)) / 100 * 100;
  // When the rounded postings would meet the total exactly, the total is moved by 100 so the two
  // stay apart.
  if (night.controlTotal == rounded) night.controlTotal += 100;

  // Each invoice date is 0 to 3 days before the business date.
  const std::int64_t business = ParseDate(kBusinessDate);
  night.invoices.reserve(static_cast<std::size_t>(sizes.invoices));
  for (int i = 0; i < sizes.invoices; ++i) {
    NightInvoice invoice;
    invoice.billNumber = kFirstBill + i;
    // For example, invoice 0 gets header 20140000 and booking 300000, and invoice 5 gets 20140005
    // and 300005.
    invoice.headerNumber = 20'140'000 + i;
    invoice.bookingNumber = 300'000 + i;
    invoice.paymentDays = random.Pick(kPaymentDays);
    invoice.namePart1 = random.Pick(kFirstNames);
    invoice.namePart2 = random.Pick(kLastNames);
    invoice.addressLine = random.Pick(kStreets);
    invoice.postalCode = random.Pick(kPostal);
    invoice.city = random.Pick(kCities);
    // Every third invoice, starting with invoice 0, gets the company text. This takes no random
    // draw.
    invoice.customerText = i % 3 == 0 ? "Företagsavtal Tarnholme Konferens AB" : "Privatperson";
    invoice.customerNumberText = std::to_string(70'000 + i);
    invoice.identityNumber = random.Pick(kIdentities);
    // Every fourth invoice, starting with invoice 0, gets 1.
    invoice.codeSelector = i % 4 == 0 ? 1 : 0;
    const std::string date = CivilFromDays(business - random.Between(0, 3));
    // YYYYMMDD becomes YYYY-MM-DD; for example, "20141126" becomes "2014-11-26".
    invoice.invoiceDate = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    // Invoices 3, 253, 503 and so on get the skip key.
    if (i % 250 == 3) invoice.skipKey = kSkipKey;  // a few the night audit holds back
    night.invoices.push_back(std::move(invoice));
  }
  return night;
}

void WriteDayFile(const fs::path& file, const Sizes& sizes) {
  // Uses its own seeds apart from WriteDatabase. The two agree only through kFirstBill and
  // sizes.invoices.
  const Night night = GenerateNight(sizes);
  json day;
  day["businessDate"] = night.businessDate;
  day["departmentMode"] = night.departmentMode;
  day["exportFolder"] = night.exportFolder;
  json postings = json::array();
  for (const NightPosting& p : night.postings) {
    json posting = {{"exportAccountNumber", p.exportAccountNumber},
                    {"accountText", p.accountText},
                    {"amount", rt::tools::FormatCurrencyText(rt::tools::Currency::FromCount(p.amount), 2)}};
    // An empty department or a project code of 0 leaves its key out of the posting.
    if (!p.exportDepartmentNumber.empty()) posting["exportDepartmentNumber"] = p.exportDepartmentNumber;
    if (p.exportProjectCode != 0) posting["exportProjectCode"] = p.exportProjectCode;
    postings.push_back(std::move(posting));
  }
  // nlohmann::json objects keep their keys sorted by default, so the order of these assignments
  // does not change the output.
  day["controlTotal"] = rt::tools::FormatCurrencyText(rt::tools::Currency::FromCount(night.controlTotal), 2);
  day["postings"] = std::move(postings);

  json invoices = json::array();
  for (const NightInvoice& v : night.invoices) {
    json invoice = {{"billNumber", v.billNumber},         {"headerNumber", v.headerNumber},
                    {"bookingNumber", v.bookingNumber},   {"paymentDays", v.paymentDays},
                    {"invoiceDate", v.invoiceDate},       {"namePart1", v.namePart1},
                    {"namePart2", v.namePart2},           {"addressLine", v.addressLine},
                    {"postalCode", v.postalCode},         {"city", v.city},
                    {"customerText", v.customerText},     {"customerNumberText", v.customerNumberText},
                    {"identityNumber", v.identityNumber}, {"codeSelector", v.codeSelector}};
    // Only invoices with a nonzero skip key get a "skipKey" entry.
    if (v.skipKey != 0) invoice["skipKey"] = v.skipKey;
    invoices.push_back(std::move(invoice));
  }
  day["invoices"] = std::move(invoices);

  std::ofstream out(file, std::ios::binary);
  // dump(1) indents by one space per level and writes UTF-8 text as it is.
  out << day.dump(1);
  // The flush brings out a write error before the stream is closed, and turns it into an
  // exception.
  if (!out.flush()) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace night_audit
