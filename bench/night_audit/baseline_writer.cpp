/*
 * Reads one business day from a JSON file and an SQLite database opened read-only, and writes two
 * CR LF files under outFolder named by the date stamp. PICB holds a header, one record per posting
 * and, when the control total and the rounded postings differ, a balancing record for the account
 * of type 7. PICI holds, per invoice, a START, KP, HP and RU block, one RP line per transaction on
 * the bill, and SLUT. Fields are laid down at fixed widths with Left and Right, and amounts go
 * through amounts.h. Failures throw; the Closer and OutFile destructors release the database and
 * descriptor on the way out.
 */
#include "bench/night_audit/baseline_writer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bench/night_audit/amounts.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/fixed_width.h"
#include "bench/night_audit/sqlite_statement.h"
#include "tools/currency_text.h"

namespace night_audit {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Owns one descriptor opened for truncating writes. Close reports a failed close and sets fd_ to
// -1, so the destructor, which closes silently, never closes the descriptor twice.
class OutFile {
 public:
  explicit OutFile(const fs::path& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  }
  ~OutFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Loops until every byte is written, retrying after EINTR and resuming after partial writes.
  void Write(std::string_view record) {
    while (!record.empty()) {
      const ssize_t written = ::write(fd_, record.data(), record.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("write: ") + std::strerror(errno));
      }
      record.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  void Close() {
    if (::close(fd_) != 0) throw std::runtime_error(std::string("close: ") + std::strerror(errno));
    fd_ = -1;
  }

 private:
  int fd_;
};

// The text is fetched before its length, and the length comes from sqlite3_column_bytes, so
// embedded NUL bytes are kept; a NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

// Finds a result column by exact name, so rows read with SELECT * do not depend on column order; a
// missing name throws.
int ColumnIndex(sqlite3_stmt* stmt, std::string_view name) {
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
    if (name == sqlite3_column_name(stmt, i)) return i;
  }
  throw std::runtime_error("no column " + std::string(name));
}

// An absent key gives an empty string and an absent number gives zero, so optional JSON fields
// need no checks at the call sites.
std::string Text(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? std::string() : Ansi(it->get<std::string>());
}

std::int64_t Integer(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? 0 : it->get<std::int64_t>();
}

// The record is "21", account and department right-aligned in 5, the project code's first
// character, its next up to five characters right-aligned in 5, nine blanks, text left-aligned in
// 30, fifteen digits of whole hundredths, the sign, "HO" and CR LF. For example, code 456789 gives
// "4" then "56789", and a rounded 12 500 000 prints "000000000125000".
void PostingRecord(std::string& line, std::string_view account, std::string_view department, std::int64_t projectCode,
                   std::string_view text, std::int64_t amount, std::int64_t rounded) {
  char digits[32];
  line.assign("21");
  Right(line, account, 5, ' ');
  Right(line, department, 5, ' ');
  const std::string code = std::to_string(projectCode);
  line += code[0];
  Right(line, std::string_view(code).substr(1, 5), 5, ' ');
  line.append(9, ' ');
  Left(line, text, 30);
  std::snprintf(digits, sizeof digits, "%015llu",
                static_cast<unsigned long long>(Magnitude(rounded) / 100 % 1'000'000'000'000'000ULL));
  line += digits;
  // The sign comes from the unrounded amount, so a zero amount gets '-'.
  line += amount > 0 ? '+' : '-';
  line += "HO\r\n";
}

// Drops everything from the first '/', removes '-', '(', ')' and spaces, and trims control bytes.
// Ten characters get a century: in 2024, "8501011234" starts with "85", which compares above "24",
// so it becomes "198501011234". Eleven characters are kept, any other non-empty length loses its
// first character, and the result is right-aligned in 12 with 'x'.
std::string NormalizeIdentityNumber(std::string_view raw, int currentYear) {
  std::string value;
  for (const char c : raw.substr(0, raw.find('/'))) {
    if (c != '-' && c != '(' && c != ')' && c != ' ') value += c;
  }
  std::size_t first = 0, last = value.size();
  while (first < last && static_cast<unsigned char>(value[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(value[last - 1]) <= ' ') --last;
  value = value.substr(first, last - first);
  if (value.size() == 10) {
    const std::string year = std::to_string(currentYear);
    value = (value.substr(0, 2) > year.substr(year.size() - 2) ? "19" : "20") + value;
  } else if (value.size() != 11 && !value.empty()) {
    value.erase(0, 1);
  }
  std::string field;
  Right(field, value, 12, 'x');
  return field;
}

// Spaces are removed, then three characters, a space and the next two follow: "123 45" and "12345"
// both give "123 45", "123" gives "123 " and empty stays empty.
std::string FormatPostalCode(std::string_view raw) {
  std::string compact;
  for (const char c : raw) {
    if (c != ' ') compact += c;
  }
  if (compact.empty()) return compact;
  return compact.substr(0, 3) + " " + (compact.size() > 3 ? compact.substr(3, 2) : std::string());
}

}  // namespace

int Baseline(const fs::path& dayFile, const fs::path& database, const fs::path& outFolder) {
  std::ifstream in(dayFile, std::ios::binary);
  if (!in) throw std::runtime_error(dayFile.string() + ": cannot be read");
  const json day = json::parse(in);
  in.close();

  const std::string businessDate = day.at("businessDate").get<std::string>();
  const std::string stamp = CivilFromDays(ParseDate(businessDate));
  const std::int64_t controlTotal =
      rt::tools::ParseCurrencyText(day.at("controlTotal").get<std::string>()).value().Count();
  const std::int64_t departmentMode = Integer(day, "departmentMode");
  fs::create_directories(outFolder);

  sqlite3* db = nullptr;
  // An SQLite open that fails still hands back a handle that carries the message, so the message
  // is read before the handle is closed.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(database.string() + ": " + reason);
  }
  // Closes the database on every way out of Baseline, including exceptions thrown while writing.
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};

  // Bookkeeping: header, one record per posting, the balancing line.
  {
    OutFile file(outFolder / ("PICB" + stamp + ".TXT"));
    file.Write("A" + stamp + "\r\n");
    std::string line;
    line.reserve(80);
    // The sum is of the rounded amounts, so the balancing line corrects what the file shows rather
    // than the exact amounts.
    std::int64_t sum = 0;
    for (const json& posting : day.at("postings")) {
      const std::int64_t amount = rt::tools::ParseCurrencyText(posting.at("amount").get<std::string>()).value().Count();
      const std::int64_t rounded = RoundToHundredths(amount);
      PostingRecord(line, Text(posting, "exportAccountNumber"), Text(posting, "exportDepartmentNumber"),
                    Integer(posting, "exportProjectCode"), Text(posting, "accountText"), amount, rounded);
      file.Write(line);
      sum += rounded;
    }
    // For example, a control total of 1 000.00 against postings that sum to 999.97 gives a
    // balancing record of 0.03 with '+'; a zero difference writes nothing more.
    const std::int64_t difference = RoundToHundredths(controlTotal - sum);
    if (difference != 0) {
      Statement account(db,
                        "SELECT AccountNumber, AccountText, Code, ExportAccountNumber, ExportProjectCodeNumber, "
                        "ExportDepartmentNumber FROM Accounts WHERE AccountType = 7 AND MarkAsDeleted = '0'");
      // Only the first matching account is used, and if none matches, no balancing record is
      // written.
      if (sqlite3_step(account.stmt) == SQLITE_ROW) {
        sqlite3_stmt* s = account.stmt;
        const std::string number = Ansi(ColumnText(s, 0));
        // A NULL export account falls back to the account number, and a NULL project code becomes
        // 0.
        const std::string exportAccount = sqlite3_column_type(s, 3) == SQLITE_NULL ? number : Ansi(ColumnText(s, 3));
        const std::int64_t projectCode = sqlite3_column_type(s, 4) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 4);
        std::string department = Ansi(ColumnText(s, 5));
        // No department of its own: the day's department mode chooses.
        if (department.empty()) {
          // Mode 2 gives "110", mode 3 gives the account's Code column, and any other mode,
          // including an absent one (0), gives "1".
          department = departmentMode == 2 ? "110" : departmentMode == 3 ? Ansi(ColumnText(s, 2)) : "1";
        }
        PostingRecord(line, exportAccount, department, projectCode, Ansi(ColumnText(s, 1)), difference,
                      RoundToHundredths(difference));
        file.Write(line);
      }
    }
    file.Close();
  }

  // Invoices: per invoice START, KP, HP, RU, the item rows, SLUT.
  {
    OutFile file(outFolder / ("PICI" + stamp + ".TXT"));
    // The year comes from the local clock at run time and is only used to choose the century of
    // ten-character identity numbers.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    // Prepared once, then reset and rebound for each invoice's bill number.
    Statement items(db,
                    "SELECT * FROM Transactions WHERE ( InvoiceBillNumber = ? AND ( ShowOnBillFlag = 1 ) "
                    "AND ( MovedDeleted = 0 ) AND ( Payment NOT IN (1, 2)))");
    const int textColumn = ColumnIndex(items.stmt, "TextOverwrite");
    const int vatColumn = ColumnIndex(items.stmt, "VATValue");
    const int priceColumn = ColumnIndex(items.stmt, "PriceOverwrite");
    const int piecesColumn = ColumnIndex(items.stmt, "Pieces");
    std::string line;
    line.reserve(256);
    char digits[32];
    const auto invoices = day.find("invoices");
    // Without an "invoices" key the loop runs over an empty array, so PICI is still created, but
    // empty.
    for (const json& invoice : invoices == day.end() ? json::array() : *invoices) {
      // Integer gives 0 for a missing skipKey, so such an invoice is skipped only when kSkipKey is
      // 0.
      if (Integer(invoice, "skipKey") == kSkipKey) continue;
      const std::int64_t bill = Integer(invoice, "billNumber");
      const std::string id = NormalizeIdentityNumber(Text(invoice, "identityNumber"), year);
      // "620" when codeSelector is 1, otherwise "600"; the same code goes into the KP line and
      // every RP line of the invoice.
      const char* code = Integer(invoice, "codeSelector") == 1 ? "620" : "600";
      file.Write("START\r\n");

      line.assign("KP");
      line += id;
      // The two name parts are joined by a space even when one is empty.
      Left(line, Text(invoice, "namePart1") + " " + Text(invoice, "namePart2"), 35);
      line.append(35, ' ');
      Left(line, Text(invoice, "addressLine"), 35);
      Left(line, FormatPostalCode(Text(invoice, "postalCode")) + " " + Text(invoice, "city"), 25);
      line += code;
      Left(line, Text(invoice, "customerText"), 27);
      Left(line, "KundNr. : " + Text(invoice, "customerNumberText"), 27);
      line += "\r\n";
      file.Write(line);

      const std::int64_t invoiceDate = ParseDate(invoice.at("invoiceDate").get<std::string>());
      line.assign("HP  ");
      Right(line, std::to_string(Integer(invoice, "headerNumber")), 8, '0');
      line += id;
      line += "D00000000";
      line += CivilFromDays(invoiceDate);
      // The due date is the invoice's day count plus paymentDays, formatted like the invoice date.
      line += CivilFromDays(invoiceDate + Integer(invoice, "paymentDays"));
      Left(line, "Nota Nummer : " + std::to_string(bill), 30);
      Left(line, "Bokningsnummer : " + std::to_string(Integer(invoice, "bookingNumber")), 30);
      line.append(10, ' ');
      line += "\r\n";
      file.Write(line);

      line.assign("RU");
      Left(line, "Vistelse p\xE5 patienthotellet i Tarnholme", 50);
      line += "\r\n";
      file.Write(line);

      sqlite3_reset(items.stmt);
      sqlite3_bind_int64(items.stmt, 1, bill);
      int status;
      while ((status = sqlite3_step(items.stmt)) == SQLITE_ROW) {
        sqlite3_stmt* s = items.stmt;
        const long long vat = sqlite3_column_type(s, vatColumn) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, vatColumn);
        std::int64_t price = 0;
        // An integer price is in whole units and is scaled by kScale; any other non-NULL type is
        // read as a double and rounded to a count, so 99.5 becomes 995 000. NULL counts as zero.
        if (sqlite3_column_type(s, priceColumn) == SQLITE_INTEGER) {
          price = sqlite3_column_int64(s, priceColumn) * kScale;
        } else if (sqlite3_column_type(s, priceColumn) != SQLITE_NULL) {
          price = CountFromExtended(static_cast<long double>(sqlite3_column_double(s, priceColumn)));
        }
        const std::int64_t net = NetAmount(price, vat);
        // The same sign character goes both before and after the digits: '-' for a negative net,
        // '0' otherwise.
        const char sign = net < 0 ? '-' : '0';
        line.assign("RP");
        line += code;
        line += "299991666";
        line.append(16, ' ');
        Left(line, Ansi(ColumnText(s, textColumn)), 45);
        // For VAT 12 and net 800 000, this gives "02", '0', "00000000008000", '0'; the modulo
        // keeps at most 14 digits of hundredths.
        std::snprintf(digits, sizeof digits, "%02d%c%014llu%c", VatCode(vat), sign,
                      static_cast<unsigned long long>(Magnitude(net) / 100 % 100'000'000'000'000ULL), sign);
        line += digits;
        // The Pieces column is taken as text and right-aligned in 14 with zero fill.
        Right(line, ColumnText(s, piecesColumn), 14, '0');
        line += "\r\n";
        file.Write(line);
      }
      // Any step result other than DONE throws with SQLite's message, so no SLUT is written after
      // a failed read.
      if (status != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      file.Write("SLUT\r\n");
    }
    // Closing is checked here, so a failed close throws instead of being lost in the destructor.
    file.Close();
  }
  return 0;
}

}  // namespace night_audit
