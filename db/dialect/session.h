#pragma once
// What a SQL Server session gives its client beyond plain SQL, kept for a
// connection to a SQLite database: the transaction count and savepoints, the
// process id, the identity and row count of the last statement, its error
// number, the lock time-out, and each process's last statement for
// DBCC INPUTBUFFER, and the server's catalogue views (db/dialect/catalogue.h)
// from SQLite's schema and the process's sessions and procedures. It runs
// every statement through the dialect step and
// needs of the connection below only a way to run SQLite SQL, so the embedded
// driver and an ODBC connection to a SQLite database share it.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/connection.h"
#include "db/dialect/translate.h"
#include "tools/text_hash.h"

namespace rt::db::dialect {

class SqliteRunner {
 public:
  virtual ~SqliteRunner() = default;
  // Runs SQLite text (one statement or several in a row); values[k] binds
  // the marker ?k+1. A result set is the last one the text gave; rows
  // affected are those of the statements that change rows. Throws DbError;
  // a lock that does not come free in time is kLockTimeoutMessage, code 1222.
  virtual StatementResult RunSqlite(StringView sql, const std::vector<Value>& values) = 0;
  // Whether SQLite has a transaction open, when the runner can tell. SQLite
  // ends a transaction on its own after some failures; the session then
  // forgets it too.
  virtual std::optional<bool> SqliteInTransaction() { return std::nullopt; }
  // As RunSqlite, with the rows of the result set kept compactly when the
  // runner can (ResultSet::compact).
  virtual StatementResult RunSqliteRows(StringView sql, const std::vector<Value>& values) {
    return RunSqlite(sql, values);
  }
};

// A parameter of a registered procedure, as the catalogue lists it.
struct ProcedureParameter {
  String name;  // "@Id"; an "@" is put in front when missing
  ParamDirection direction = ParamDirection::kInput;
};

class Session {
 public:
  // A procedure the connection answers itself: it runs on the calling
  // session, reads its input parameters and fills its output and result
  // parameters, and gives the return value. The rows it answers with (as a
  // SELECT in a server's procedure would) go through SendRows.
  using Procedure = std::function<std::int64_t(Session& session, std::vector<Param>& params)>;

  // Takes a new process id; the runner must outlive the session. The
  // database is named as the connection's parameters name it; the
  // catalogue lists the session's process as connected to it.
  explicit Session(SqliteRunner& runner, StringView databaseName = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The server's defaults for a new session, with the lock time-out the
  // connection was opened with (-1, the server's default: locks are waited
  // for without limit) until SET LOCK_TIMEOUT says otherwise.
  void Start(int lockTimeoutMs = -1);

  std::int64_t Spid() const { return spid_; }

  // One statement as the framework writes it, parameters bound by name
  // (without regard to case). Throws DbError; a failure that SQLite reports
  // quotes the statement.
  StatementResult Execute(StringView tsql, const std::vector<Param>& params);
  // As Execute, with the rows kept compactly when the runner can.
  StatementResult Query(StringView tsql, const std::vector<Param>& params);

  // BEGIN, COMMIT and ROLLBACK with the server's counting: a BEGIN inside a
  // transaction only counts up, a COMMIT then only counts down, a ROLLBACK
  // ends the whole transaction. Savepoints do not count.
  void BeginTransaction(IsolationLevel level);
  void Commit();
  void Rollback();
  int TranCount();
  const std::vector<String>& Savepoints() const { return savepoints_; }

  int LockTimeout() const { return lockTimeout_; }  // -1: no limit
  IsolationLevel Isolation() const { return isolation_; }

  // A registered procedure by name ("dbo." and brackets allowed); throws
  // DbError "Could not find stored procedure" for any other name.
  std::int64_t CallProcedure(StringView name, std::vector<Param>& params);
  // As CallProcedure, keeping the first result set the procedure sends
  // (hasRows false when it sends none); the return value fills a result
  // parameter when the caller gave one.
  StatementResult OpenProcedure(StringView name, std::vector<Param>& params);
  // A result set for the caller of the running procedure: OpenProcedure
  // keeps the first one, CallProcedure none.
  void SendRows(StatementResult rows);

  // Procedures are registered for the whole process, by name without regard
  // to case; registering a name again replaces the procedure. The
  // parameters are what the catalogue (syscolumns) lists for it.
  static void RegisterProcedure(StringView name, Procedure procedure);
  static void RegisterProcedure(StringView name, std::vector<ProcedureParameter> parameters, Procedure procedure);
  static void UnregisterProcedure(StringView name);

  // The last statement a live session sent, as DBCC INPUTBUFFER reports it.
  static std::optional<String> LastStatementOf(std::int64_t spid);

 private:
  StatementResult Run(StringView tsql, const std::vector<Param>& params, bool compactRows);
  const Translation& Translated(StringView tsql);
  StatementResult RunCommand(const Command& command);
  std::vector<Value> Bind(const std::vector<String>& markers, const std::vector<Param>& params);
  Value ServerValue(const String& marker);
  StatementResult RunPlain(StringView sql);
  void SyncTransaction();
  void FillCatalogue(std::uint8_t views, StringView tsql);

  Procedure FindProcedure(StringView name) const;

  SqliteRunner& runner_;
  // Where the running procedure's rows go: null while nobody keeps them.
  std::optional<StatementResult>* procedureRows_ = nullptr;
  std::int64_t spid_;
  int tranCount_ = 0;
  std::vector<String> savepoints_;
  int lockTimeout_ = -1;
  IsolationLevel isolation_ = IsolationLevel::kReadCommitted;
  Value identity_;
  std::int64_t rowCount_ = 0;
  std::int64_t error_ = 0;
  std::optional<String> version_;
  // Looked up by the statement's text without copying it.
  std::unordered_map<String, Translation, tools::TextHash, std::equal_to<>> translations_;
  // The registered functions the kept translations were made with.
  std::uint64_t functionsVersion_ = 0;
};

}  // namespace rt::db::dialect
