/*
 * Reads a statement's result into a ResultSet. ReadRows first describes every column, maps its SQL
 * type, size and scale through ColumnOf to a Reader and a FieldType, and applies the SQLite
 * driver's overrides. It then records each column's name and type. It fetches rows until
 * SQL_NO_DATA and reads columns 1 to n of each row, in that order, through ColumnFetcher.
 * ColumnFetcher reads fixed-size values in one SQLGetData call and text or binary values in
 * 4096-byte pieces. Every ODBC failure is handed to the CallChecker.
 */
#include "db/odbc/odbc_columns.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "db/odbc/odbc_values.h"
#include "tools/ascii_case.h"

namespace rt::db::odbc {
namespace {

// How a column's values are fetched.
enum class Reader { kInteger, kBoolean, kFloat, kDecimal, kText, kTimestamp, kTime, kDate, kBlob, kSqliteInteger };

// reader picks the C type the value is fetched as; type is what the ResultSet reports for the
// column.
struct Column {
  Reader reader;
  FieldType type;
};

// Examples: DECIMAL(10,0) reads as an integer, since 18 digits always fit in int64. DECIMAL(19,2)
// reads as Currency through its decimal text. DECIMAL(20,6) reads as a float.
Column ColumnOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
  switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return {Reader::kInteger, FieldType::kInteger};
    case SQL_BIT: return {Reader::kBoolean, FieldType::kBoolean};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return {Reader::kFloat, FieldType::kFloat};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      if (scale == 0 && size <= 18) return {Reader::kInteger, FieldType::kInteger};
      if (scale <= 4) return {Reader::kDecimal, FieldType::kCurrency};
      return {Reader::kFloat, FieldType::kFloat};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case -155:  // SQL Server's datetimeoffset
      return {Reader::kTimestamp, FieldType::kDateTime};
    case SQL_TYPE_DATE:
    case SQL_DATE: return {Reader::kDate, FieldType::kDateTime};
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154:  // SQL Server's time
      return {Reader::kTime, FieldType::kDateTime};
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return {Reader::kBlob, FieldType::kBlob};
    // Character types, and any type code not listed here, are read as wide text.
    default: return {Reader::kText, FieldType::kText};
  }
}

// The SQLite ODBC driver describes DECIMAL columns as text and NUMERIC
// ones as floating point; their declared type says Currency, as it does to
// the embedded driver.
bool IsSqliteDecimal(const Handle& stmt, SQLUSMALLINT column) {
  // 64 UTF-16 units; the last is kept for the driver's terminator.
  String name(64, u'\0');
  SQLSMALLINT bytes = 0;
  if (!Succeeded(Odbc().SQLColAttributeW(stmt.Get(), column, SQL_DESC_TYPE_NAME, W(name),
                                         static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes, nullptr))) {
    return false;
  }
  // bytes counts bytes, so it is halved to units and clamped below the terminator; a negative
  // count becomes 0. For example, "DECIMAL(10,2)" reports 26 bytes, which is 13 units.
  name.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(char16_t), name.size() - 1));
  const std::size_t paren = name.find(u'(');
  // Dropping "(p,s)" and trailing spaces makes "NUMERIC (10, 2)" compare as NUMERIC.
  if (paren != String::npos) name.resize(paren);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return tools::SameText(name, u"DECIMAL") || tools::SameText(name, u"NUMERIC") || tools::SameText(name, u"MONEY") ||
         tools::SameText(name, u"SMALLMONEY");
}

