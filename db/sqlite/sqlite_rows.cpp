/*
 * Reads SQLite result columns as driver Values in two ways that give the same result. ColumnValue
 * converts one field at once, while SqliteRows keeps each row as Cells whose text and blob bytes
 * go into one shared string, and converts a field only when At first reads it. Both go through
 * Capture, which takes from SQLite what the declared type will need, and Convert, which applies
 * the declared type and falls back to the storage class when the pair does not match. DeclaredType
 * maps a column's declared SQL type to the FieldType that drives both.
 */
#include "db/sqlite/sqlite_rows.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "db/error.h"
#include "tools/ascii_case.h"

namespace rt::db::sqlite {
namespace {

void AppendBytes(std::string& store, const void* data, int size, Cell& cell) {
  // Offsets and sizes are 32-bit, so the whole store must stay within 4 GiB; the check runs before
  // anything is appended.
  if (store.size() + static_cast<std::size_t>(size) > std::numeric_limits<std::uint32_t>::max())
    throw DbError("The rows of the result set are too large to keep");
  cell.offset = static_cast<std::uint32_t>(store.size());
  cell.size = static_cast<std::uint32_t>(size);
  // A zero-length blob can come back as a null pointer; the cell then records an empty span at the
  // current end of the store.
  if (data != nullptr && size > 0) store.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// What ColumnValue reads of field i, taken from SQLite now. The bytes are
// appended to `store`.
Cell Capture(sqlite3_stmt* stmt, int i, FieldType declared, std::string& store) {
  Cell cell;
  // The storage class is read before any text or blob accessor, because those convert the value
  // inside the statement.
  cell.storage = sqlite3_column_type(stmt, i);
  switch (cell.storage) {
    case SQLITE_NULL: return cell;
    case SQLITE_INTEGER:
      cell.integer = sqlite3_column_int64(stmt, i);
      // A number in a text column reads as SQLite's text of it, in a blob
      // column as SQLite's bytes of it.
      if (declared == FieldType::kText) {
        // The integer stays in cell.integer too, but a text column reads these bytes instead: 42
        // in a VARCHAR column becomes the text "42".
        const unsigned char* text = sqlite3_column_text(stmt, i);
        AppendBytes(store, text, sqlite3_column_bytes(stmt, i), cell);
      } else if (declared == FieldType::kBlob) {
        const void* blob = sqlite3_column_blob(stmt, i);
        AppendBytes(store, blob, sqlite3_column_bytes(stmt, i), cell);
      }
      return cell;
    case SQLITE_FLOAT:
      cell.real = sqlite3_column_double(stmt, i);
      // A float in a text column keeps no bytes; Convert formats it itself with the Value's own
      // float text.
      if (declared == FieldType::kBlob) {
        const void* blob = sqlite3_column_blob(stmt, i);
        AppendBytes(store, blob, sqlite3_column_bytes(stmt, i), cell);
      }
      return cell;
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(stmt, i);
      AppendBytes(store, text, sqlite3_column_bytes(stmt, i), cell);
      return cell;
    }
    // Blob storage: its bytes whatever the declared type.
    default: {
      const void* blob = sqlite3_column_blob(stmt, i);
      AppendBytes(store, blob, sqlite3_column_bytes(stmt, i), cell);
      return cell;
    }
  }
}

// Reads a text as the declared type; a text that does not read so stays text.
template <typename Convert>
Value FromText(const String& text, Convert convert) {
  // The text goes in as a text Value; if the conversion throws ConversionError, "abc" in an
  // INTEGER column, for example, comes back as the text "abc".
  try {
    return convert(Value::Text(text));
  } catch (const ConversionError&) {
    return Value::Text(text);
  }
}

Value Convert(const Cell& cell, std::string_view store, FieldType declared) {
  const int storage = cell.storage;
  if (storage == SQLITE_NULL) return Value();
  // Numeric cells have offset and size 0, so this is an empty view and text() is only used for
  // text or captured bytes.
  const std::string_view bytes = store.substr(cell.offset, cell.size);
  const auto text = [&] { return FromUtf8(bytes); };
  switch (declared) {
    case FieldType::kInteger:
      if (storage == SQLITE_INTEGER) return Value::Integer(cell.integer);
      // A float stored in an integer column stays a Float: 2.5 is not truncated to 2.
      if (storage == SQLITE_FLOAT) return Value::Float(cell.real);
      if (storage == SQLITE_TEXT) return FromText(text(), [](const Value& v) { return Value::Integer(v.AsInteger()); });
      break;
    case FieldType::kBoolean:
      if (storage == SQLITE_INTEGER) return Value::Boolean(cell.integer != 0);
      if (storage == SQLITE_FLOAT) return Value::Boolean(cell.real != 0.0);
      if (storage == SQLITE_TEXT) return FromText(text(), [](const Value& v) { return Value::Boolean(v.AsBoolean()); });
      break;
    case FieldType::kCurrency:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        const Value number = storage == SQLITE_INTEGER ? Value::Integer(cell.integer) : Value::Float(cell.real);
        try {
          return Value::Currency(number.AsCurrency());
        } catch (const ConversionError&) {
          // Any of the numeric storages is read through AsCurrency first.
          return number;  // beyond Currency's range: the number as it is
        }
      }
      if (storage == SQLITE_TEXT)
        return FromText(text(), [](const Value& v) { return Value::Currency(v.AsCurrency()); });
      break;
    case FieldType::kDateTime:
      if (storage == SQLITE_TEXT)
        return FromText(text(), [](const Value& v) { return Value::DateTime(v.AsDateTime()); });
      // A number in a date-time column is passed as a double straight to Value::DateTime.
      if (storage == SQLITE_INTEGER) return Value::DateTime(static_cast<double>(cell.integer));
      if (storage == SQLITE_FLOAT) return Value::DateTime(cell.real);
      break;
    case FieldType::kText:
      // An integer in a text column uses SQLite's text captured by Capture; blob storage is read
      // as UTF-8 text.
      if (storage == SQLITE_FLOAT) return Value::Text(Value::Float(cell.real).AsString());
      return Value::Text(text());
    case FieldType::kFloat:
      if (storage == SQLITE_INTEGER) return Value::Float(static_cast<double>(cell.integer));
      if (storage == SQLITE_FLOAT) return Value::Float(cell.real);
      if (storage == SQLITE_TEXT) return FromText(text(), [](const Value& v) { return Value::Float(v.AsFloat()); });
      break;
    // Every storage class has its bytes captured for a blob column, so numbers arrive as SQLite's
    // bytes of them.
    case FieldType::kBlob: return Value::Blob(std::string(bytes));
    case FieldType::kUnknown: break;
  }
  // Reached for kUnknown and for pairs the declared type does not take, such as a blob in an
  // INTEGER column.
  switch (storage) {
    case SQLITE_INTEGER: return Value::Integer(cell.integer);
    case SQLITE_FLOAT: return Value::Float(cell.real);
    case SQLITE_TEXT: return Value::Text(text());
    default: return Value::Blob(std::string(bytes));
  }
}

}  // namespace

