// A large hotel's night, end to end: the night audit stand-in (`nightaudit run
// DAY.json --database hotel.db`, which loads the export library) against a
// minimal program that writes the same two files with snprintf and the SQLite
// C API. Both run as child processes, so each one's peak memory is its own.
//
//   night_audit_bench [--folder DIR] [--postings N] [--invoices N] [--rows N] [--runs N]
//   night_audit_bench generate --folder DIR [--postings N] [--invoices N] [--rows N]
//   night_audit_bench baseline DAY.json --database hotel.db --out DIR
//
// The first form writes the hotel database and the day file into DIR (a new
// temporary folder by default, removed at the end when everything matched),
// runs both sides --runs times, alternating, checks that the baseline's
// files are byte for byte the library's, and prints the medians. The other
// two are its steps: the night's files, and the baseline itself.

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "schema/embedded_schema.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::int64_t kScale = 10'000;
constexpr std::int32_t kSkipKey = 1665600;
constexpr int kDifferenceAccount = 3740;
constexpr const char* kBusinessDate = "2014-11-28";  // not a month's end: no merge

// ---------------------------------------------------------------------------
// Amounts, exactly as the export files round them: in 80-bit extended
// precision, to nearest with ties to even on the binary product.

static_assert(sizeof(long double) > sizeof(double), "the export's rounding needs 80-bit extended precision");

long double RoundExtended(long double value, int decimals) {
  long double power = 1.0L;
  for (int i = 0; i < decimals; ++i) power *= 10.0L;
  const long double down = 1.0L / power;
  return std::nearbyint(value * power) * down;
}

std::int64_t CountFromExtended(long double value) {
  return static_cast<std::int64_t>(std::nearbyint(value * static_cast<long double>(kScale)));
}

long double Extended(std::int64_t count) { return static_cast<long double>(count) / static_cast<long double>(kScale); }

// A Currency count rounded to whole hundredths.
std::int64_t RoundToHundredths(std::int64_t count) { return CountFromExtended(RoundExtended(Extended(count), 2)); }

int VatCode(long long percent) {
  switch (percent) {
    case 6: return 1;
    case 12: return 2;
    case 25: return 3;
    default: return 0;
  }
}

// The net amount of a gross price: the VAT share is taken to four decimals
// of a percent, the VAT to a ten-thousandth, the net to a hundredth. A rate
// without a VAT code counts as no VAT.
std::int64_t NetAmount(std::int64_t price, long long percent) {
  long double share = 0.0L;
  if (VatCode(percent) != 0) {
    const long double p = static_cast<long double>(percent);
    const double raw = static_cast<double>(p / (p / 100.0L + 1.0L));
    const double rounded = static_cast<double>(RoundExtended(static_cast<long double>(raw), 4));
    share = static_cast<long double>(rounded) / 100.0L;
  }
  const std::int64_t vat = CountFromExtended(Extended(price) * share);
  return RoundToHundredths(price - vat);
}

// "-1234.5678" as ten-thousandths.
std::int64_t ParseAmount(const std::string& text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  std::int64_t whole = 0, fraction = 0;
  int decimals = 0;
  for (; at < text.size() && text[at] != '.'; ++at) whole = whole * 10 + (text[at] - '0');
  if (at < text.size()) {
    for (++at; at < text.size(); ++at, ++decimals) fraction = fraction * 10 + (text[at] - '0');
  }
  for (; decimals < 4; ++decimals) fraction *= 10;
  const std::int64_t count = whole * kScale + fraction;
  return negative ? -count : count;
}

std::string FormatAmount(std::int64_t count) {
  const bool negative = count < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / kScale),
                static_cast<unsigned long long>(magnitude % kScale));
  std::string text = buffer;
  while (text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
  return text;
}

std::uint64_t Magnitude(std::int64_t count) {
  return count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

// ---------------------------------------------------------------------------
// Fixed-width fields on ANSI bytes. The bench's texts are Latin-1 letters,
// one byte each in Windows-1252, so cutting bytes cuts characters.

std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out += '?';
      i += (c & 0xF0) == 0xE0 ? 3 : 4;
    }
  }
  return out;
}

