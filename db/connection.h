#pragma once
// A connection to a database through one driver: the part of the dataset
// components' connection the framework uses. Statements are SQL Server's
// T-SQL as the framework writes it, with named parameters (":BillNo"); each
// driver runs them its own way (the embedded one through a dialect step).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "db/compact_rows.h"
#include "db/value.h"
#include "platform/text.h"

namespace rt::db {

// Named connection parameters ("HostName", "Database", "User_Name",
// "Password", ...), in the order they were set; names compare without
// regard to case. Values are secrets as far as messages go: nothing in this
// layer ever prints them.
class ConnectionParams {
 public:
  void Set(StringView name, StringView value);
  std::optional<String> Get(StringView name) const;
  bool Has(StringView name) const { return Get(name).has_value(); }
  void Clear() { items_.clear(); }
  const std::vector<std::pair<String, String>>& Items() const { return items_; }

 private:
  std::vector<std::pair<String, String>> items_;
};

// The lock time-out a connection is opened with, in milliseconds (-1: no
// limit): the drivers of a SQLite database wait this long for a lock from
// their first statement on, before any SET LOCK_TIMEOUT can be sent. Without
// it a driver keeps its own set-up wait and the server's default afterwards.
inline constexpr char16_t kLockTimeoutParam[] = u"LockTimeout";

// The kLockTimeoutParam of the parameters, none when absent; a negative
// value is -1. Throws DbError for a value that is not a whole number.
std::optional<int> LockTimeoutOf(const ConnectionParams& params);

enum class IsolationLevel : std::uint8_t {
  kReadUncommitted,  // "dirty read"
  kReadCommitted,
  kRepeatableRead,
  kSerializable,
};

enum class ParamDirection : std::uint8_t { kInput, kOutput, kInputOutput, kResult };

struct Param {
  String name;  // without the colon
  FieldType type = FieldType::kUnknown;
  ParamDirection direction = ParamDirection::kInput;
  Value value;
};

// The rows a statement gave: columns by position with their names and
// types, and the rows, read whole, or (from Query, when the driver can)
// kept compactly in `compact` with `rows` left empty.
struct ResultSet {
  std::vector<String> columns;
  std::vector<FieldType> types;
  std::vector<std::vector<Value>> rows;
  std::shared_ptr<CompactRows> compact;

  std::size_t RowCount() const { return compact ? compact->RowCount() : rows.size(); }
  const Value& At(std::size_t row, std::size_t column) const {
    return compact ? compact->At(row, column) : rows[row][column];
  }
};

struct StatementResult {
  bool hasRows = false;  // the statement returned a result set (possibly empty)
  ResultSet rows;
  std::int64_t rowsAffected = -1;  // -1 when the statement changes no rows
};

class Connection {
 public:
  virtual ~Connection() = default;

  // The driver's name, "sqlite" or "odbc".
  virtual String DriverName() const = 0;

  // Opens with the given parameters; throws DbError. Opening an open
  // connection does nothing. Opening never creates a database: a database
  // file that does not exist fails the open.
  virtual void Open(const ConnectionParams& params) = 0;
  // Opens as Open does, but lets the driver create a database file that does
  // not exist, empty: for the programs that write a database (the sample
  // hotel, tests), never for a session. Drivers that cannot create one open
  // as Open does.
  virtual void CreateOrOpen(const ConnectionParams& params) { Open(params); }
  // Closes; an open transaction is rolled back, never committed.
  virtual void Close() noexcept = 0;
  virtual bool Connected() const = 0;

  virtual void BeginTransaction(IsolationLevel level) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Whether the server has a transaction open on this connection.
  virtual bool InTransaction() = 0;

  // Runs one statement (a batch for SQL Server) with its parameters bound
  // by name. Throws DbError with the server's message.
  virtual StatementResult Execute(StringView sql, const std::vector<Param>& params) = 0;
  StatementResult Execute(StringView sql) { return Execute(sql, {}); }
  // As Execute, for a statement whose rows are read field by field: a
  // driver may keep them compactly (ResultSet::compact) and convert a
  // field when it is read.
  virtual StatementResult Query(StringView sql, const std::vector<Param>& params) { return Execute(sql, params); }

  // Calls a stored procedure: input parameters are passed, output and result
  // parameters are filled in. Gives the procedure's return value.
  virtual std::int64_t CallProcedure(StringView name, std::vector<Param>& params) = 0;
  // As CallProcedure, keeping the rows of the first result set the
  // procedure answers with (hasRows false when it answers with none); the
  // return value fills a result parameter when one is given. A driver that
  // cannot read a procedure's rows says so.
  virtual StatementResult OpenProcedure(StringView name, std::vector<Param>& params);
};

}  // namespace rt::db