FieldType DeclaredType(const char* declared) {
  if (declared == nullptr) return FieldType::kUnknown;
  std::string base;
  // The base name stops at the first parenthesis and leading blanks are skipped: " decimal(10, 2)"
  // gives "DECIMAL", and "varchar (20)" gives "VARCHAR " before the trailing blank is trimmed.
  for (const char* p = declared; *p != '\0' && *p != '('; ++p) {
    const char c = *p;
    if (c == ' ' && base.empty()) continue;
    base += tools::UpperAscii(c);
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const std::pair<const char*, FieldType> kNames[] = {
      {"INTEGER", FieldType::kInteger},     {"INT", FieldType::kInteger},
      {"SMALLINT", FieldType::kInteger},    {"TINYINT", FieldType::kInteger},
      {"BIGINT", FieldType::kInteger},      {"BIT", FieldType::kBoolean},
      {"BOOLEAN", FieldType::kBoolean},     {"DECIMAL", FieldType::kCurrency},
      {"NUMERIC", FieldType::kCurrency},    {"MONEY", FieldType::kCurrency},
      {"SMALLMONEY", FieldType::kCurrency}, {"DATETIME", FieldType::kDateTime},
      {"DATE", FieldType::kDateTime},       {"SMALLDATETIME", FieldType::kDateTime},
      {"DATETIME2", FieldType::kDateTime},  {"CHAR", FieldType::kText},
      {"VARCHAR", FieldType::kText},        {"NCHAR", FieldType::kText},
      {"NVARCHAR", FieldType::kText},       {"TEXT", FieldType::kText},
      {"NTEXT", FieldType::kText},          {"FLOAT", FieldType::kFloat},
      {"REAL", FieldType::kFloat},          {"DOUBLE", FieldType::kFloat},
      {"BLOB", FieldType::kBlob},           {"IMAGE", FieldType::kBlob},
      {"VARBINARY", FieldType::kBlob},      {"BINARY", FieldType::kBlob},
  };
  // Exact names come first, so BIT reads as Boolean and DATETIME as a date-time, although SQLite's
  // rules below would not say so.
  for (const auto& [name, type] : kNames)
    if (base == name) return type;
  // SQLite's own affinity rules for any other name.
  if (base.find("INT") != std::string::npos) return FieldType::kInteger;
  if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
      base.find("TEXT") != std::string::npos)
    return FieldType::kText;
  if (base.find("BLOB") != std::string::npos) return FieldType::kBlob;
  // The order matters as in SQLite: "FLOATING POINT" contains INT and so reads as an integer
  // before FLOA is tested.
  if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
      base.find("DOUB") != std::string::npos)
    return FieldType::kFloat;
  return FieldType::kUnknown;
}

