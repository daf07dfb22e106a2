/*
 * Writes the invoice export file by hand. For each invoice not marked with the skip key, it forms
 * the KP, HP and RU records, then one RP record per item row, each with snprintf into a fixed
 * buffer. Each record's byte count is checked against its fixed width before a RawFile writes it
 * in one go. Item rows come from one prepared statement, reset and rebound to each invoice's bill
 * number. The current year's two digits are computed once and decide the century of every
 * ten-digit identity number.
 */
#include "bench/night_speed/minimal_invoices.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/night_audit/amounts.h"
#include "bench/night_audit/baseline_writer.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/sqlite_statement.h"
#include "bench/night_speed/raw_file.h"

namespace night_speed {

namespace {

using night_audit::Magnitude;

// The widest record, KP, is 201 characters; the rest is slack for snprintf.
constexpr std::size_t kLineBuffer = 256;
// 2 for "RU", 50 for the padded text and 2 for CR LF; a text longer than 50 would make snprintf
// return more, and the check below catches it.
constexpr int kRuBytes = 54;

// Gives the precision of a "%-N.*s" field: the text's length, but no more than width. A longer
// text is cut to width characters, and the field width pads a shorter one.
int Cut(std::string_view text, std::size_t width) {
  return static_cast<int>(text.size() < width ? text.size() : width);
}

// `width` characters into `out`: the value's last ones, filled on the left.
void RightFill(char* out, std::string_view value, std::size_t width, char fill) {
  // Writes the fill while the value still leaves room, so value "42" in width 8 gets six fill
  // characters and then "42"; `out` must hold width + 1 bytes.
  std::size_t at = 0;
  for (; at + value.size() < width; ++at) out[at] = fill;
  // A value longer than width keeps only its last width characters: "123456789" in width 8 becomes
  // "23456789".
  value = value.size() > width ? value.substr(value.size() - width) : value;
  for (const char c : value) out[at++] = c;
  out[at] = '\0';
}

// The identity number as the KP and HP records carry it: without its
// separators, a ten-digit number with its century, right-aligned in 12.
void IdentityField(char (&field)[13], std::string_view raw, std::string_view yearDigits) {
  // Only the part before the first '/' is kept, with dashes, parentheses and blanks dropped:
  // "850101-1234/2" becomes "8501011234".
  char value[260];
  std::size_t n = 0;
  for (const char c : raw.substr(0, raw.find('/'))) {
    if (c != '-' && c != '(' && c != ')' && c != ' ') value[n++] = c;
  }
  // Other bytes up to and including the blank, such as tabs and control characters, are trimmed
  // from both ends.
  std::size_t first = 0, last = n;
  while (first < last && static_cast<unsigned char>(value[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(value[last - 1]) <= ' ') --last;
  std::string_view digits(value + first, last - first);
  char withCentury[16];
  // A ten-digit number gets "19" when its first two digits compare greater than the year's digits,
  // else "20". With year digits "30", "85..." gets "19" and "12..." gets "20". For two digits, the
  // string comparison follows numeric order.
  if (digits.size() == 10) {
    const char* century = digits.substr(0, 2) > yearDigits ? "19" : "20";
    std::snprintf(withCentury, sizeof withCentury, "%s%.*s", century, 10, digits.data());
    digits = withCentury;
  } else if (digits.size() != 11 && !digits.empty()) {
    digits.remove_prefix(1);
  }
  // A value shorter than 12 is filled with 'x' on the left, and a longer one keeps its last 12
  // characters.
  RightFill(field, digits, 12, 'x');
}

// "123 45": the first three characters and the next two, blanks dropped.
std::size_t PostalCode(char (&out)[8], std::string_view raw) {
  // At most five non-blank characters are kept.
  char compact[8];
  std::size_t n = 0;
  for (const char c : raw) {
    if (c != ' ' && n < 5) compact[n++] = c;
  }
  // No postal code returns 0, so the place field then begins with the separating blank before the
  // city.
  if (n == 0) return 0;
  // Under three characters, all of them form the head and the tail is empty: "12" gives "12 ".
  // Five give "123 45", and the function returns 6.
  const int head = n < 3 ? static_cast<int>(n) : 3;
  return static_cast<std::size_t>(
      std::snprintf(out, sizeof out, "%.*s %.*s", head, compact, static_cast<int>(n) - head, compact + head));
}

// A database text (UTF-8) as Windows-1252 bytes, at most `width` of them; a
// character beyond Latin-1 as '?'.
int AnsiPrefix(const unsigned char* utf8, std::size_t size, char* out, std::size_t width) {
  // Returns a byte count of at most width and writes no NUL; callers print the result with "%.*s".
  std::size_t n = 0;
  for (std::size_t i = 0; i < size && n < width;) {
    const unsigned char c = utf8[i];
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < size) {
      const unsigned code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      out[n++] = code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out[n++] = '?';
      i += (c & 0xF0) == 0xE0 ? 3 : 4;
    }
  }
  return static_cast<int>(n);
}

// snprintf returns the length the record needed even when it was cut short. A negative or
// different count throws before any of the record is written, so an overlong field shows as an
// error rather than a shifted file.
void WriteLine(RawFile& file, const char* line, int written, std::size_t expected) {
  if (written < 0 || static_cast<std::size_t>(written) != expected) {
    throw std::runtime_error("an invoice record came out " + std::to_string(written) + " bytes, not " +
                             std::to_string(expected));
  }
  file.Write(line, expected);
}

}  // namespace

void WriteMinimalInvoices(sqlite3* db, const AnsiNight& night, const std::filesystem::path& folder) {
  RawFile file(folder / ("PICI" + Stamp(night.businessDay) + ".TXT"));
  // A ten-digit identity number's century is told from the current year.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char yearDigits[8];
  std::snprintf(yearDigits, sizeof yearDigits, "%02d", (local.tm_year + 1900) % 100);

  // Prepared once for the whole file: item rows shown on the bill, neither moved nor deleted,
  // whose Payment is neither 1 nor 2.
  night_audit::Statement items(db,
                               "SELECT TextOverwrite, VATValue, PriceOverwrite, Pieces FROM Transactions "
                               "WHERE InvoiceBillNumber = ?1 AND ShowOnBillFlag = 1 AND MovedDeleted = 0 "
                               "AND Payment NOT IN (1, 2)");
  sqlite3_stmt* s = items.stmt;
  char line[kLineBuffer], ru[kLineBuffer];
  // The same text on every invoice.
  if (std::snprintf(ru, sizeof ru, "RU%-50s\r\n", "Vistelse p\xE5 patienthotellet i Tarnholme") != kRuBytes) {
    throw std::runtime_error("the RU record is not 52 characters");
  }
  for (const AnsiInvoice& v : night.invoices) {
    if (v.skipKey == night_audit::kSkipKey) continue;
    char id[13];
    IdentityField(id, v.identityNumber, yearDigits);
    // codeSelector 1 picks "620", anything else "600"; the code goes into the KP record and every
    // RP record of this invoice.
    const char* code = v.codeSelector == 1 ? "620" : "600";
    file.Write("START\r\n", 7);

    char name[520], place[280], postal[8], customer[280];
    const int nameSize = std::snprintf(name, sizeof name, "%s %s", v.namePart1.c_str(), v.namePart2.c_str());
    const std::size_t postalSize = PostalCode(postal, v.postalCode);
    const int placeSize =
        std::snprintf(place, sizeof place, "%.*s %s", static_cast<int>(postalSize), postal, v.city.c_str());
    const int customerSize = std::snprintf(customer, sizeof customer, "KundNr. : %s", v.customerNumberText.c_str());
    // The widths add up: 2 + 12 + 35 + 35 + 35 + 25 + 3 + 27 + 27 + 2 = 203. Each text is cut by
    // its precision and padded by its width.
    WriteLine(file, line,
              std::snprintf(line, sizeof line, "KP%s%-35.*s%35s%-35.*s%-25.*s%s%-27.*s%-27.*s\r\n", id,
                            Cut({name, static_cast<std::size_t>(nameSize)}, 35), name, "", Cut(v.addressLine, 35),
                            v.addressLine.c_str(), Cut({place, static_cast<std::size_t>(placeSize)}, 25), place, code,
                            Cut(v.customerText, 27), v.customerText.c_str(),
                            Cut({customer, static_cast<std::size_t>(customerSize)}, 27), customer),
              203);

    char number[16], header[12], bill[48], booking[48];
    std::snprintf(number, sizeof number, "%d", v.headerNumber);
    // The header number is zero-filled to eight characters, so 42 becomes "00000042".
    RightFill(header, number, 8, '0');
    const int billSize = std::snprintf(bill, sizeof bill, "Nota Nummer : %d", v.billNumber);
    const int bookingSize = std::snprintf(booking, sizeof booking, "Bokningsnummer : %d", v.bookingNumber);
    // The fixed parts come to 105 bytes, so the 121 holds only when each date is eight characters.
    // The second date is the invoice day plus the payment days.
    WriteLine(file, line,
              std::snprintf(line, sizeof line, "HP  %s%sD00000000%s%s%-30.*s%-30.*s%10s\r\n", header, id,
                            night_audit::CivilFromDays(v.invoiceDay).c_str(),
                            night_audit::CivilFromDays(v.invoiceDay + v.paymentDays).c_str(),
                            Cut({bill, static_cast<std::size_t>(billSize)}, 30), bill,
                            Cut({booking, static_cast<std::size_t>(bookingSize)}, 30), booking, ""),
              121);
    file.Write(ru, kRuBytes);

    // Resetting lets the statement run again after the previous invoice's rows; the bind then
    // replaces parameter 1.
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, v.billNumber);
    int status;
    while ((status = sqlite3_step(s)) == SQLITE_ROW) {
      char text[48], pieces[16];
      const int textSize =
          AnsiPrefix(sqlite3_column_text(s, 0), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)), text, 45);
      // A NULL VAT counts as 0.
      const long long vat = sqlite3_column_type(s, 1) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 1);
      std::int64_t price = 0;
      // An integer price is scaled by kScale; any other non-NULL value is read as a double and
      // converted by CountFromExtended.
      if (sqlite3_column_type(s, 2) == SQLITE_INTEGER) {
        price = sqlite3_column_int64(s, 2) * night_audit::kScale;
      } else if (sqlite3_column_type(s, 2) != SQLITE_NULL) {
        price = night_audit::CountFromExtended(static_cast<long double>(sqlite3_column_double(s, 2)));
      }
      const std::int64_t net = night_audit::NetAmount(price, vat);
      // The sign character, '-' or '0', both precedes and follows the amount.
      const char sign = net < 0 ? '-' : '0';
      const auto* piecesText = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
      // A NULL piece count comes out as fourteen '0'.
      RightFill(pieces,
                piecesText == nullptr
                    ? std::string_view()
                    : std::string_view(piecesText, static_cast<std::size_t>(sqlite3_column_bytes(s, 3))),
                14, '0');
      // 2 + 3 + 9 + 16 + 45 + 2 + 1 + 14 + 1 + 14 + 2 = 109. The amount is the magnitude divided
      // by 100, and only its last fourteen digits are kept.
      WriteLine(
          file, line,
          std::snprintf(line, sizeof line, "RP%s299991666%16s%-45.*s%02d%c%014llu%c%s\r\n", code, "", textSize, text,
                        night_audit::VatCode(vat), sign,
                        static_cast<unsigned long long>(Magnitude(net) / 100 % 100'000'000'000'000ULL), sign, pieces),
          109);
    }
    // Anything but SQLITE_DONE after the rows is a database error.
    if (status != SQLITE_DONE) throw std::runtime_error(std::string("item rows: ") + sqlite3_errmsg(db));
    file.Write("SLUT\r\n", 6);
  }
  // Closing explicitly turns a close error into an exception.
  file.Close();
}

}  // namespace night_speed