// Left-aligned, blank-filled, cut after `width`.
void Left(std::string& line, std::string_view value, std::size_t width) {
  const std::size_t n = std::min(value.size(), width);
  line.append(value.data(), n);
  line.append(width - n, ' ');
}

// Right-aligned, filled with `fill`, keeping the last `width` characters.
void Right(std::string& line, std::string_view value, std::size_t width, char fill) {
  if (value.size() >= width) {
    line.append(value.substr(value.size() - width));
  } else {
    line.append(width - value.size(), fill);
    line.append(value);
  }
}

// ---------------------------------------------------------------------------
// Dates, worked out here rather than with the library's helpers: the byte
// comparison then checks those too.

std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

std::string CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u", y, m, d);
  return buffer;
}

// "YYYY-MM-DD" as days since 1970-01-01.
std::int64_t ParseDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) throw std::runtime_error("bad date " + text);
  return DaysFromCivil(y, m, d);
}

// ---------------------------------------------------------------------------
// The baseline: the day file in, the two export files out.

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

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

int ColumnIndex(sqlite3_stmt* stmt, std::string_view name) {
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
    if (name == sqlite3_column_name(stmt, i)) return i;
  }
  throw std::runtime_error("no column " + std::string(name));
}

std::string Text(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? std::string() : Ansi(it->get<std::string>());
}

std::int64_t Integer(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? 0 : it->get<std::int64_t>();
}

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
  line += amount > 0 ? '+' : '-';
  line += "HO\r\n";
}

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

std::string FormatPostalCode(std::string_view raw) {
  std::string compact;
  for (const char c : raw) {
    if (c != ' ') compact += c;
  }
  if (compact.empty()) return compact;
  return compact.substr(0, 3) + " " + (compact.size() > 3 ? compact.substr(3, 2) : std::string());
}