Value ColumnValue(sqlite3_stmt* stmt, int i, FieldType declared) {
  // The common cases straight from SQLite's value, as Convert reads them.
  const int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) return Value();
  // Integer and text storage in a matching or untyped column skip the temporary store; the Value
  // equals what Convert would give.
  if (storage == SQLITE_INTEGER && (declared == FieldType::kInteger || declared == FieldType::kUnknown))
    return Value::Integer(sqlite3_column_int64(stmt, i));
  if (storage == SQLITE_TEXT && (declared == FieldType::kText || declared == FieldType::kUnknown)) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return Value::Text(FromUtf8(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))));
  }
  std::string store;
  // Every other case captures into a one-cell store, exactly as a kept row would.
  const Cell cell = Capture(stmt, i, declared, store);
  return Convert(cell, store, declared);
}

FieldType StorageType(int storage) {
  switch (storage) {
    case SQLITE_NULL: return FieldType::kUnknown;
    case SQLITE_INTEGER: return FieldType::kInteger;
    case SQLITE_FLOAT: return FieldType::kFloat;
    case SQLITE_TEXT: return FieldType::kText;
    default: return FieldType::kBlob;
  }
}

SqliteRows::SqliteRows(std::vector<FieldType> declared) : declared_(std::move(declared)) {}

void SqliteRows::AddRow(sqlite3_stmt* stmt) {
  // Cells are kept row after row: with 3 columns, row 2 column 1 is cell 7, and all of them share
  // bytes_.
  for (std::size_t i = 0; i < declared_.size(); ++i)
    cells_.push_back(Capture(stmt, static_cast<int>(i), declared_[i], bytes_));
  ++rows_;
}

std::vector<FieldType> SqliteRows::Types() const {
  std::vector<FieldType> types = declared_;
  for (std::size_t column = 0; column < types.size(); ++column) {
    if (types[column] != FieldType::kUnknown) continue;
    for (std::size_t row = 0; row < rows_; ++row) {
      // Same row-major index as AddRow; a column that is NULL in every row stays kUnknown.
      const int storage = cells_[row * declared_.size() + column].storage;
      if (storage != SQLITE_NULL) {
        types[column] = StorageType(storage);
        break;
      }
    }
  }
  return types;
}

const Value& SqliteRows::At(std::size_t row, std::size_t column) const {
  if (row >= rows_ || column >= declared_.size()) throw std::out_of_range("No such field in the result set");
  const std::size_t k = row * declared_.size() + column;
  // values_ is sized to all cells at the first read and not resized here, so references returned
  // earlier stay valid across later reads.
  if (values_.empty()) {
    values_.resize(cells_.size());
    converted_.assign(cells_.size(), false);
  }
  // converted_ marks a field already read, since a NULL field's Value looks the same as an
  // unconverted slot.
  if (!converted_[k]) {
    values_[k] = Convert(cells_[k], bytes_, declared_[column]);
    converted_[k] = true;
  }
  return values_[k];
}

}  // namespace rt::db::sqlite
