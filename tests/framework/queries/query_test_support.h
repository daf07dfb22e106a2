#pragma once
// A connection whose answers and failures the test scripts, and a session
// state over it whose liveness and reconnects the test controls.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "framework/sessions/db_state.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework::testing {

class ScriptedConnection : public db::Connection {
 public:
  using Answer = std::function<db::StatementResult(StringView sql, const std::vector<db::Param>& params)>;

  // The statements run, with their parameters.
  std::vector<String> executed;
  std::vector<std::vector<db::Param>> boundParams;
  std::vector<String> procedures;
  // A scripted failure: the message, and the driver's native error number.
  struct Failure {
    Failure(std::string text, int code = 0) : message(std::move(text)), nativeCode(code) {}
    Failure(const char* text, int code = 0) : message(text), nativeCode(code) {}
    std::string message;
    int nativeCode;
  };
  // The next statements (or procedure calls) fail with these, in turn.
  std::deque<Failure> failures;
  // Answers a statement; by default one row with the integer 0.
  Answer answer;
  std::function<std::int64_t(std::vector<db::Param>&)> procedure;
  // Answers an opened procedure; by default with no result set.
  std::function<db::StatementResult(std::vector<db::Param>&)> procedureRows;
  bool connected = true;

  static db::StatementResult Rows(std::vector<String> columns, std::vector<std::vector<db::Value>> rows) {
    db::StatementResult result;
    result.hasRows = true;
    result.rows.columns = std::move(columns);
    result.rows.types.assign(result.rows.columns.size(), db::FieldType::kUnknown);
    result.rows.rows = std::move(rows);
    return result;
  }
  static db::StatementResult Affected(std::int64_t rows) {
    db::StatementResult result;
    result.rowsAffected = rows;
    return result;
  }

  String DriverName() const override { return u"scripted"; }
  void Open(const db::ConnectionParams&) override { connected = true; }
  void Close() noexcept override { connected = false; }
  bool Connected() const override { return connected; }
  void BeginTransaction(db::IsolationLevel) override { inTransaction_ = true; }
  void Commit() override { inTransaction_ = false; }
  void Rollback() override { inTransaction_ = false; }
  bool InTransaction() override { return inTransaction_; }

  db::StatementResult Execute(StringView sql, const std::vector<db::Param>& params) override {
    executed.emplace_back(sql);
    boundParams.push_back(params);
    FailWhenScripted();
    if (answer) return answer(sql, params);
    return Rows({u"Value"}, {{db::Value::Integer(0)}});
  }
  std::int64_t CallProcedure(StringView name, std::vector<db::Param>& params) override {
    procedures.emplace_back(name);
    FailWhenScripted();
    return procedure ? procedure(params) : 0;
  }
  db::StatementResult OpenProcedure(StringView name, std::vector<db::Param>& params) override {
    procedures.emplace_back(name);
    FailWhenScripted();
    return procedureRows ? procedureRows(params) : db::StatementResult{};
  }

 private:
  void FailWhenScripted() {
    if (failures.empty()) return;
    const Failure failure = failures.front();
    failures.pop_front();
    throw db::DbError(failure.message, failure.nativeCode);
  }
  bool inTransaction_ = false;
};

// A state over a scripted connection. It is alive until the test says
// otherwise; a reconnect revives it unless the test makes it fail.
class ScriptedState : public TXState {
 public:
  String ClassName() const override { return u"TScriptedState"; }

  ScriptedConnection connection;
  bool alive = true;
  bool inTransaction = false;
  bool attachFails = false;  // handing out the connection fails until a reconnect
  bool reconnectFails = false;
  int reconnects = 0;
  TNameValueList params;

  bool Connected() override { return connection.connected; }
  void SetConnected(bool value) override { connection.connected = value; }
  String ConnectString() override { return {}; }
  void SetConnectString(const String&) override {}
  TNameValueList Params() override { return params; }
  void SetParams(const TNameValueList& value) override { params = value; }
  int SPID() override { return 51; }
  db::Connection& SQLConnection() override {
    if (attachFails) throw db::DbError("Connection is not available");
    return connection;
  }
  TNestedTransaction& NestedTran() override {
    throw EMorvaneException(ClassName(), u"NestedTran", u"no savepoints in a scripted state");
  }
  void BeginTrans() override { inTransaction = true; }
  void Cancel() override {}
  void Commit() override { inTransaction = false; }
  void Reconnect() override {
    ++reconnects;
    if (reconnectFails) throw EBrokenConnectionException(ClassName(), u"Reconnect", u"Reconnect refused");
    alive = true;
    attachFails = false;
    inTransaction = false;
  }
  void RollBack() override { inTransaction = false; }
  void SetupConnection(const String&, const TNameValueList&, bool ReadOnly, int) override { SetWriteable(!ReadOnly); }
  int Execute(const String& SQL) override { return static_cast<int>(connection.Execute(SQL, {}).rowsAffected); }
  tools::TDateTime GetServerDateTime() override { return 0; }
  bool InTransaction() override { return inTransaction; }
  int TransactionCount() override {
    if (!alive) return -1;
    return inTransaction ? 1 : 0;
  }
};

// A scripted state that the pool knows as the shared read-only default state.
class ReadOnlyScriptedState : public ScriptedState {
 public:
  ReadOnlyScriptedState() {
    TPoolableItem& item = pool_.CreateItem<TPoolableItem>(TPoolMetaFactory::Singleton(u"ReadOnlyState", true));
    SetPoolStateItem(&item);
  }

 private:
  TPoolableCollection pool_;
};

}  // namespace rt::framework::testing
