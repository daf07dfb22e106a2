// The ODBC connection. Every call is the wide-character one: Wine's bridge
// to the host's driver manager has no working narrow SQLDriverConnect, and
// the narrow calls deliver some drivers' UTF-8 instead of the code page.
//
// To SQL Server every statement goes as the framework wrote it, with its
// ":name" parameters as "?" markers. To the SQLite ODBC driver statements go
// through the dialect step and its session, as in the embedded driver; the
// connection then only runs the SQLite text it is handed.

#include "db/odbc/odbc_connection.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "db/ascii_text.h"
#include "db/dialect/session.h"
#include "db/dialect/tokenizer.h"
#include "db/dialect/translate.h"
#include "db/error.h"
#include "platform/secrets.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16 code units");

const SQLWCHAR* W(const String& text) { return reinterpret_cast<const SQLWCHAR*>(text.c_str()); }
SQLWCHAR* W(String& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

constexpr SQLHANDLE kNoHandle = nullptr;

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// An ODBC handle, freed with its owner.
class Handle {
 public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE parent, const char* what) : type_(type) {
    if (!Succeeded(SQLAllocHandle(type, parent, &handle_))) {
      handle_ = kNoHandle;
      throw DbError(std::string("Cannot allocate an ODBC ") + what + " handle");
    }
  }
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : type_(other.type_), handle_(std::exchange(other.handle_, kNoHandle)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
  }
  void Reset() noexcept {
    if (handle_ != kNoHandle) SQLFreeHandle(type_, handle_);
    handle_ = kNoHandle;
  }
  SQLHANDLE Get() const { return handle_; }
  SQLSMALLINT Type() const { return type_; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = kNoHandle;
};

using odbc::Diagnostic;

std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> records;
  if (handle == kNoHandle) return records;
  for (SQLSMALLINT number = 1;; ++number) {
    Diagnostic record;
    String state(5, u'\0');
    SQLWCHAR stateBuffer[6] = {};
    String text(512, u'\0');
    SQLSMALLINT length = 0;
    SQLINTEGER native = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, number, stateBuffer, &native, W(text),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.assign(static_cast<std::size_t>(length) + 1, u'\0');
      rc = SQLGetDiagRecW(type, handle, number, stateBuffer, &native, W(text), static_cast<SQLSMALLINT>(text.size()),
                          &length);
    }
    if (!Succeeded(rc)) break;
    for (std::size_t i = 0; i < 5; ++i) state[i] = static_cast<char16_t>(stateBuffer[i]);
    record.state = state;
    record.native = static_cast<int>(native);
    text.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), text.size()));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    record.text = std::move(text);
    records.push_back(std::move(record));
  }
  return records;
}

// One SQLite statement of a text the dialect step gave: its "?k" markers
// made plain "?" (the SQLite ODBC driver counts markers and takes one value
// per "?"), with the value behind each.
struct SqliteStatement {
  String text;
  std::vector<std::size_t> values;  // index into the values per marker
  bool changesRows = false;
};