// A value of a column the SQLite ODBC driver calls INTEGER. The driver
// types a column without a declared type (an expression, a union's column)
// by its first row's value, and would cut a later row's 20.3571 to 20 if it
// were read as an integer: read as its text, it keeps what SQLite holds, a
// fraction as a float and a text as a text.
Value SqliteIntegerColumnValue(String text) {
  // A character beyond ASCII can never be part of a number, so the value stays text.
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return Value::Text(std::move(text));
    ascii += static_cast<char>(c);
  }
  std::int64_t whole = 0;
  const char* const end = ascii.data() + ascii.size();
  // from_chars must consume the whole string: "42" gives Integer 42, while "20.3571" stops at '.'
  // and falls through to strtod.
  const auto [at, error] = std::from_chars(ascii.data(), end, whole);
  if (!ascii.empty() && error == std::errc() && at == end) return Value::Integer(whole);
  char* stop = nullptr;
  const double number = std::strtod(ascii.c_str(), &stop);
  // The character filter rejects what strtod would also accept, such as "inf", "nan", hex forms
  // and leading spaces. "20.3571" becomes Float 20.3571, "abc" stays Text, and an empty string
  // stays Text.
  const bool numeric = !ascii.empty() && stop == ascii.c_str() + ascii.size() &&
                       ascii.find_first_not_of("+-0123456789.eE") == std::string::npos;
  return numeric ? Value::Float(number) : Value::Text(std::move(text));
}

// Fetches one column of the current row.
class ColumnFetcher {
 public:
  // Holds references only, so the fetcher must not outlive the statement handle or the checker.
  ColumnFetcher(const Handle& stmt, const CallChecker& checker) : stmt_(stmt), checker_(checker) {}

  // Each case chooses the C type for SQLGetData; a NULL column yields the default Value().
  Value Read(SQLUSMALLINT column, Reader reader) const {
    switch (reader) {
      case Reader::kInteger: {
        std::int64_t v = 0;
        return GetFixed(column, SQL_C_SBIGINT, v) ? Value::Integer(v) : Value();
      }
      case Reader::kSqliteInteger: {
        std::string bytes;
        if (!GetVariable(column, SQL_C_WCHAR, bytes)) return Value();
        // The byte count is divided by the unit size, so an odd trailing byte would be dropped.
        String text(bytes.size() / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
        return SqliteIntegerColumnValue(std::move(text));
      }
      case Reader::kBoolean: {
        unsigned char v = 0;
        return GetFixed(column, SQL_C_BIT, v) ? Value::Boolean(v != 0) : Value();
      }
      case Reader::kFloat: {
        double v = 0;
        return GetFixed(column, SQL_C_DOUBLE, v) ? Value::Float(v) : Value();
      }
      case Reader::kDecimal: {
        std::string text;
        if (!GetVariable(column, SQL_C_CHAR, text)) return Value();
        return Value::Currency(DecimalToCurrency(text));
      }
      case Reader::kTimestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        return GetFixed(column, SQL_C_TYPE_TIMESTAMP, ts) ? Value::DateTime(FromTimestamp(ts)) : Value();
      }
      case Reader::kDate: {
        SQL_DATE_STRUCT d{};
        if (!GetFixed(column, SQL_C_TYPE_DATE, d)) return Value();
        // A date becomes a timestamp at midnight.
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = d.year;
        ts.month = d.month;
        ts.day = d.day;
        return Value::DateTime(FromTimestamp(ts));
      }
      case Reader::kTime: {
        SQL_TIME_STRUCT t{};
        if (!GetFixed(column, SQL_C_TYPE_TIME, t)) return Value();
        // A time becomes a fraction of a day: 12:00:00 gives 43200 / 86400 = 0.5. SQL_TIME_STRUCT
        // has no fractional seconds.
        return Value::DateTime((t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86'400.0);
      }
      case Reader::kBlob: {
        std::string bytes;
        return GetVariable(column, SQL_C_BINARY, bytes) ? Value::Blob(std::move(bytes)) : Value();
      }
      case Reader::kText: {
        std::string bytes;
        if (!GetVariable(column, SQL_C_WCHAR, bytes)) return Value();
        String text(bytes.size() / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
        return Value::Text(std::move(text));
      }
    }
    // Reached only for a Reader value outside the enum.
    return Value();
  }

 private:
  // Reads a fixed-size value; false for NULL.
  template <typename T>
  bool GetFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& value) const {
    // The indicator alone tells NULL apart from a value; any failed call goes to the checker
    // first.
    SQLLEN indicator = 0;
    checker_.Check(Odbc().SQLGetData(stmt_.Get(), column, cType, &value, static_cast<SQLLEN>(sizeof(T)), &indicator),
                   stmt_);
    return indicator != SQL_NULL_DATA;
  }

  // Reads a variable-length value in pieces; false for NULL.
  bool GetVariable(SQLUSMALLINT column, SQLSMALLINT cType, std::string& bytes) const {
    // Character types get a terminator written inside the buffer; binary data gets none, so its
    // whole buffer is data.
    const std::size_t terminator = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : cType == SQL_C_CHAR ? 1 : 0;
    std::vector<char> piece(4096);
    bytes.clear();
    while (true) {
      SQLLEN indicator = 0;
      const SQLRETURN rc =
          Odbc().SQLGetData(stmt_.Get(), column, cType, piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
      // After the last piece has been read, the next call returns SQL_NO_DATA.
      if (rc == SQL_NO_DATA) return true;
      checker_.Check(rc, stmt_);
      if (indicator == SQL_NULL_DATA) return false;
      // For wide text, room is 4094 bytes. A 10,000-byte value arrives as pieces of 4094, 4094 and
      // 1812 bytes.
      const std::size_t room = piece.size() - terminator;
      if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room)) {
        // Truncated: a full piece arrived (its terminator excepted).
        bytes.append(piece.data(), room - room % (terminator == 0 ? 1 : terminator));
        continue;
      }
      // On the last piece, the indicator is the number of bytes left; min keeps the append inside
      // the buffer.
      bytes.append(piece.data(), std::min(static_cast<std::size_t>(indicator), room));
      return true;
    }
  }

  const Handle& stmt_;
  const CallChecker& checker_;
};

}  // namespace

