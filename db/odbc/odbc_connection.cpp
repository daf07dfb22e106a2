// The ODBC connection. Every call is the wide-character one: Wine's bridge
// to the host's driver manager has no working narrow SQLDriverConnect, and
// the narrow calls deliver some drivers' UTF-8 instead of the code page.
// The one exception is a SQLite database whose statement texts arrive
// whole only as UTF-8 through the narrow call (see ChooseTextPath).
//
// To SQL Server every statement goes as the framework wrote it, with its
// ":name" parameters as "?" markers. To the SQLite ODBC driver statements go
// through the dialect step and its session, as in the embedded driver; the
// connection then only runs the SQLite text it is handed.
//
// The parts it is made of: the driver manager's entry points (odbc_api.h,
// loaded at the first connect on Linux), the handles (odbc_handle.h), the
// diagnostics and the errors they make (odbc_diagnostics.h), parameter
// binding (odbc_binding.h), column reading (odbc_columns.h), and for the
// SQLite ODBC driver the statements of a SQLite text (odbc_sqlite_statements.h).

#include "db/odbc/odbc_connection.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "db/dialect/session.h"
#include "db/dialect/translate.h"
#include "db/error.h"
#include "db/odbc/odbc_binding.h"
#include "db/odbc/odbc_columns.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_handle.h"
#include "db/odbc/odbc_sqlite_statements.h"
#include "platform/secrets.h"
#include "tools/ascii_case.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

using odbc::Binding;
using odbc::Handle;
using odbc::Odbc;
using odbc::SqliteStatement;
using odbc::W;

// SQL Server's number for its lock time-out, which the SQLite ODBC driver's
// busy database is made too.
constexpr int kLockTimeoutNumber = 1222;

class OdbcConnection final : public Connection, private dialect::SqliteRunner {
 public:
  ~OdbcConnection() override { Close(); }

  String DriverName() const override { return u"odbc"; }

  void Open(const ConnectionParams& params) override { Connect(params, false); }
  void CreateOrOpen(const ConnectionParams& params) override { Connect(params, true); }