std::vector<SqliteStatement> SplitSqlite(StringView sql) {
  std::vector<SqliteStatement> statements;
  const std::vector<dialect::Token> tokens = dialect::Tokenize(sql);
  SqliteStatement current;
  bool meaningful = false;
  std::size_t highest = 0;  // SQLite numbers a bare "?" after the highest so far
  auto finish = [&] {
    if (meaningful) statements.push_back(std::move(current));
    current = SqliteStatement();
    meaningful = false;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const dialect::Token& token = tokens[i];
    if (token.IsSymbol(u";")) {
      finish();
      continue;
    }
    if (!token.IsTrivia() && !meaningful) {
      meaningful = true;
      current.changesRows =
          token.IsWord(u"INSERT") || token.IsWord(u"UPDATE") || token.IsWord(u"DELETE") || token.IsWord(u"REPLACE");
    }
    if (token.IsSymbol(u"?")) {
      std::size_t number = highest + 1;
      if (i + 1 < tokens.size() && tokens[i + 1].kind == dialect::TokenKind::kNumber &&
          std::all_of(tokens[i + 1].text.begin(), tokens[i + 1].text.end(),
                      [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        number = std::stoul(ToUtf8(tokens[i + 1].text));
        ++i;
      }
      highest = std::max(highest, number);
      current.values.push_back(number - 1);
      current.text += u'?';
      continue;
    }
    current.text += token.text;
  }
  finish();
  return statements;
}

class OdbcConnection final : public Connection, private dialect::SqliteRunner {
 public:
  ~OdbcConnection() override { Close(); }

  String DriverName() const override { return u"odbc"; }

  void Open(const ConnectionParams& params) override { Connect(params, false); }
  void CreateOrOpen(const ConnectionParams& params) override { Connect(params, true); }

  void Connect(const ConnectionParams& params, bool create) {
    if (connected_) return;
    sqlite_ = UsesSqlite(params);
    password_ = params.Get(u"Password").value_or(String());
    // Known before the driver sees it, so that whatever echoes it is masked.
    platform::RememberSecret(password_);
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE, "environment");
    Check(SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), env);
    Handle dbc(SQL_HANDLE_DBC, env.Get(), "connection");
    // Without a lock time-out a busy set-up fails at once, and the session
    // then waits without limit.
    const std::optional<int> lockTimeout = sqlite_ ? LockTimeoutOf(params) : std::nullopt;
    setupLockTimeout_ = lockTimeout.value_or(0);
    const int sessionLockTimeout = lockTimeout.value_or(-1);
    String text = odbc::BuildConnectionString(params, odbc::DefaultSqlServerDriver(platform::CurrentEnv()));
    // The SQLite ODBC driver creates a missing file unless told not to; a
    // session must never create the hotel's database.
    if (sqlite_ && !create) text += u";NoCreat=1";
    SQLWCHAR out[1024];
    const auto connect = [&] {
      SQLSMALLINT outLength = 0;
      const SQLRETURN rc =
          SQLDriverConnectW(dbc.Get(), nullptr, W(text), static_cast<SQLSMALLINT>(text.size()), out,
                            static_cast<SQLSMALLINT>(sizeof out / sizeof out[0]), &outLength, SQL_DRIVER_NOPROMPT);
      std::fill(std::begin(out), std::end(out), SQLWCHAR{0});
      Check(rc, dbc);
    };
    try {
      // The SQLite ODBC driver reads the database while it connects: a
      // database locked by another connection is waited for as for a statement.
      if (sqlite_) {
        WaitingForLocks(setupLockTimeout_, connect);
      } else {
        connect();
      }
    } catch (const DbError& e) {
      // The text held the password: gone before anything else can fail.
      std::fill(text.begin(), text.end(), u'\0');
      // The driver says no more than "connect failed".
      if (sqlite_ && !create && e.NativeCode() != 1222) ThrowIfMissing(params.Get(u"Database").value_or(String()));
      throw;
    }
    std::fill(text.begin(), text.end(), u'\0');
    env_ = std::move(env);
    dbc_ = std::move(dbc);
    connected_ = true;
    inTransaction_ = false;
    if (sqlite_) {
      try {
        // As the embedded driver keeps its files: readers never block writers.
        RunSqlite(u"PRAGMA journal_mode = WAL", {});
        session_ = std::make_unique<dialect::Session>(static_cast<dialect::SqliteRunner&>(*this));
        session_->Start(sessionLockTimeout);
      } catch (...) {
        Close();
        throw;
      }
    }
  }

  void Close() noexcept override {
    if (session_) {
      try {
        if (session_->TranCount() > 0) session_->Rollback();
      } catch (...) {
        // Closing the connection below rolls back all the same.
      }
      session_.reset();
    }
    if (connected_) {
      if (inTransaction_) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), SQL_ROLLBACK);
        SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      }
      SQLDisconnect(dbc_.Get());
    }
    dbc_.Reset();
    env_.Reset();
    connected_ = false;
    inTransaction_ = false;
  }

  bool Connected() const override { return connected_; }

  void BeginTransaction(IsolationLevel level) override {
    RequireOpen();
    if (session_) return Masked([&] { session_->BeginTransaction(level); });
    if (inTransaction_) return;
    Check(SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_TXN_ISOLATION,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(IsolationValue(level))), 0),
          dbc_);
    Check(SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          dbc_);
    inTransaction_ = true;
  }

  void Commit() override {
    RequireOpen();
    if (session_) return Masked([&] { session_->Commit(); });
    EndTransaction(SQL_COMMIT, "Commit");
  }
  void Rollback() override {
    RequireOpen();
    if (session_) return Masked([&] { session_->Rollback(); });
    EndTransaction(SQL_ROLLBACK, "Rollback");
  }
  bool InTransaction() override {
    if (!connected_) return false;
    return session_ ? session_->TranCount() > 0 : inTransaction_;
  }

  StatementResult Execute(StringView sql, const std::vector<Param>& params) override {
    RequireOpen();
    if (session_) return Masked([&] { return session_->Execute(sql, params); });
    const dialect::PositionalText marked = dialect::ToPositionalMarkers(sql);
    Handle stmt(SQL_HANDLE_STMT, dbc_.Get(), "statement");
    std::vector<Binding> bindings;
    bindings.reserve(marked.names.size());
    for (const String& name : marked.names) {
      const Param* param = FindParam(params, name);
      if (param == nullptr) throw DbError("No value for parameter '" + ToUtf8(name) + "'");
      bindings.push_back(MakeBinding(*param, ParamDirection::kInput));
    }
    BindAll(stmt, bindings);
    return Run(stmt, marked.sql, true);
  }

  std::int64_t CallProcedure(StringView name, std::vector<Param>& params) override {
    RequireOpen();
    if (session_) return Masked([&] { return session_->CallProcedure(name, params); });
    Handle stmt(SQL_HANDLE_STMT, dbc_.Get(), "statement");
    std::vector<Binding> bindings;
    std::vector<Param*> targets;  // the parameter behind each binding
    Param* result = nullptr;
    for (Param& param : params) {
      if (param.direction == ParamDirection::kResult) result = &param;
    }
    Param returnValue{u"Result", FieldType::kInteger, ParamDirection::kResult, Value()};
    Param& resultParam = result ? *result : returnValue;
    bindings.push_back(MakeBinding(resultParam, ParamDirection::kResult));
    targets.push_back(&resultParam);
    for (Param& param : params) {
      if (param.direction == ParamDirection::kResult) continue;
      bindings.push_back(MakeBinding(param, param.direction));
      targets.push_back(&param);
    }
    BindAll(stmt, bindings);
    Run(stmt, odbc::ProcedureCallText(name, bindings.size() - 1), false);
    // Output values arrive once every result of the call has been read.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      if (bindings[i].direction != ParamDirection::kInput) targets[i]->value = ReadBinding(bindings[i]);
    }
    return resultParam.value.IsNull() ? 0 : resultParam.value.AsInteger();
  }

 private:
  // One bound parameter and the memory the driver reads from or writes to,
  // alive until the statement's results are read.
  struct Binding {
    ParamDirection direction = ParamDirection::kInput;
    FieldType type = FieldType::kText;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    std::vector<unsigned char> buffer;
    SQLLEN indicator = 0;
  };

  static bool UsesSqlite(const ConnectionParams& params) { return odbc::UsesSqliteDialect(params); }

  // Names a database file that is known not to be there. Asked only once
  // the driver failed: under Wine the name is the driver's Linux path, which
  // this program reads right only while its current drive is Z:.
  static void ThrowIfMissing(const String& database) {
    if (database.empty()) return;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(database), error);
    if (status.type() == std::filesystem::file_type::not_found) {
      throw DbError("The database file \"" + ToUtf8(database) + "\" does not exist");
    }
  }

  // The session quotes failing statements, which may hold what the driver
  // must never show: the password is masked there too.
  template <typename F>
  auto Masked(F&& work) -> decltype(work()) {
    try {
      return work();
    } catch (const ConversionError& e) {
      throw ConversionError(ToUtf8(odbc::MaskSecrets(FromUtf8(e.what()), password_)), e.NativeCode());
    } catch (const DbError& e) {
      throw DbError(ToUtf8(odbc::MaskSecrets(FromUtf8(e.what()), password_)), e.NativeCode());
    }
  }

  StatementResult RunSqliteStatement(const SqliteStatement& statement, const std::vector<Value>& values) {
    Handle stmt(SQL_HANDLE_STMT, dbc_.Get(), "statement");
    std::vector<Binding> bindings;
    bindings.reserve(statement.values.size());
    for (std::size_t index : statement.values) {
      if (index >= values.size()) throw DbError("No value for parameter ?" + std::to_string(index + 1));
      const Param param{u"?" + FromAscii(std::to_string(index + 1)), FieldType::kUnknown, ParamDirection::kInput,
                        values[index]};
      bindings.push_back(MakeBinding(param, ParamDirection::kInput));
    }
    BindAll(stmt, bindings);
    return Run(stmt, statement.text, true);
  }

  // The SQLite ODBC driver keeps its own lock wait, fixed when it connects
  // (the connection string asks for the shortest), and overrides SQLite's
  // busy time-out: the session's lock time-out (before the session, the
  // set-up's) is waited out here, trying the statement again while it is
  // busy. A busy statement changed nothing, so trying it again is safe.
  StatementResult RunWaitingForLocks(const SqliteStatement& statement, const std::vector<Value>& values) {
    const int timeout = session_ ? session_->LockTimeout() : setupLockTimeout_;
    return WaitingForLocks(timeout, [&] { return RunSqliteStatement(statement, values); });
  }

  // Runs `work` until it does not fail as busy (1222) or `timeout`
  // milliseconds (-1: no limit) have passed.
  template <typename Work>
  static auto WaitingForLocks(int timeout, Work&& work) -> decltype(work()) {
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    platform::Env& env = platform::CurrentEnv();
    const double start = tools::ToDateTime(env.Now());
    for (std::size_t attempt = 0;; ++attempt) {
      try {
        return work();
      } catch (const DbError& e) {
        if (e.NativeCode() != 1222) throw;
        const double waited = (tools::ToDateTime(env.Now()) - start) * 86'400'000.0;
        if (timeout >= 0 && waited >= timeout) throw;
        double delay = kDelays[std::min(attempt, std::size(kDelays) - 1)];
        if (timeout >= 0) delay = std::min(delay, timeout - waited);
        env.SleepMilliseconds(std::max(1, static_cast<int>(delay)));
      }
    }
  }

  // SQLite text from the session: each statement on its own, since the
  // SQLite ODBC driver takes one at a time. The rows are those of the last
  // statement with rows; rows affected sum those of the statements that
  // change rows.
  StatementResult RunSqlite(StringView sql, const std::vector<Value>& values) override {
    RequireOpen();
    StatementResult result;
    bool changes = false;
    std::int64_t affected = 0;
    for (const SqliteStatement& statement : SplitSqlite(sql)) {
      StatementResult one = RunWaitingForLocks(statement, values);
      if (one.hasRows) {
        result.hasRows = true;
        result.rows = std::move(one.rows);
      } else if (statement.changesRows) {
        changes = true;
        affected += std::max<std::int64_t>(one.rowsAffected, 0);
      }
    }
    result.rowsAffected = changes ? affected : -1;
    return result;
  }

  static SQLINTEGER IsolationValue(IsolationLevel level) {
    switch (level) {
      case IsolationLevel::kReadUncommitted: return SQL_TXN_READ_UNCOMMITTED;
      case IsolationLevel::kReadCommitted: return SQL_TXN_READ_COMMITTED;
      case IsolationLevel::kRepeatableRead: return SQL_TXN_REPEATABLE_READ;
      case IsolationLevel::kSerializable: return SQL_TXN_SERIALIZABLE;
    }
    return SQL_TXN_READ_COMMITTED;
  }

  void RequireOpen() const {
    if (!connected_) throw DbError("The connection is not open");
  }

  void EndTransaction(SQLSMALLINT completion, const char* what) {
    RequireOpen();
    if (!inTransaction_) throw DbError(std::string(what) + " without a transaction");
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), completion);
    // Back to autocommit whatever the outcome: the transaction is over for
    // the server either way, or the connection is gone.
    inTransaction_ = false;
    if (!Succeeded(rc)) {
      const std::vector<odbc::Diagnostic> diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, dbc_.Get());
      SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      Raise(diagnostics, what);
    }
    Check(SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          dbc_);
  }

  static const Param* FindParam(const std::vector<Param>& params, StringView name) {
    for (const Param& param : params) {
      if (SameText(param.name, name)) return &param;
    }
    return nullptr;
  }

  // Currency as decimal text with four decimals ("-1234.5000").
  static std::string CurrencyText(tools::Currency value) {
    const std::int64_t count = value.Count();
    const std::uint64_t magnitude =
        count < 0 ? static_cast<std::uint64_t>(-(count + 1)) + 1 : static_cast<std::uint64_t>(count);
    std::string fraction = std::to_string(magnitude % 10'000);
    fraction.insert(0, 4 - fraction.size(), '0');
    return (count < 0 ? "-" : "") + std::to_string(magnitude / 10'000) + "." + fraction;
  }

  // Decimal text (as drivers give DECIMAL and NUMERIC) to Currency, exact
  // up to four decimals; further decimals are rounded half away from zero.
  static tools::Currency ParseCurrency(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long double whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
      for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) {
        if (fractionDigits < 4) {
          fraction = fraction * 10 + (text[i] - '0');
          ++fractionDigits;
        } else if (fractionDigits == 4) {
          roundUp = text[i] >= '5';
          ++fractionDigits;
        }
      }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (!any || i != text.size()) {
      // Exponent forms and the like: through the floating-point reading.
      char* end = nullptr;
      const long double value = std::strtold(text.c_str(), &end);
      if (end == text.c_str() || !std::isfinite(value)) throw ConversionError("'" + text + "' is not a valid decimal");
      return tools::Currency::FromExtended(value);
    }
    for (int d = std::min(fractionDigits, 4); d < 4; ++d) fraction *= 10;
    if (whole > 922'337'203'685'477.0L) throw ConversionError("'" + text + "' is out of the Currency range");
    std::int64_t count = static_cast<std::int64_t>(whole) * 10'000 + fraction + (roundUp ? 1 : 0);
    return tools::Currency::FromCount(negative ? -count : count);
  }

  template <typename T>
  static void Store(Binding& binding, const T& value) {
    binding.buffer.resize(sizeof(T));
    std::memcpy(binding.buffer.data(), &value, sizeof(T));
    binding.indicator = static_cast<SQLLEN>(sizeof(T));
  }

  static void StoreText(Binding& binding, const String& text, std::size_t capacity) {
    const std::size_t units = std::max(text.size(), capacity) + 1;
    binding.buffer.assign(units * sizeof(char16_t), 0);
    std::memcpy(binding.buffer.data(), text.data(), text.size() * sizeof(char16_t));
    binding.indicator = static_cast<SQLLEN>(text.size() * sizeof(char16_t));
    // nvarchar(4000) is the longest bounded text; longer is nvarchar(max).
    binding.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    binding.columnSize = static_cast<SQLULEN>(std::max<std::size_t>(std::max(text.size(), capacity), 1));
  }

  static Binding MakeBinding(const Param& param, ParamDirection direction) {
    Binding b;
    b.direction = direction;
    FieldType type = param.type;
    // A procedure's return value is an int.
    if (type == FieldType::kUnknown && direction == ParamDirection::kResult) type = FieldType::kInteger;
    if (type == FieldType::kUnknown) type = param.value.IsNull() ? FieldType::kText : param.value.Type();
    b.type = type;
    const bool hasValue =
        direction != ParamDirection::kOutput && direction != ParamDirection::kResult && !param.value.IsNull();
    // Output texts get room for the longest bounded text.
    const std::size_t textRoom = direction == ParamDirection::kInput ? 0 : 4000;
    try {
      switch (type) {
        case FieldType::kInteger:
          b.cType = SQL_C_SBIGINT;
          b.sqlType = direction == ParamDirection::kResult ? SQL_INTEGER : SQL_BIGINT;
          Store<std::int64_t>(b, hasValue ? param.value.AsInteger() : 0);
          break;
        case FieldType::kBoolean:
          b.cType = SQL_C_BIT;
          b.sqlType = SQL_BIT;
          Store<unsigned char>(b, hasValue && param.value.AsBoolean() ? 1 : 0);
          break;
        case FieldType::kFloat:
          b.cType = SQL_C_DOUBLE;
          b.sqlType = SQL_DOUBLE;
          b.columnSize = 15;
          Store<double>(b, hasValue ? param.value.AsFloat() : 0.0);
          break;
        case FieldType::kCurrency: {
          b.cType = SQL_C_CHAR;
          b.sqlType = SQL_DECIMAL;
          b.columnSize = 19;
          b.digits = 4;
          const std::string text = hasValue ? CurrencyText(param.value.AsCurrency()) : std::string();
          b.buffer.assign(32, 0);
          std::memcpy(b.buffer.data(), text.data(), text.size());
          b.indicator = static_cast<SQLLEN>(text.size());
          break;
        }
        case FieldType::kDateTime: {
          b.cType = SQL_C_TYPE_TIMESTAMP;
          b.sqlType = SQL_TYPE_TIMESTAMP;
          b.columnSize = 23;
          b.digits = 3;
          SQL_TIMESTAMP_STRUCT ts{};
          if (hasValue) {
            const platform::LocalTime t = tools::ToLocalTime(param.value.AsDateTime());
            ts.year = static_cast<SQLSMALLINT>(t.year);
            ts.month = static_cast<SQLUSMALLINT>(t.month);
            ts.day = static_cast<SQLUSMALLINT>(t.day);
            ts.hour = static_cast<SQLUSMALLINT>(t.hour);
            ts.minute = static_cast<SQLUSMALLINT>(t.minute);
            ts.second = static_cast<SQLUSMALLINT>(t.second);
            ts.fraction = static_cast<SQLUINTEGER>(t.millisecond) * 1'000'000u;
          }
          Store(b, ts);
          break;
        }
        case FieldType::kBlob: {
          b.cType = SQL_C_BINARY;
          const std::string bytes = hasValue ? param.value.AsBlob() : std::string();
          const std::size_t room = std::max<std::size_t>(bytes.size(), textRoom == 0 ? 1 : 8000);
          b.sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
          b.columnSize = static_cast<SQLULEN>(room);
          b.buffer.assign(room, 0);
          std::memcpy(b.buffer.data(), bytes.data(), bytes.size());
          b.indicator = static_cast<SQLLEN>(bytes.size());
          break;
        }
        case FieldType::kText:
        case FieldType::kUnknown:
          b.type = FieldType::kText;
          b.cType = SQL_C_WCHAR;
          StoreText(b, hasValue ? param.value.AsString() : String(), textRoom);
          break;
      }
    } catch (const tools::InvalidDate&) {
      throw ConversionError("Parameter '" + ToUtf8(param.name) + "' holds no valid date");
    }
    if (!hasValue) b.indicator = SQL_NULL_DATA;
    return b;
  }

  void BindAll(const Handle& stmt, std::vector<Binding>& bindings) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      Binding& b = bindings[i];
      SQLSMALLINT io = SQL_PARAM_INPUT;
      if (b.direction == ParamDirection::kOutput || b.direction == ParamDirection::kResult) io = SQL_PARAM_OUTPUT;
      if (b.direction == ParamDirection::kInputOutput) io = SQL_PARAM_INPUT_OUTPUT;
      Check(SQLBindParameter(stmt.Get(), static_cast<SQLUSMALLINT>(i + 1), io, b.cType, b.sqlType, b.columnSize,
                             b.digits, b.buffer.data(), static_cast<SQLLEN>(b.buffer.size()), &b.indicator),
            stmt);
    }
  }

  static Value ReadBinding(const Binding& b) {
    if (b.indicator == SQL_NULL_DATA) return Value();
    switch (b.type) {
      case FieldType::kInteger: {
        std::int64_t v = 0;
        std::memcpy(&v, b.buffer.data(), sizeof v);
        return Value::Integer(v);
      }
      case FieldType::kBoolean: return Value::Boolean(b.buffer[0] != 0);
      case FieldType::kFloat: {
        double v = 0;
        std::memcpy(&v, b.buffer.data(), sizeof v);
        return Value::Float(v);
      }
      case FieldType::kCurrency: {
        const auto* chars = reinterpret_cast<const char*>(b.buffer.data());
        return Value::Currency(ParseCurrency(std::string(chars, strnlen(chars, b.buffer.size()))));
      }
      case FieldType::kDateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        std::memcpy(&ts, b.buffer.data(), sizeof ts);
        return Value::DateTime(FromTimestamp(ts));
      }
      case FieldType::kBlob: {
        const std::size_t size = std::min(static_cast<std::size_t>(std::max<SQLLEN>(b.indicator, 0)), b.buffer.size());
        return Value::Blob(std::string(reinterpret_cast<const char*>(b.buffer.data()), size));
      }
      case FieldType::kText:
      case FieldType::kUnknown: {
        const std::size_t units =
            std::min(static_cast<std::size_t>(std::max<SQLLEN>(b.indicator, 0)), b.buffer.size() - sizeof(char16_t)) /
            sizeof(char16_t);
        String text(units, u'\0');
        std::memcpy(text.data(), b.buffer.data(), units * sizeof(char16_t));
        return Value::Text(std::move(text));
      }
    }
    return Value();
  }

  static TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
    platform::LocalTime t;
    t.year = ts.year;
    t.month = ts.month;
    t.day = ts.day;
    t.hour = ts.hour;
    t.minute = ts.minute;
    t.second = ts.second;
    t.millisecond = static_cast<int>((ts.fraction + 500'000u) / 1'000'000u);
    if (t.millisecond > 999) t.millisecond = 999;
    try {
      return tools::ToDateTime(t);
    } catch (const tools::InvalidDate&) {
      throw ConversionError("The driver gave an invalid date");
    }
  }

  // Runs the statement and reads its results: the rows of the first result
  // with columns, the rows affected of the last one without.
  StatementResult Run(const Handle& stmt, const String& text, bool keepRows) {
    StatementResult result;
    SQLRETURN rc = SQLExecDirectW(stmt.Get(), const_cast<SQLWCHAR*>(W(text)), static_cast<SQLINTEGER>(text.size()));
    while (true) {
      if (rc == SQL_NO_DATA) {
        // A searched UPDATE or DELETE that met no row.
        result.rowsAffected = 0;
      } else {
        Check(rc, stmt);
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(stmt.Get(), &columns), stmt);
        if (columns > 0) {
          if (keepRows && !result.hasRows) {
            result.hasRows = true;
            ReadRows(stmt, columns, result.rows);
          }
        } else {
          SQLLEN count = -1;
          if (Succeeded(SQLRowCount(stmt.Get(), &count)) && count >= 0) result.rowsAffected = count;
        }
      }
      rc = SQLMoreResults(stmt.Get());
      if (rc == SQL_NO_DATA) break;
    }
    return result;
  }

  enum class Reader { kInteger, kBoolean, kFloat, kDecimal, kText, kTimestamp, kTime, kDate, kBlob };

  struct Column {
    Reader reader;
    FieldType type;
  };

  static Column ColumnOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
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
      default: return {Reader::kText, FieldType::kText};
    }
  }

  // The SQLite ODBC driver describes DECIMAL columns as text and NUMERIC
  // ones as floating point; their declared type says Currency, as it does to
  // the embedded driver.
  bool IsSqliteDecimal(const Handle& stmt, SQLUSMALLINT column) const {
    String name(64, u'\0');
    SQLSMALLINT bytes = 0;
    if (!Succeeded(SQLColAttributeW(stmt.Get(), column, SQL_DESC_TYPE_NAME, W(name),
                                    static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes, nullptr))) {
      return false;
    }
    name.resize(
        std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(char16_t), name.size() - 1));
    const std::size_t paren = name.find(u'(');
    if (paren != String::npos) name.resize(paren);
    while (!name.empty() && name.back() == u' ') name.pop_back();
    return SameText(name, u"DECIMAL") || SameText(name, u"NUMERIC") || SameText(name, u"MONEY") ||
           SameText(name, u"SMALLMONEY");
  }

  void ReadRows(const Handle& stmt, SQLSMALLINT count, ResultSet& rows) {
    std::vector<Column> columns;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      String name(256, u'\0');
      SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeColW(stmt.Get(), static_cast<SQLUSMALLINT>(i), W(name), static_cast<SQLSMALLINT>(name.size()),
                            &nameLength, &sqlType, &size, &scale, &nullable),
            stmt);
      name.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)), name.size() - 1));
      Column column = ColumnOf(sqlType, size, scale);
      if (sqlite_ && IsSqliteDecimal(stmt, static_cast<SQLUSMALLINT>(i)))
        column = {Reader::kDecimal, FieldType::kCurrency};
      columns.push_back(column);
      rows.columns.push_back(std::move(name));
      rows.types.push_back(column.type);
    }
    while (true) {
      const SQLRETURN rc = SQLFetch(stmt.Get());
      if (rc == SQL_NO_DATA) break;
      Check(rc, stmt);
      std::vector<Value> row;
      row.reserve(columns.size());
      for (std::size_t i = 0; i < columns.size(); ++i) {
        row.push_back(ReadColumn(stmt, static_cast<SQLUSMALLINT>(i + 1), columns[i].reader));
      }
      rows.rows.push_back(std::move(row));
    }
  }

  template <typename T>
  bool GetFixed(const Handle& stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    Check(SQLGetData(stmt.Get(), column, cType, &value, static_cast<SQLLEN>(sizeof(T)), &indicator), stmt);
    return indicator != SQL_NULL_DATA;
  }

  // Reads a variable-length value in pieces; false for NULL.
  bool GetVariable(const Handle& stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& bytes) {
    const std::size_t terminator = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : cType == SQL_C_CHAR ? 1 : 0;
    std::vector<char> piece(4096);
    bytes.clear();
    while (true) {
      SQLLEN indicator = 0;
      const SQLRETURN rc =
          SQLGetData(stmt.Get(), column, cType, piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
      if (rc == SQL_NO_DATA) return true;
      Check(rc, stmt);
      if (indicator == SQL_NULL_DATA) return false;
      const std::size_t room = piece.size() - terminator;
      if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room)) {
        // Truncated: a full piece arrived (its terminator excepted).
        bytes.append(piece.data(), room - room % (terminator == 0 ? 1 : terminator));
        continue;
      }
      bytes.append(piece.data(), std::min(static_cast<std::size_t>(indicator), room));
      return true;
    }
  }

  Value ReadColumn(const Handle& stmt, SQLUSMALLINT column, Reader reader) {
    switch (reader) {
      case Reader::kInteger: {
        std::int64_t v = 0;
        return GetFixed(stmt, column, SQL_C_SBIGINT, v) ? Value::Integer(v) : Value();
      }
      case Reader::kBoolean: {
        unsigned char v = 0;
        return GetFixed(stmt, column, SQL_C_BIT, v) ? Value::Boolean(v != 0) : Value();
      }
      case Reader::kFloat: {
        double v = 0;
        return GetFixed(stmt, column, SQL_C_DOUBLE, v) ? Value::Float(v) : Value();
      }
      case Reader::kDecimal: {
        std::string text;
        if (!GetVariable(stmt, column, SQL_C_CHAR, text)) return Value();
        return Value::Currency(ParseCurrency(text));
      }
      case Reader::kTimestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        return GetFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, ts) ? Value::DateTime(FromTimestamp(ts)) : Value();
      }
      case Reader::kDate: {
        SQL_DATE_STRUCT d{};
        if (!GetFixed(stmt, column, SQL_C_TYPE_DATE, d)) return Value();
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = d.year;
        ts.month = d.month;
        ts.day = d.day;
        return Value::DateTime(FromTimestamp(ts));
      }
      case Reader::kTime: {
        SQL_TIME_STRUCT t{};
        if (!GetFixed(stmt, column, SQL_C_TYPE_TIME, t)) return Value();
        return Value::DateTime((t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86'400.0);
      }
      case Reader::kBlob: {
        std::string bytes;
        return GetVariable(stmt, column, SQL_C_BINARY, bytes) ? Value::Blob(std::move(bytes)) : Value();
      }
      case Reader::kText: {
        std::string bytes;
        if (!GetVariable(stmt, column, SQL_C_WCHAR, bytes)) return Value();
        String text(bytes.size() / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
        return Value::Text(std::move(text));
      }
    }
    return Value();
  }

  void Check(SQLRETURN rc, const Handle& handle) const {
    if (Succeeded(rc)) return;
    if (rc == SQL_INVALID_HANDLE) throw DbError("Invalid ODBC handle");
    Raise(ReadDiagnostics(handle.Type(), handle.Get()), "The ODBC call");
  }

  [[noreturn]] void Raise(const std::vector<odbc::Diagnostic>& diagnostics, const char* what) const {
    if (diagnostics.empty()) throw DbError(std::string(what) + " failed without a diagnostic");
    throw odbc::DiagnosticError(diagnostics, password_, sqlite_);
  }

  Handle env_;
  Handle dbc_;
  std::unique_ptr<dialect::Session> session_;  // for the SQLite ODBC driver only
  bool connected_ = false;
  bool inTransaction_ = false;
  bool sqlite_ = false;
  int setupLockTimeout_ = 0;  // milliseconds the set-up waits for a lock; -1: no limit
  String password_;           // kept only to mask it in messages
};

}  // namespace

std::unique_ptr<Connection> CreateOdbcConnection() { return std::make_unique<OdbcConnection>(); }

}  // namespace rt::db
