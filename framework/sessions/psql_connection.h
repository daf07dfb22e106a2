#pragma once
// The access adapter: a session state over a connection of the
// database-access layer (db/connection.h). The connection's driver comes
// from the state's "Driver" parameter: "sqlite" for the embedded database,
// "odbc" (the default) for SQL Server.
//
// Every connection gets the same session defaults after its first connect:
// uncommitted reads and a 2000 ms lock time-out. The lock time-out also goes
// with the connection's parameters (db::kLockTimeoutParam): the drivers of a
// SQLite database hold it from the first statement of every connect,
// reconnects included. Transactions are begun at dirty-read isolation. A
// failed commit, roll-back or reconnect is reported as a broken connection
// only when the connection is found dead; on a live connection the driver's
// own error goes to the caller.

#include <memory>

#include "db/connection.h"
#include "framework/sessions/db_state.h"
#include "framework/sessions/tx_state.h"

namespace rt::framework {

// Savepoints of a state: "Level0", "Level1", ... innermost last.
class TPDbxNestedTransaction : public TNestedTransaction {
 public:
  explicit TPDbxNestedTransaction(TDbState& AState) : state_(&AState) {}

  String ClassName() const override { return u"TPDbxNestedTransaction"; }
  TDbState& State() const { return *state_; }

  // Sets a savepoint; the state must be inside a transaction.
  void BeginTran() override;
  // Forgets the innermost savepoint; nothing is sent.
  void Commit() override;
  // Rolls back to the innermost savepoint and forgets it, also when the
  // statement fails.
  void Rollback() override;

 private:
  TDbState* state_;
};

class TPSQLConnection : public TXState {
 public:
  // The connection is made when the parameters are known, for the driver
  // they name.
  TPSQLConnection();
  // Over a given connection, whatever "Driver" says (tests put a recording
  // or failing connection here).
  explicit TPSQLConnection(std::unique_ptr<db::Connection> AConnection);
  // Closes the connection; an open transaction is rolled back, never committed.
  ~TPSQLConnection() override;

  String ClassName() const override { return u"TPSQLConnection"; }

  bool Connected() override;
  // False also forgets the cached SPID.
  void SetConnected(bool value) override;
  // The parameters as one text separated by ";"; a line holding ";", a
  // double quote or a blank is quoted in double quotes, inner ones doubled.
  String ConnectString() override;
  void SetConnectString(const String& value) override;
  TNameValueList Params() override;
  void SetParams(const TNameValueList& value) override;
  // Read once per connection and cached.
  int SPID() override;
  db::Connection& SQLConnection() override;
  void SetWriteable(bool value) override;
  TNestedTransaction& NestedTran() override;
  // Begins at dirty-read isolation, unless a transaction is open already.
  // When that fails on a dead connection, reconnects and begins again; on a
  // live one the failure is not reported.
  void BeginTrans() override;
  // Always fails: the driver does not run statements asynchronously.
  void Cancel() override;
  // A read-only state commits nothing (under a debugger it fails instead).
  void Commit() override;
  // Closes, reopens, announces; refused unless the announcement allowed it.
  void Reconnect() override;
  void RollBack() override;
  void SetupConnection(const String& AConnectionName, const TNameValueList& AParams, bool ReadOnly,
                       int ALockTimeOut) override;
  // Uncommitted reads and a 2000 ms lock time-out, when connected.
  void SetExplicitDefaults() override;
  int Execute(const String& SQL) override;
  tools::TDateTime GetServerDateTime() override;
  bool InTransaction() override;
  // -1 when not connected (no round trip) or when the count cannot be read.
  int TransactionCount() override;

  // The name given at setup (the pool item's number).
  const String& ConnectionName() const { return connectionName_; }

 private:
  // The connection, made for the driver the parameters name when there is
  // none yet (or when the driver changed while closed).
  db::Connection& EnsureConnection();
  void Open();
  // One statement through a query; the first field of the first row.
  db::Value QueryFirstField(StringView sql);

  int spid_ = 0;
  TNameValueList params_;
  String connectionName_;
  std::unique_ptr<db::Connection> connection_;
  bool injected_ = false;
  bool transaction_ = false;
  std::unique_ptr<TPDbxNestedTransaction> nestedTransaction_;
};

// The class name the query dataset goes by in the comments of the
// statements the adapter sends through it.
inline constexpr char16_t kPlatformQueryClassName[] = u"TSQLQuery";

}  // namespace rt::framework
