#include "db/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "db/error.h"
#include "db/sqlite/sqlite_errors.h"
#include "db/sqlite/sqlite_rows.h"
#include "db/sqlite/sqlite_statement_cache.h"
#include "tools/ascii_case.h"

namespace rt::db {
namespace {

// Used while the connection is being set up when the parameters name no
// lock time-out.
constexpr int kSetupBusyTimeoutMs = 10'000;

// Whether the file is known not to be there (not merely unreadable).
bool IsMissing(const std::string& file) {
  std::error_code error;
  return std::filesystem::status(std::filesystem::path(file), error).type() == std::filesystem::file_type::not_found;
}

// Classified by the result code (sqlite_errors.h).
[[noreturn]] void Fail(sqlite3* db, int rc) {
  throw sqlite::SqliteError(rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

int Bind(sqlite3_stmt* stmt, int index, const Value& value) {
  switch (value.Type()) {
    case FieldType::kInteger: return sqlite3_bind_int64(stmt, index, value.AsInteger());
    case FieldType::kBoolean: return sqlite3_bind_int(stmt, index, value.AsBoolean() ? 1 : 0);
    case FieldType::kFloat: return sqlite3_bind_double(stmt, index, value.AsFloat());
    case FieldType::kCurrency: {
      const tools::Currency c = value.AsCurrency();
      if (c.Count() % tools::Currency::kScale == 0)
        return sqlite3_bind_int64(stmt, index, c.Count() / tools::Currency::kScale);
      return sqlite3_bind_double(stmt, index, static_cast<double>(c.ToExtended()));
    }
    case FieldType::kDateTime: {
      const std::string text = ToUtf8(FormatSqlDateTime(value.AsDateTime(), true));
      return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case FieldType::kText: {
      const std::string text = ToUtf8(value.AsString());
      return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case FieldType::kBlob: {
      const std::string& bytes = value.AsBlob();
      return sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case FieldType::kUnknown: break;
  }
  return sqlite3_bind_null(stmt, index);
}

// Whether a statement changes rows (and so has a count of rows affected),
// by its first word.
bool ChangesRows(const char* sql) {
  const char* p = sql;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (p[0] == '-' && p[1] == '-') {
      while (*p != '\0' && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      p = end != nullptr ? end + 2 : p + std::strlen(p);
    } else {
      break;
    }
  }
  std::string word;
  for (; (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'); ++p) word += tools::UpperAscii(*p);
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE" || word == "WITH";
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// "SELECT ?1" alone, after blanks and comments: how the session asks for a
// count of its own (@@trancount on every get and drop of a state).
bool SelectsFirstValue(StringView sql) {
  std::size_t i = 0;
  for (;;) {
    while (i < sql.size() && IsBlank(sql[i])) ++i;
    if (sql.substr(i, 2) == u"/*") {
      const std::size_t end = sql.find(u"*/", i + 2);
      if (end == StringView::npos) return false;
      i = end + 2;
    } else if (sql.substr(i, 2) == u"--") {
      const std::size_t end = sql.find(u'\n', i);
      if (end == StringView::npos) return false;
      i = end + 1;
    } else {
      break;
    }
  }
  if (sql.size() - i < 6 || !tools::SameText(sql.substr(i, 6), u"SELECT")) return false;
  i += 6;
  if (i >= sql.size() || !IsBlank(sql[i])) return false;
  while (i < sql.size() && IsBlank(sql[i])) ++i;
  if (sql.substr(i, 2) != u"?1") return false;
  for (i += 2; i < sql.size(); ++i)
    if (!IsBlank(sql[i])) return false;
  return true;
}

bool OnlyBlanks(const char* from, const char* end) {
  for (const char* p = from; p < end; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

}  // namespace

std::unique_ptr<Connection> CreateSqliteConnection() { return std::make_unique<SqliteConnection>(); }

SqliteConnection::SqliteConnection() : statements_(std::make_unique<sqlite::StatementCache>()) {}

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Open(const ConnectionParams& params) { OpenFile(params, false); }

void SqliteConnection::CreateOrOpen(const ConnectionParams& params) { OpenFile(params, true); }

void SqliteConnection::OpenFile(const ConnectionParams& params, bool create) {
  if (db_ != nullptr) return;
  const std::optional<String> path = params.Get(u"Database");
  if (!path || path->empty()) throw DbError("The connection has no Database parameter");
  const std::optional<int> lockTimeout = LockTimeoutOf(params);
  const std::string file = ToUtf8(*path);
  // A session must never create the hotel's database: an empty one would
  // open fine and fail every query later, far from the cause.
  // A connection is used by one thread at a time (the framework's states
  // are), so SQLite need not lock it on every call.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if (!create && IsMissing(file)) throw DbError("The database file \"" + file + "\" does not exist");
    throw DbError("Cannot open the database " + file + ": " + reason);
  }
  db_ = db;
  try {
    sqlite3_extended_result_codes(db_, 1);
    // The set-up statements wait for a lock as long as the session will:
    // a database locked before the connect fails in the same time.
    sqlite3_busy_timeout(db_, !lockTimeout ? kSetupBusyTimeoutMs : *lockTimeout < 0 ? INT_MAX : *lockTimeout);
    RunSqlite(u"PRAGMA journal_mode = WAL", {});
    session_ = std::make_unique<dialect::Session>(static_cast<dialect::SqliteRunner&>(*this), *path);
    session_->Start(lockTimeout.value_or(-1));
  } catch (...) {
    Close();
    throw;
  }
}

void SqliteConnection::Close() noexcept {
  session_.reset();
  statements_->Clear();
  if (db_ != nullptr) {
    // An open transaction is rolled back by the close, never committed.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void SqliteConnection::RequireOpen() const {
  if (db_ == nullptr || !session_) throw DbError("The database connection is not open");
}

dialect::Session& SqliteConnection::Session() {
  RequireOpen();
  return *session_;
}

void SqliteConnection::BeginTransaction(IsolationLevel level) { Session().BeginTransaction(level); }
void SqliteConnection::Commit() { Session().Commit(); }
void SqliteConnection::Rollback() { Session().Rollback(); }
bool SqliteConnection::InTransaction() { return db_ != nullptr && session_ && session_->TranCount() > 0; }

StatementResult SqliteConnection::Execute(StringView sql, const std::vector<Param>& params) {
  return Session().Execute(sql, params);
}

StatementResult SqliteConnection::Query(StringView sql, const std::vector<Param>& params) {
  return Session().Query(sql, params);
}

std::int64_t SqliteConnection::CallProcedure(StringView name, std::vector<Param>& params) {
  return Session().CallProcedure(name, params);
}

StatementResult SqliteConnection::OpenProcedure(StringView name, std::vector<Param>& params) {
  return Session().OpenProcedure(name, params);
}

StatementResult SqliteConnection::ExecuteNative(StringView sql, const std::vector<Value>& values) {
  RequireOpen();
  return RunSqlite(sql, values);
}

std::optional<bool> SqliteConnection::SqliteInTransaction() {
  if (db_ == nullptr) return false;
  return sqlite3_get_autocommit(db_) == 0;
}

StatementResult SqliteConnection::RunSqlite(StringView sql, const std::vector<Value>& values) {
  return RunStatements(sql, values, false);
}

StatementResult SqliteConnection::RunSqliteRows(StringView sql, const std::vector<Value>& values) {
  return RunStatements(sql, values, true);
}

StatementResult SqliteConnection::RunStatements(StringView sql, const std::vector<Value>& values, bool compactRows) {
  if (db_ == nullptr) throw DbError("The database connection is not open");
  if (values.size() == 1 && values.front().Type() == FieldType::kInteger && SelectsFirstValue(sql)) {
    // What SQLite gives for it, without compiling and stepping a statement:
    // the marker as the column's name, the number as its value.
    StatementResult result;
    result.hasRows = true;
    result.rows.columns = {u"?1"};
    result.rows.types = {FieldType::kInteger};
    result.rows.rows.push_back({values.front()});
    return result;
  }
  const std::string text = ToUtf8(sql);
  const char* tail = text.c_str();
  const char* const end = tail + text.size();
  StatementResult result;
  bool changes = false;
  std::int64_t affected = 0;
  while (tail < end) {
    sqlite::LeasedStatement stmt;
    int rc = SQLITE_OK;
    // A text that is one statement is kept prepared for its next run.
    if (tail == text.c_str()) stmt = statements_->Find(text);
    if (stmt) {
      tail = end;
    } else {
      sqlite3_stmt* prepared = nullptr;
      const char* next = nullptr;
      rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &prepared, &next);
      if (rc != SQLITE_OK) Fail(db_, rc);
      const bool wholeText = tail == text.c_str() && OnlyBlanks(next, end);
      tail = next;
      if (prepared == nullptr) continue;  // only blanks or comments were left
      stmt = statements_->Adopt(text, prepared, wholeText);
    }
    const int count = sqlite3_bind_parameter_count(stmt.Get());
    for (int k = 1; k <= count; ++k) {
      if (sqlite3_bind_parameter_name(stmt.Get(), k) == nullptr) continue;
      const auto index = static_cast<std::size_t>(k - 1);
      if (index >= values.size()) throw DbError("No value for parameter ?" + std::to_string(k));
      rc = Bind(stmt.Get(), k, values[index]);
      if (rc != SQLITE_OK) Fail(db_, rc);
    }
    const std::int64_t before = sqlite3_total_changes64(db_);
    // The first step may compile the statement anew (another connection
    // changed the schema since it was prepared): its columns are known only
    // after it.
    rc = sqlite3_step(stmt.Get());
    const int columns = sqlite3_column_count(stmt.Get());
    if (columns > 0) {
      ResultSet rows;
      std::vector<FieldType> declared;
      for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt.Get(), i);
        rows.columns.push_back(FromUtf8(name != nullptr ? name : ""));
        declared.push_back(sqlite::DeclaredType(sqlite3_column_decltype(stmt.Get(), i)));
      }
      if (compactRows) {
        auto compact = std::make_shared<sqlite::SqliteRows>(declared);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.Get())) compact->AddRow(stmt.Get());
        if (rc != SQLITE_DONE) Fail(db_, rc);
        rows.types = compact->Types();
        rows.compact = std::move(compact);
        result.hasRows = true;
        result.rows = std::move(rows);
        continue;
      }
      rows.types = declared;
      for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.Get())) {
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
          row.push_back(sqlite::ColumnValue(stmt.Get(), i, declared[static_cast<std::size_t>(i)]));
        rows.rows.push_back(std::move(row));
      }
      if (rc != SQLITE_DONE) Fail(db_, rc);
      // An expression column takes the type of its first value.
      for (std::size_t i = 0; i < rows.types.size(); ++i) {
        if (rows.types[i] != FieldType::kUnknown) continue;
        for (const auto& row : rows.rows) {
          if (!row[i].IsNull()) {
            rows.types[i] = row[i].Type();
            break;
          }
        }
      }
      result.hasRows = true;
      result.rows = std::move(rows);
    } else {
      while (rc == SQLITE_ROW) rc = sqlite3_step(stmt.Get());
      if (rc != SQLITE_DONE) Fail(db_, rc);
      if (ChangesRows(sqlite3_sql(stmt.Get()))) {
        changes = true;
        if (sqlite3_total_changes64(db_) != before) affected += sqlite3_changes64(db_);
      }
    }
  }
  result.rowsAffected = changes ? affected : -1;
  return result;
}

}  // namespace rt::db
