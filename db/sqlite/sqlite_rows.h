#pragma once
// Reading SQLite's rows as the embedded driver's values: the declared type
// of a column decides what a field reads as (see sqlite_connection.h), and
// the rows of a query can be kept as SQLite stored them, each field
// converted when it is first read.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/compact_rows.h"
#include "db/value.h"

namespace rt::db::sqlite {

// The field type a declared column type reads as.
FieldType DeclaredType(const char* declared);

// One field as SQLite stored it, with what reading it as its declared type
// takes from SQLite: the number, or the bytes (also the text SQLite gives for
// a number in a text column, and the bytes it gives for one in a blob column).
struct Cell {
  int storage = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;
  std::uint32_t offset = 0;  // the bytes, in the rows' byte store
  std::uint32_t size = 0;
};

// Field i of the statement's current row, read now.
Value ColumnValue(sqlite3_stmt* stmt, int i, FieldType declared);

// The type of a column without a declared type: that of its first value
// (kUnknown when every value is NULL).
FieldType StorageType(int storage);

class SqliteRows : public CompactRows {
 public:
  explicit SqliteRows(std::vector<FieldType> declared);

  // Keeps the fields of the statement's current row.
  void AddRow(sqlite3_stmt* stmt);
  // The columns' types as a result set gives them: the declared ones, and
  // for a column without one the type of its first value.
  std::vector<FieldType> Types() const;

  std::size_t RowCount() const override { return rows_; }
  const Value& At(std::size_t row, std::size_t column) const override;

 private:
  std::vector<FieldType> declared_;
  std::size_t rows_ = 0;
  std::vector<Cell> cells_;
  std::string bytes_;
  // Converted on first read; allocated with the first.
  mutable std::vector<Value> values_;
  mutable std::vector<bool> converted_;
};

}  // namespace rt::db::sqlite