  void Connect(const ConnectionParams& params, bool create) {
    if (connected_) return;
    checker_ = odbc::CallChecker(params.Get(u"Password").value_or(String()), odbc::UsesSqliteDialect(params));
    // Known before the driver sees it, so that whatever echoes it is masked.
    platform::RememberSecret(checker_.Password());
    const bool sqlite = Sqlite();
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE, "environment");
    Check(Odbc().SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), env);
    Handle dbc(SQL_HANDLE_DBC, env.Get(), "connection");
    // Without a lock time-out a busy set-up fails at once, and the session
    // then waits without limit.
    const std::optional<int> lockTimeout = sqlite ? LockTimeoutOf(params) : std::nullopt;
    setupLockTimeout_ = lockTimeout.value_or(0);
    const int sessionLockTimeout = lockTimeout.value_or(-1);
    String text = odbc::BuildConnectionString(params, odbc::DefaultSqlServerDriver(platform::CurrentEnv()));
    // The SQLite ODBC driver creates a missing file unless told not to; a
    // session must never create the hotel's database.
    if (sqlite && !create) text += u";NoCreat=1";
    SQLWCHAR out[1024];
    const auto connect = [&] {
      SQLSMALLINT outLength = 0;
      const SQLRETURN rc = Odbc().SQLDriverConnectW(dbc.Get(), nullptr, W(text), static_cast<SQLSMALLINT>(text.size()),
                                                    out, static_cast<SQLSMALLINT>(sizeof out / sizeof out[0]),
                                                    &outLength, SQL_DRIVER_NOPROMPT);
      std::fill(std::begin(out), std::end(out), SQLWCHAR{0});
      Check(rc, dbc);
    };
    try {
      // The SQLite ODBC driver reads the database while it connects: a
      // database locked by another connection is waited for as for a statement.
      if (sqlite) {
        WaitingForLocks(setupLockTimeout_, connect);
      } else {
        connect();
      }
    } catch (const DbError& e) {
      // The text held the password: gone before anything else can fail.
      std::fill(text.begin(), text.end(), u'\0');
      // The driver says no more than "connect failed".
      if (sqlite && !create && e.NativeCode() != kLockTimeoutNumber)
        ThrowIfMissing(params.Get(u"Database").value_or(String()));
      throw;
    }
    std::fill(text.begin(), text.end(), u'\0');
    env_ = std::move(env);
    dbc_ = std::move(dbc);
    connected_ = true;
    inTransaction_ = false;
    ChooseTextPath();
    if (sqlite) {
      try {
        // As the embedded driver keeps its files: readers never block writers.
        RunSqlite(u"PRAGMA journal_mode = WAL", {});
        session_ = std::make_unique<dialect::Session>(static_cast<dialect::SqliteRunner&>(*this),
                                                      params.Get(u"Database").value_or(String()));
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
        Odbc().SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), SQL_ROLLBACK);
        Odbc().SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      }
      Odbc().SQLDisconnect(dbc_.Get());
    }
    dbc_.Reset();
    env_.Reset();
    connected_ = false;
    inTransaction_ = false;
    utf8Text_ = false;
  }

  bool Connected() const override { return connected_; }

  void BeginTransaction(IsolationLevel level) override {
    RequireOpen();
    if (session_) return Masked([&] { session_->BeginTransaction(level); });
    if (inTransaction_) return;
    Check(Odbc().SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_TXN_ISOLATION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(IsolationValue(level))), 0),
          dbc_);
    Check(
        Odbc().SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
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
      bindings.push_back(odbc::MakeBinding(*param, ParamDirection::kInput));
    }
    odbc::BindAll(stmt, bindings, checker_);
    return Run(stmt, marked.sql, true);
  }

  std::int64_t CallProcedure(StringView name, std::vector<Param>& params) override {
    RequireOpen();
    if (session_) return Masked([&] { return session_->CallProcedure(name, params); });
    std::int64_t returned = 0;
    Call(name, params, false, returned);
    return returned;
  }

  StatementResult OpenProcedure(StringView name, std::vector<Param>& params) override {
    RequireOpen();
    if (session_) return Masked([&] { return session_->OpenProcedure(name, params); });
    std::int64_t returned = 0;
    return Call(name, params, true, returned);
  }

 private:
  // The call escape with the return value and every parameter bound, the
  // rows of its first result kept when keepRows.
  StatementResult Call(StringView name, std::vector<Param>& params, bool keepRows, std::int64_t& returned) {
    Handle stmt(SQL_HANDLE_STMT, dbc_.Get(), "statement");
    std::vector<Binding> bindings;
    std::vector<Param*> targets;  // the parameter behind each binding
    Param* result = nullptr;
    for (Param& param : params) {
      if (param.direction == ParamDirection::kResult) result = &param;
    }
    Param returnValue{u"Result", FieldType::kInteger, ParamDirection::kResult, Value()};
    Param& resultParam = result ? *result : returnValue;
    bindings.push_back(odbc::MakeBinding(resultParam, ParamDirection::kResult));
    targets.push_back(&resultParam);
    for (Param& param : params) {
      if (param.direction == ParamDirection::kResult) continue;
      bindings.push_back(odbc::MakeBinding(param, param.direction));
      targets.push_back(&param);
    }
    odbc::BindAll(stmt, bindings, checker_);
    StatementResult rows = Run(stmt, odbc::ProcedureCallText(name, bindings.size() - 1), keepRows);
    // Output values arrive once every result of the call has been read.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      if (bindings[i].direction != ParamDirection::kInput) targets[i]->value = odbc::ReadBinding(bindings[i]);
    }
    returned = resultParam.value.IsNull() ? 0 : resultParam.value.AsInteger();
    return rows;
  }

  bool Sqlite() const { return checker_.SqliteDialect(); }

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
      throw ConversionError(ToUtf8(odbc::MaskSecrets(FromUtf8(e.what()), checker_.Password())), e.NativeCode());
    } catch (const DbError& e) {
      throw DbError(ToUtf8(odbc::MaskSecrets(FromUtf8(e.what()), checker_.Password())), e.NativeCode());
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
      bindings.push_back(odbc::MakeBinding(param, ParamDirection::kInput));
    }
    odbc::BindAll(stmt, bindings, checker_);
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
        if (e.NativeCode() != kLockTimeoutNumber) throw;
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
    for (const SqliteStatement& statement : odbc::SplitSqlite(sql)) {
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

  // The SQLite ODBC driver reads a statement's text as UTF-8. A build of it
  // without wide entry points (Debian's, which Wine's odbc32 reaches too)
  // gets a wide text narrowed by the driver manager to the character set of
  // the process's locale; in the C locale every character is cut to its low
  // byte, so a literal 'Hems\u00f6 AB' was stored as Latin-1 bytes, which
  // the driver then skips when it reads the text back ("Hems AB"). Bound
  // values were never affected: the driver converts those itself. A text
  // beyond ASCII is sent once each way, and the first to arrive whole
  // decides; on a driver that takes wide texts whole nothing changes. The
  // probe holds a character beyond the BMP as well: in a UTF-8 locale (a
  // Wine process is one) the driver manager narrows through UCS-2, which
  // carries the BMP whole and breaks a surrogate pair, so a statement with
  // such a literal arrived cut short.
  void ChooseTextPath() {
    utf8Text_ = false;
    if (!Sqlite() && !DbmsIsSqlite()) return;
    static constexpr char16_t kProbe[] = u"SELECT hex('\u00f6\u20ac\U0001F600')";
    if (ProbeArrivesWhole(kProbe)) return;
    utf8Text_ = true;
    if (!ProbeArrivesWhole(kProbe)) utf8Text_ = false;
  }

  bool DbmsIsSqlite() const {
    String name(64, u'\0');
    SQLSMALLINT bytes = 0;
    if (!odbc::Succeeded(Odbc().SQLGetInfoW(dbc_.Get(), SQL_DBMS_NAME, W(name),
                                            static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes))) {
      return false;
    }
    name.resize(
        std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(char16_t), name.size() - 1));
    return tools::SameText(name, u"SQLite");
  }

  // Whether the probe's text reached SQLite as the UTF-8 of
  // "\u00f6\u20ac\U0001F600".
  // A probe that fails says only that this way does not work.
  bool ProbeArrivesWhole(const String& probe) {
    try {
      Handle stmt(SQL_HANDLE_STMT, dbc_.Get(), "statement");
      const StatementResult r = Run(stmt, probe, true);
      return r.rows.rows.size() == 1 && r.rows.rows[0].size() == 1 &&
             r.rows.rows[0][0] == Value::Text(u"C3B6E282ACF09F9880");
    } catch (const DbError&) {
      return false;
    }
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
    const SQLRETURN rc = Odbc().SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), completion);
    // Back to autocommit whatever the outcome: the transaction is over for
    // the server either way, or the connection is gone.
    inTransaction_ = false;
    if (!odbc::Succeeded(rc)) {
      const std::vector<odbc::Diagnostic> diagnostics = odbc::ReadDiagnostics(SQL_HANDLE_DBC, dbc_.Get());
      Odbc().SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      checker_.Raise(diagnostics, what);
    }
    Check(
        Odbc().SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
        dbc_);
  }

  static const Param* FindParam(const std::vector<Param>& params, StringView name) {
    for (const Param& param : params) {
      if (tools::SameText(param.name, name)) return &param;
    }
    return nullptr;
  }

  // Runs the statement and reads its results: the rows of the first result
  // with columns, the rows affected of the last one without.
  StatementResult Run(const Handle& stmt, const String& text, bool keepRows) {
    StatementResult result;
    SQLRETURN rc = SQL_ERROR;
    if (utf8Text_) {
      std::string utf8 = ToUtf8(text);
      rc = Odbc().SQLExecDirect(stmt.Get(), reinterpret_cast<SQLCHAR*>(utf8.data()),
                                static_cast<SQLINTEGER>(utf8.size()));
    } else {
      rc = Odbc().SQLExecDirectW(stmt.Get(), const_cast<SQLWCHAR*>(W(text)), static_cast<SQLINTEGER>(text.size()));
    }
    while (true) {
      if (rc == SQL_NO_DATA) {
        // A searched UPDATE or DELETE that met no row.
        result.rowsAffected = 0;
      } else {
        Check(rc, stmt);
        SQLSMALLINT columns = 0;
        Check(Odbc().SQLNumResultCols(stmt.Get(), &columns), stmt);
        if (columns > 0) {
          if (keepRows && !result.hasRows) {
            result.hasRows = true;
            odbc::ReadRows(stmt, columns, Sqlite(), utf8Text_, checker_, result.rows);
          }
        } else {
          SQLLEN count = -1;
          if (odbc::Succeeded(Odbc().SQLRowCount(stmt.Get(), &count)) && count >= 0) result.rowsAffected = count;
        }
      }
      rc = Odbc().SQLMoreResults(stmt.Get());
      if (rc == SQL_NO_DATA) break;
    }
    return result;
  }

  void Check(SQLRETURN rc, const Handle& handle) const { checker_.Check(rc, handle); }

  Handle env_;
  Handle dbc_;
  std::unique_ptr<dialect::Session> session_;  // for the SQLite ODBC driver only
  bool connected_ = false;
  bool inTransaction_ = false;
  bool utf8Text_ = false;      // statement texts go as UTF-8 through the narrow call (ChooseTextPath)
  int setupLockTimeout_ = 0;   // milliseconds the set-up waits for a lock; -1: no limit
  odbc::CallChecker checker_;  // the password (to mask it) and the dialect its errors need
};

}  // namespace

std::unique_ptr<Connection> CreateOdbcConnection() { return std::make_unique<OdbcConnection>(); }

}  // namespace rt::db
