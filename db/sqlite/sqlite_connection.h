#pragma once
// The embedded driver: a hotel database in one SQLite file, reached through
// libsqlite3. Statements run through the dialect step and the session
// emulation (db/dialect), so the framework's T-SQL works unchanged.
//
// Parameters: "Database" names the database file, which Open never creates
// (CreateOrOpen does); kLockTimeoutParam ("LockTimeout") is the lock
// time-out from the first statement on; the others are accepted and
// ignored. The file runs in WAL mode, so readers never wait for a writer; a
// writer waits for another writer as long as the lock time-out (then
// SET LOCK_TIMEOUT) allows and then fails with kLockTimeoutMessage (1222).
//
// Column types follow the declared type: INTEGER, INT, SMALLINT, TINYINT and
// BIGINT read as integers, BIT as Boolean, DECIMAL, NUMERIC and MONEY as
// Currency, DATETIME and DATE as date-times (stored as the text
// "yyyy-mm-dd hh:nn:ss.zzz"), CHAR, VARCHAR, NCHAR, NVARCHAR and TEXT as
// text, FLOAT and REAL as floating point; an expression column takes the
// type of its values.

#include <memory>

#include "db/connection.h"
#include "db/dialect/session.h"

struct sqlite3;

namespace rt::db {

namespace sqlite {
class StatementCache;
}

std::unique_ptr<Connection> CreateSqliteConnection();

class SqliteConnection : public Connection, private dialect::SqliteRunner {
 public:
  SqliteConnection();
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  String DriverName() const override { return u"sqlite"; }
  void Open(const ConnectionParams& params) override;
  void CreateOrOpen(const ConnectionParams& params) override;
  void Close() noexcept override;
  bool Connected() const override { return db_ != nullptr; }

  void BeginTransaction(IsolationLevel level) override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() override;

  using Connection::Execute;
  StatementResult Execute(StringView sql, const std::vector<Param>& params) override;
  StatementResult Query(StringView sql, const std::vector<Param>& params) override;
  std::int64_t CallProcedure(StringView name, std::vector<Param>& params) override;
  StatementResult OpenProcedure(StringView name, std::vector<Param>& params) override;

  // SQLite SQL run as it is, without the dialect step: the schema's own
  // statements (CREATE TABLE with SQLite's types and keys) and test set-up.
  StatementResult ExecuteNative(StringView sql, const std::vector<Value>& values = {});

  // The session of the open connection; throws DbError when closed.
  dialect::Session& Session();

 private:
  StatementResult RunSqlite(StringView sql, const std::vector<Value>& values) override;
  StatementResult RunSqliteRows(StringView sql, const std::vector<Value>& values) override;
  StatementResult RunStatements(StringView sql, const std::vector<Value>& values, bool compactRows);
  std::optional<bool> SqliteInTransaction() override;
  void OpenFile(const ConnectionParams& params, bool create);
  void RequireOpen() const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<dialect::Session> session_;
  std::unique_ptr<sqlite::StatementCache> statements_;
};

}  // namespace rt::db
