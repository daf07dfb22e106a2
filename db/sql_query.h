#pragma once
// The query dataset the framework's query objects are built on: SQL text
// lines, named parameters taken from the text, open and the rows read
// whole, first/next/EOF, fields by name, direct execution.

#include <cstdint>
#include <vector>

#include "db/connection.h"

namespace rt::db {

class Field {
 public:
  // The name and the value stay the query's: a field is read while its query is open.
  Field(const String& name, FieldType type, const Value* value) : name_(&name), type_(type), value_(value) {}
  const String& FieldName() const { return *name_; }
  FieldType DataType() const { return type_; }
  bool IsNull() const { return value_ == nullptr || value_->IsNull(); }
  const Value& AsValue() const;
  String AsString() const { return AsValue().AsString(); }
  std::int64_t AsInteger() const { return AsValue().AsInteger(); }
  double AsFloat() const { return AsValue().AsFloat(); }
  tools::Currency AsCurrency() const { return AsValue().AsCurrency(); }
  TDateTime AsDateTime() const { return AsValue().AsDateTime(); }
  bool AsBoolean() const { return AsValue().AsBoolean(); }

 private:
  friend class SqlQuery;
  const String* name_;
  FieldType type_;
  const Value* value_;  // into the current row; null when there is none
};

class SqlQuery {
 public:
  explicit SqlQuery(Connection* connection = nullptr) : connection_(connection) {}
  virtual ~SqlQuery() = default;
  SqlQuery(const SqlQuery&) = delete;
  SqlQuery& operator=(const SqlQuery&) = delete;

  Connection* GetConnection() const { return connection_; }
  // Closes and unprepares first when the connection changes.
  void SetConnection(Connection* connection);

  // The statement's lines; the text is the lines joined with CR LF. Changing
  // them closes the query and takes the parameters from the new text
  // (values of parameters whose names stay are kept).
  const std::vector<String>& Sql() const { return sql_; }
  void SetSql(std::vector<String> lines);
  void AddSql(StringView line);
  void ClearSql();
  String Text() const;

  // Parameters in the order they first appear in the text; a name used
  // twice is one parameter.
  std::vector<Param>& Params() { return params_; }
  // Throws DbError "Parameter '<name>' not found" when absent.
  Param& ParamByName(StringView name);
  Param* FindParam(StringView name);

  void Prepare();
  void Unprepare();
  bool Prepared() const { return prepared_; }

  // Runs the text and keeps the rows; throws DbError when it gives none.
  void Open();
  void Close();
  bool Active() const { return active_; }
  void SetActive(bool active) { active ? Open() : Close(); }

  void First();
  void Next();
  bool Eof() const;
  bool IsEmpty() const { return rows_.RowCount() == 0; }
  std::int64_t RecordCount() const { return static_cast<std::int64_t>(rows_.RowCount()); }
  // The current row's index (RecordCount at the end).
  std::size_t RowIndex() const { return current_; }
  // Moves to a row by index; throws DbError outside the rows.
  void MoveTo(std::size_t index);
  // The rows the open gave, for copying them whole.
  const ResultSet& Rows() const { return rows_; }
  // Whether the next opens read every row whole (for a reader that takes
  // them all, TakeRows) instead of letting the driver keep them compactly.
  void SetFetchWhole(bool whole) { fetchWhole_ = whole; }
  // Hands the rows over; the query stays open with none.
  ResultSet TakeRows();

  int FieldCount() const { return static_cast<int>(rows_.columns.size()); }
  Field Fields(int index) const;
  // Case-insensitive; throws DbError "Field '<name>' not found".
  Field FieldByName(StringView name) const;
  bool HasField(StringView name) const;

  // Runs the text as a statement; gives the rows affected (0 when it
  // changes none).
  std::int64_t ExecSQL(bool direct = false);

 private:
  void RequireConnection() const;

  Connection* connection_;
  std::vector<String> sql_;
  std::vector<Param> params_;
  bool prepared_ = false;
  bool active_ = false;
  ResultSet rows_;
  bool fetchWhole_ = false;
  std::size_t current_ = 0;
  // Names asked for since the open, as written, with their columns: a row
  // loop asks for the same few names on every row.
  mutable std::vector<std::pair<String, std::size_t>> lookups_;
};

// The named parameters of a statement text in order of first appearance:
// ":name" outside string literals, quoted names and comments; "::" stands
// for a colon.
std::vector<String> ParamNamesOf(StringView sql);

}  // namespace rt::db