int Baseline(const fs::path& dayFile, const fs::path& database, const fs::path& outFolder) {
  std::ifstream in(dayFile, std::ios::binary);
  if (!in) throw std::runtime_error(dayFile.string() + ": cannot be read");
  const json day = json::parse(in);
  in.close();

  const std::string businessDate = day.at("businessDate").get<std::string>();
  const std::string stamp = CivilFromDays(ParseDate(businessDate));
  const std::int64_t controlTotal = ParseAmount(day.at("controlTotal").get<std::string>());
  const std::int64_t departmentMode = Integer(day, "departmentMode");
  fs::create_directories(outFolder);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(database.string() + ": " + reason);
  }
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
    std::int64_t sum = 0;
    for (const json& posting : day.at("postings")) {
      const std::int64_t amount = ParseAmount(posting.at("amount").get<std::string>());
      const std::int64_t rounded = RoundToHundredths(amount);
      PostingRecord(line, Text(posting, "exportAccountNumber"), Text(posting, "exportDepartmentNumber"),
                    Integer(posting, "exportProjectCode"), Text(posting, "accountText"), amount, rounded);
      file.Write(line);
      sum += rounded;
    }
    const std::int64_t difference = RoundToHundredths(controlTotal - sum);
    if (difference != 0) {
      Statement account(db,
                        "SELECT AccountNumber, AccountText, Code, ExportAccountNumber, ExportProjectCodeNumber, "
                        "ExportDepartmentNumber FROM Accounts WHERE AccountType = 7 AND MarkAsDeleted = '0'");
      if (sqlite3_step(account.stmt) == SQLITE_ROW) {
        sqlite3_stmt* s = account.stmt;
        const std::string number = Ansi(ColumnText(s, 0));
        const std::string exportAccount = sqlite3_column_type(s, 3) == SQLITE_NULL ? number : Ansi(ColumnText(s, 3));
        const std::int64_t projectCode = sqlite3_column_type(s, 4) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 4);
        std::string department = Ansi(ColumnText(s, 5));
        // No department of its own: the day's department mode chooses.
        if (department.empty()) {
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
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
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
    for (const json& invoice : invoices == day.end() ? json::array() : *invoices) {
      if (Integer(invoice, "skipKey") == kSkipKey) continue;
      const std::int64_t bill = Integer(invoice, "billNumber");
      const std::string id = NormalizeIdentityNumber(Text(invoice, "identityNumber"), year);
      const char* code = Integer(invoice, "codeSelector") == 1 ? "620" : "600";
      file.Write("START\r\n");

      line.assign("KP");
      line += id;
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
        if (sqlite3_column_type(s, priceColumn) == SQLITE_INTEGER) {
          price = sqlite3_column_int64(s, priceColumn) * kScale;
        } else if (sqlite3_column_type(s, priceColumn) != SQLITE_NULL) {
          price = CountFromExtended(static_cast<long double>(sqlite3_column_double(s, priceColumn)));
        }
        const std::int64_t net = NetAmount(price, vat);
        const char sign = net < 0 ? '-' : '0';
        line.assign("RP");
        line += code;
        line += "299991666";
        line.append(16, ' ');
        Left(line, Ansi(ColumnText(s, textColumn)), 45);
        std::snprintf(digits, sizeof digits, "%02d%c%014llu%c", VatCode(vat), sign,
                      static_cast<unsigned long long>(Magnitude(net) / 100 % 100'000'000'000'000ULL), sign);
        line += digits;
        Right(line, ColumnText(s, piecesColumn), 14, '0');
        line += "\r\n";
        file.Write(line);
      }
      if (status != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      file.Write("SLUT\r\n");
    }
    file.Close();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The night to measure.

struct Sizes {
  int postings = 100'000;
  int invoices = 5'000;
  int rows = 20;
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // A whole number in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(high - low + 1));
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(N) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string reason = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(reason + " in: " + sql.substr(0, 80));
  }
}

void Step(const Statement& statement) {
  if (sqlite3_step(statement.stmt) != SQLITE_DONE) throw std::runtime_error("insert failed");
  sqlite3_reset(statement.stmt);
}

void Bind(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

constexpr std::int32_t kFirstBill = 100'001;

void WriteDatabase(const fs::path& file, const Sizes& sizes) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fs::path(file).concat(suffix));
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error(file.string() + ": cannot be created");
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};

  for (const rt::String& statement : rt::schema::EmbeddedSchemaStatements()) Exec(db, rt::ToUtf8(statement));
  // The hotel's server keeps the item rows indexed by invoice; without it every
  // invoice would scan the whole table on both sides.
  Exec(db, "CREATE INDEX TransactionsByInvoice ON Transactions (InvoiceBillNumber)");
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
  for (int round = 0; round < sizes.rows + extra; ++round) {
    for (int i = 0; i < sizes.invoices; ++i) {
      sqlite3_stmt* s = insert.stmt;
      ++number;
      const int kind = round - sizes.rows;  // -n: an invoiced row; 0 hidden, 1 moved, 2 payment
      std::int64_t cents = random.Between(100, 250'000);
      if (kind < 0 && random.Between(0, 9) == 0) cents = -random.Between(100, 50'000);  // discounts, corrections
      if (kind == 2) cents = -random.Between(100, 500'000);
      sqlite3_bind_int(s, 1, kFirstBill + i);
      sqlite3_bind_int(s, 2, number);
      sqlite3_bind_int(s, 3, kind == 1 ? 1 : 0);
      sqlite3_bind_int(s, 4, kind == 2 ? static_cast<int>(random.Between(1, 2)) : 0);
      sqlite3_bind_int(s, 5, static_cast<int>(random.Between(1, 12)));
      sqlite3_bind_double(s, 6, static_cast<double>(cents) / 100.0);
      sqlite3_bind_int(s, 7, kind == 0 ? 0 : 1);
      Bind(s, 8, kind == 2 ? "Kort" : random.Pick(kTexts));
      sqlite3_bind_int(s, 9, kind == 2 ? 0 : random.Pick(kRates));
      Step(insert);
    }
  }
  Exec(db, "COMMIT");
}

// The day file: postings with up to four decimals, so that the rounded
// records leave a difference for the balancing line, and the invoices.
void WriteDayFile(const fs::path& file, const Sizes& sizes) {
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

  Random random(1128);
  json day;
  day["businessDate"] = kBusinessDate;
  day["departmentMode"] = 2;
  day["exportFolder"] = "ours";
  json postings = json::array();
  std::int64_t exact = 0, rounded = 0;
  for (int i = 0; i < sizes.postings; ++i) {
    std::int64_t amount = random.Between(-50'000'000, 500'000'000);
    if (i % 50 == 0) amount = 0;
    exact += amount;
    rounded += RoundToHundredths(amount);
    json posting = {{"exportAccountNumber", random.Pick(kAccounts)},
                    {"accountText", random.Pick(kAccountTexts)},
                    {"amount", FormatAmount(amount)}};
    const char* department = random.Pick(kDepartments);
    if (*department != '\0') posting["exportDepartmentNumber"] = department;
    const int project = random.Pick(kProjects);
    if (project != 0) posting["exportProjectCode"] = project;
    postings.push_back(std::move(posting));
  }
  // The host's total is the exact sum to the cent; should the records happen
  // to meet it, a cent more keeps the balancing line in the run.
  std::int64_t control = (exact + (exact < 0 ? -50 : 50)) / 100 * 100;
  if (control == rounded) control += 100;
  day["controlTotal"] = FormatAmount(control);
  day["postings"] = std::move(postings);

  const std::int64_t business = ParseDate(kBusinessDate);
  json invoices = json::array();
  for (int i = 0; i < sizes.invoices; ++i) {
    json invoice = {{"billNumber", kFirstBill + i},
                    {"headerNumber", 20'140'000 + i},
                    {"bookingNumber", 300'000 + i},
                    {"paymentDays", random.Pick(kPaymentDays)},
                    {"invoiceDate", ""},
                    {"namePart1", random.Pick(kFirstNames)},
                    {"namePart2", random.Pick(kLastNames)},
                    {"addressLine", random.Pick(kStreets)},
                    {"postalCode", random.Pick(kPostal)},
                    {"city", random.Pick(kCities)},
                    {"customerText", i % 3 == 0 ? "Företagsavtal Tarnholme Konferens AB" : "Privatperson"},
                    {"customerNumberText", std::to_string(70'000 + i)},
                    {"identityNumber", random.Pick(kIdentities)},
                    {"codeSelector", i % 4 == 0 ? 1 : 0}};
    const std::string date = CivilFromDays(business - random.Between(0, 3));
    invoice["invoiceDate"] = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    if (i % 250 == 3) invoice["skipKey"] = kSkipKey;  // a few the night audit holds back
    invoices.push_back(std::move(invoice));
  }
  day["invoices"] = std::move(invoices);

  std::ofstream out(file, std::ios::binary);
  out << day.dump(1);
  if (!out.flush()) throw std::runtime_error(file.string() + ": cannot be written");
}

// ---------------------------------------------------------------------------
// Child processes.

struct Measure {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system
  long peakKiB = 0;
  int status = 0;
};

// Runs `args` in `folder`, its output into `output`. The child's peak memory
// is ru_maxrss, which also counts what the child had before its exec: the
// memory posix_spawn shares with this process. So this process stays small:
// the night is generated in a child of its own, files are compared in blocks.
Measure RunChild(const std::vector<std::string>& args, const fs::path& folder, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The export's code page comes from the environment; the bench's files
  // are Windows-1252, so the child runs with the default.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "MORVANE_", 8) != 0) envp.push_back(*e);
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(args[0] + ": cannot be started: " + std::strerror(spawned));

  Measure measure;
  rusage usage{};
  while (wait4(pid, &measure.status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  measure.wallSeconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  measure.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  measure.peakKiB = usage.ru_maxrss;
  return measure;
}

bool Succeeded(const Measure& m) { return WIFEXITED(m.status) && WEXITSTATUS(m.status) == 0; }

std::string Describe(const Measure& m) {
  if (WIFEXITED(m.status)) return "exit status " + std::to_string(WEXITSTATUS(m.status));
  if (WIFSIGNALED(m.status)) return "signal " + std::to_string(WTERMSIG(m.status));
  return "status " + std::to_string(m.status);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Shown(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

// The line of `file` that starts at `offset`, up to and with its line feed.
std::string LineAt(const fs::path& file, std::uint64_t offset) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  std::getline(in, line);
  if (!in.eof()) line += '\n';
  return line;
}

// True when the files are byte for byte the same; otherwise says where not.
// Read in blocks, so that this process stays small (see RunChild).
bool SameBytes(const fs::path& ours, const fs::path& baseline, std::ostream& err) {
  std::ifstream a(ours, std::ios::binary), b(baseline, std::ios::binary);
  if (!a) throw std::runtime_error(ours.string() + ": cannot be read");
  if (!b) throw std::runtime_error(baseline.string() + ": cannot be read");
  constexpr std::size_t kBlock = 1 << 16;
  std::vector<char> blockA(kBlock), blockB(kBlock);
  std::uint64_t offset = 0, line = 1, lineStart = 0;
  for (;;) {
    a.read(blockA.data(), kBlock);
    b.read(blockB.data(), kBlock);
    const auto gotA = static_cast<std::size_t>(a.gcount()), gotB = static_cast<std::size_t>(b.gcount());
    const std::size_t common = std::min(gotA, gotB);
    std::size_t i = 0;
    for (; i < common && blockA[i] == blockB[i]; ++i) {
      if (blockA[i] == '\n') {
        ++line;
        lineStart = offset + i + 1;
      }
    }
    if (i < common || gotA != gotB) {
      offset += i;
      err << "MISMATCH " << baseline.filename().string() << ": the library's file (" << fs::file_size(ours)
          << " bytes) and the baseline's (" << fs::file_size(baseline) << " bytes) differ from byte " << offset
          << ", line " << line << " (column " << offset - lineStart + 1
          << ")\n  library:  " << Shown(LineAt(ours, lineStart))
          << "\n  baseline: " << Shown(LineAt(baseline, lineStart)) << "\n";
      return false;
    }
    if (gotA == 0) return true;
    offset += gotA;
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
  std::vector<double> wall, cpu, peakMiB;
  void Add(const Measure& m) {
    wall.push_back(m.wallSeconds);
    cpu.push_back(m.cpuSeconds);
    peakMiB.push_back(static_cast<double>(m.peakKiB) / 1024.0);
  }
};

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

fs::path SelfPath() { return fs::read_symlink("/proc/self/exe"); }

int Bench(const Sizes& sizes, const std::optional<fs::path>& givenFolder, int runs, const fs::path& nightaudit) {
  fs::path folder;
  if (givenFolder) {
    folder = fs::absolute(*givenFolder);
    fs::create_directories(folder);
  } else {
    char pattern[] = "/tmp/night_audit_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    folder = pattern;
  }
  const fs::path database = folder / "hotel.db", dayFile = folder / "day.json";
  std::cout << "Night in " << folder.string() << ": " << sizes.postings << " postings, " << sizes.invoices
            << " invoices x " << sizes.rows << " item rows (+3 not exported each)\n";
  const Measure generated = RunChild(
      {SelfPath().string(), "generate", "--folder", folder.string(), "--postings", std::to_string(sizes.postings),
       "--invoices", std::to_string(sizes.invoices), "--rows", std::to_string(sizes.rows)},
      folder, folder / "generate.out");
  if (!Succeeded(generated)) {
    std::cerr << "generating the night failed (" << Describe(generated) << "):\n" << ReadAll(folder / "generate.out");
    return 1;
  }
  // Each side writes into a folder of its own, which must start empty; a
  // folder the user gave is not emptied behind their back.
  for (const char* side : {"ours", "baseline"}) {
    if (givenFolder && fs::exists(folder / side) && !fs::is_empty(folder / side)) {
      std::cerr << (folder / side).string() << " is not empty: remove it, or give another --folder\n";
      return 2;
    }
    fs::remove_all(folder / side);
  }

  const std::string stamp = CivilFromDays(ParseDate(kBusinessDate));
  const std::vector<std::string> oursArgs = {nightaudit.string(), "run", dayFile.string(), "--database",
                                             database.string()};
  const std::vector<std::string> baselineArgs = {
      SelfPath().string(),           "baseline", dayFile.string(), "--database", database.string(), "--out",
      (folder / "baseline").string()};
  Series ours, baseline;
  for (int run = 0; run < runs; ++run) {
    // Alternating spreads the machine's other load over both sides.
    const Measure a = RunChild(oursArgs, folder, folder / "nightaudit.out");
    if (!Succeeded(a)) {
      std::cerr << "nightaudit failed (" << Describe(a) << "); its output:\n" << ReadAll(folder / "nightaudit.out");
      return 1;
    }
    const Measure b = RunChild(baselineArgs, folder, folder / "baseline.out");
    if (!Succeeded(b)) {
      std::cerr << "the baseline failed (" << Describe(b) << "); its output:\n" << ReadAll(folder / "baseline.out");
      return 1;
    }
    if (run == 0) {
      bool same = true;
      for (const char* prefix : {"PICB", "PICI"}) {
        const std::string name = prefix + stamp + ".TXT";
        same = SameBytes(folder / "ours" / name, folder / "baseline" / name, std::cerr) && same;
      }
      if (!same) {
        std::cerr << "The files are kept in " << folder.string() << "\n";
        return 1;
      }
      std::cout << "The baseline's PICB" << stamp << ".TXT and PICI" << stamp
                << ".TXT are byte for byte the library's.\n";
    }
    ours.Add(a);
    baseline.Add(b);
    std::fprintf(stdout, "run %d: nightaudit %.3f s, %.1f MiB; baseline %.3f s, %.1f MiB\n", run + 1, a.wallSeconds,
                 static_cast<double>(a.peakKiB) / 1024.0, b.wallSeconds, static_cast<double>(b.peakKiB) / 1024.0);
    std::fflush(stdout);
  }

  std::printf("\nMedians of %d runs (load average %s):\n", runs, LoadAverage().c_str());
  std::printf("%-22s %12s %12s %12s\n", "", "wall s", "CPU s", "peak MiB");
  const auto row = [](const char* name, const Series& s) {
    std::printf("%-22s %12.3f %12.3f %12.1f\n", name, Median(s.wall), Median(s.cpu), Median(s.peakMiB));
  };
  row("nightaudit + library", ours);
  row("baseline", baseline);
  std::printf("%-22s %12.2f %12.2f %12.2f\n", "ratio ours/baseline", Median(ours.wall) / Median(baseline.wall),
              Median(ours.cpu) / Median(baseline.cpu), Median(ours.peakMiB) / Median(baseline.peakMiB));
  if (!givenFolder) fs::remove_all(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"A large hotel's night through nightaudit and the export library, against a minimal baseline."};
  Sizes sizes;
  int runs = 3;
  std::string folder, nightaudit;
  app.add_option("--folder", folder, "Folder for the database, day file and exports (default: a new temporary one)");
  app.add_option("--postings", sizes.postings, "Postings in the day file")->check(CLI::NonNegativeNumber);
  app.add_option("--invoices", sizes.invoices, "Invoices in the day file")->check(CLI::NonNegativeNumber);
  app.add_option("--rows", sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);
  app.add_option("--runs", runs, "Runs of each side; the median is reported")->check(CLI::PositiveNumber);
  app.add_option("--nightaudit", nightaudit, "The night audit stand-in (default: beside this program)");

  CLI::App* generate = app.add_subcommand("generate", "Write the night's hotel database and day file only.");
  generate->add_option("--folder", folder, "Folder for hotel.db and day.json")->required();
  generate->add_option("--postings", sizes.postings, "Postings in the day file")->check(CLI::NonNegativeNumber);
  generate->add_option("--invoices", sizes.invoices, "Invoices in the day file")->check(CLI::NonNegativeNumber);
  generate->add_option("--rows", sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);

  std::string dayFile, database, out;
  CLI::App* baseline = app.add_subcommand("baseline", "Write the day's two export files the plain way.");
  baseline->add_option("day", dayFile, "The day file")->required();
  baseline->add_option("--database", database, "The hotel database")->required();
  baseline->add_option("--out", out, "Folder for the export files")->required();
  CLI11_PARSE(app, argc, argv);

  try {
    if (baseline->parsed()) return Baseline(dayFile, database, out);
    if (generate->parsed()) {
      fs::create_directories(folder);
      WriteDatabase(fs::path(folder) / "hotel.db", sizes);
      WriteDayFile(fs::path(folder) / "day.json", sizes);
      return 0;
    }
    const fs::path program = nightaudit.empty() ? SelfPath().parent_path() / "nightaudit" : fs::absolute(nightaudit);
    return Bench(sizes, folder.empty() ? std::nullopt : std::optional<fs::path>(folder), runs, program);
  } catch (const std::exception& e) {
    std::cerr << "night_audit_bench: " << e.what() << "\n";
    return 2;
  }
}