void ReadRows(const Handle& stmt, SQLSMALLINT columnCount, bool sqliteDialect, bool utf8Names,
              const CallChecker& checker, ResultSet& rows) {
  std::vector<Column> columns;
  for (SQLSMALLINT i = 1; i <= columnCount; ++i) {
    String name(256, u'\0');
    SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    // The narrow call reports the name's length in bytes of a 1024-byte buffer; the wide call
    // reports it in characters of a 256-character buffer.
    if (utf8Names) {
      std::string bytes(1024, '\0');
      checker.Check(Odbc().SQLDescribeCol(
                        stmt.Get(), static_cast<SQLUSMALLINT>(i), reinterpret_cast<SQLCHAR*>(bytes.data()),
                        static_cast<SQLSMALLINT>(bytes.size()), &nameLength, &sqlType, &size, &scale, &nullable),
                    stmt);
      // The clamp keeps a truncated name within the buffer, less its terminator: a 1500-byte name
      // keeps 1023 bytes.
      bytes.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)), bytes.size() - 1));
      name = FromUtf8(bytes);
    } else {
      checker.Check(Odbc().SQLDescribeColW(stmt.Get(), static_cast<SQLUSMALLINT>(i), W(name),
                                           static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType, &size, &scale,
                                           &nullable),
                    stmt);
      name.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)), name.size() - 1));
    }
    Column column = ColumnOf(sqlType, size, scale);
    // With the SQLite dialect, a declared DECIMAL, NUMERIC, MONEY or SMALLMONEY type overrides
    // whatever the driver reported. Every other integer column is read as text, so that rows
    // holding fractions or text keep them.
    if (sqliteDialect && IsSqliteDecimal(stmt, static_cast<SQLUSMALLINT>(i)))
      column = {Reader::kDecimal, FieldType::kCurrency};
    else if (sqliteDialect && column.reader == Reader::kInteger)
      column.reader = Reader::kSqliteInteger;
    columns.push_back(column);
    rows.columns.push_back(std::move(name));
    rows.types.push_back(column.type);
  }
  const ColumnFetcher fetcher(stmt, checker);
  // Columns are read in ascending order within each row, the order SQLGetData requires by default.
  while (true) {
    const SQLRETURN rc = Odbc().SQLFetch(stmt.Get());
    if (rc == SQL_NO_DATA) break;
    checker.Check(rc, stmt);
    std::vector<Value> row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // ODBC column numbers start at 1, hence i + 1.
      row.push_back(fetcher.Read(static_cast<SQLUSMALLINT>(i + 1), columns[i].reader));
    }
    rows.rows.push_back(std::move(row));
  }
}

}  // namespace rt::db::odbc
