#pragma once
// A stored-procedure call bound to a session state: its parameters, the call
// with a broken connection repaired once, every failure logged and reported
// with the procedure's class, and a trace of the process that blocks a call.

#include <vector>

#include "db/connection.h"
#include "framework/queries/base_query.h"
#include "framework/queries/db_process.h"
#include "tools/date_helpers.h"

namespace rt::framework {

class TExtStoredProc : public TComponent, public IState {
 public:
  // Binds the default state (which connects the pool on first use).
  explicit TExtStoredProc(TComponent* AOwner = nullptr);
  // Binds AState when given (the default state otherwise), names the
  // procedure and prepares it when Prepare.
  TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare);
  ~TExtStoredProc() override;

  String ClassName() const override { return u"TExtStoredProc"; }

  // --- The state binding ---
  TXState* State() const override { return FState; }
  // None forgets the state and detaches the connection.
  void SetState(TXState* Value) override;
  db::Connection* SQLConnection() const { return connection_; }
  bool GetMetadata() const { return getMetadata_; }

  // --- The procedure ---
  const String& StoredProcName() const { return procedureName_; }
  void SetStoredProcName(const String& Value);
  const String& SchemaName() const { return schemaName_; }
  void SetSchemaName(const String& Value) { schemaName_ = Value; }
  // Input parameters are passed; output ones are filled in by the call.
  std::vector<db::Param>& Params() { return params_; }
  // Throws db::DbError "Parameter '<name>' not found" when absent.
  db::Param& ParamByName(StringView name);
  void Prepare();
  void Unprepare() { prepared_ = false; }
  bool Prepared() const { return prepared_; }

  // The procedure's return value. Every failure is logged (with a logger
  // installed) and raised as EGeneralError "<class>.ExecProc Exception: ...".
  int ExecProc();

  // --- The rows a procedure answers with ---
  // Calls the procedure as ExecProc does and keeps the rows of its first
  // result set, the first row current. A call that answers with no result
  // set fails; failures are raised as "<class>.Open Exception: ...".
  void Open();
  void Close();
  bool Active() const { return active_; }
  bool Eof() const { return !active_ || row_ >= rows_.RowCount(); }
  void Next() {
    if (!Eof()) ++row_;
  }
  std::size_t RecordCount() const { return active_ ? rows_.RowCount() : 0; }
  // The current row's value of the column (NULL past the last row); throws
  // db::DbError "Field '<name>' not found" for a column the rows lack or
  // while closed.
  const db::Value& FieldByName(StringView name) const;

  // With TraceEnabled: the error status of AExtStoredProc's state (1222 with
  // LockRequestTimeOut); for a lock time-out, runs AExtStoredProc's call in
  // the background while the trace query looks for the process that blocks
  // it on the default state. The code; 0 when no trace runs.
  int TraceProcessInfo(TExtStoredProc& AExtStoredProc, bool LockRequestTimeOut);

  // --- Options and call times ---
  bool TraceEnabled() const { return FTraceEnabled; }
  void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
  bool ReconnectEnabled() const { return FReconnectEnabled; }
  void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }
  TDbProcess* Trace() const { return FDbProcess; }
  tools::TDateTime ExecuteStart() const { return FExecuteStart; }
  tools::TDateTime ExecuteEnd() const { return FExecuteEnd; }

 private:
  void Attach(TXState& state);
  std::int64_t Call(bool keepRows);
  // The call without the trace query's step, for the trace's own background
  // call; keepRows for Open.
  int Execute(bool closeTrace, bool keepRows = false);
  void LogParams(StringView text, bool output);

  tools::TDateTime FExecuteStart = 0;
  tools::TDateTime FExecuteEnd = 0;
  TDbProcess* FDbProcess = nullptr;  // owned as a component of this procedure
  bool FTraceEnabled = false;
  TXState* FState = nullptr;
  bool FReconnectEnabled = true;

  db::Connection* connection_ = nullptr;
  String procedureName_;
  String schemaName_ = u"dbo";
  std::vector<db::Param> params_;
  bool prepared_ = false;
  bool getMetadata_ = true;
  db::ResultSet rows_;  // what Open kept
  std::size_t row_ = 0;
  bool active_ = false;
};

}  // namespace rt::framework
