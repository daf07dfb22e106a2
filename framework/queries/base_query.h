#pragma once
// Query objects bound to a session state instead of a connection: a SQL
// query dataset (text lines, named parameters, open, rows, fields by name,
// direct execution) that runs on the connection of the state it is bound to.
// TBaseQuery is the plain one; TExtSQLQuery reconnects its state after a
// failed open.

#include <exception>
#include <functional>
#include <vector>

#include "db/sql_query.h"
#include "framework/queries/component.h"
#include "framework/queries/data_set.h"
#include "platform/text.h"

namespace rt::framework {

class TXState;
class TBaseQuery;

// Reading and writing the state an object runs on.
class IState {
 public:
  virtual TXState* State() const = 0;
  virtual void SetState(TXState* Value) = 0;

 protected:
  ~IState() = default;
};

// A dataset notification ("after scroll", "new record").
using TDataSetNotifyEvent = std::function<void(TBaseQuery& DataSet)>;

// The statement lines of a query, as callers edit them: every change closes
// the query and takes the parameters from the new text.
class TQuerySQL {
 public:
  explicit TQuerySQL(db::SqlQuery& query) : query_(query) {}
  void Clear() { query_.ClearSql(); }
  void Add(StringView line) { query_.AddSql(line); }
  void SetLines(std::vector<String> lines) { query_.SetSql(std::move(lines)); }
  const std::vector<String>& Lines() const { return query_.Sql(); }
  int Count() const { return static_cast<int>(query_.Sql().size()); }
  // The lines joined with CR LF.
  String Text() const { return query_.Text(); }

 private:
  db::SqlQuery& query_;
};

class TBaseQuery : public TComponent, public IState, public TDataSet {
 public:
  // Binds AState when given, otherwise the shared default state (which
  // connects the pool on first use). Without an owner the caller frees the
  // query.
  explicit TBaseQuery(TComponent* AOwner = nullptr, TXState* AState = nullptr);
  ~TBaseQuery() override;

  String ClassName() const override { return u"TBaseQuery"; }

  // --- The state binding ---
  TXState* State() const override { return state_; }
  // Attaches the state's connection (reconnecting a dead state once when
  // that fails), keeps a prepared statement prepared and sets the write
  // mode from the state's Writeable. None forgets the state only.
  void SetState(TXState* Value) override;
  // The connection the query runs on.
  db::Connection* SQLConnection() const { return query_.GetConnection(); }
  // Attaches a connection directly; the state binding is not changed.
  void SetSQLConnection(db::Connection* Value);
  // Whether the query fetches the key information needed to write rows back.
  bool GetMetadata() const { return getMetadata_; }
  // Off for a statement that only runs (a procedure call) and writes no rows
  // back; a later state or connection sets it again from its write mode.
  void SetGetMetadata(bool Value) {
    getMetadata_ = Value;
    WriteModeChanged();
  }

  // The last requested active flag.
  bool ActiveExt() const { return activeExt_; }
  void SetActiveExt(bool Value) { activeExt_ = Value; }

  // --- The dataset ---
  TQuerySQL SQL() { return TQuerySQL(query_); }
  const std::vector<String>& SQLLines() const { return query_.Sql(); }
  String SQLText() const { return query_.Text(); }
  std::vector<db::Param>& Params() { return query_.Params(); }
  // Throws db::DbError when the text has no such parameter.
  db::Param& ParamByName(StringView name) { return query_.ParamByName(name); }

  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const override { return query_.Active(); }
  TDataSetState DataSetState() const override {
    return query_.Active() ? TDataSetState::dsBrowse : TDataSetState::dsInactive;
  }
  // The activation; derived queries add their error handling around it.
  virtual void SetActive(bool Value);

  void Prepare() { PrepareStatement(); }
  void Unprepare() { query_.Unprepare(); }
  bool Prepared() const { return query_.Prepared(); }

  void First() override;
  void Next() override;
  bool Eof() const override { return query_.Eof(); }
  bool IsEmpty() const override { return query_.IsEmpty(); }
  int RecordCount() const override { return static_cast<int>(query_.RecordCount()); }
  int RecNo() const override;
  void SetRecNo(int ARecNo) override;
  bool Locate(StringView AKeyFields, const std::vector<db::Value>& AValues) override;
  int FieldCount() const { return query_.FieldCount(); }
  db::Field Fields(int index) const { return query_.Fields(index); }
  // Throws db::DbError when the query has no such field.
  db::Field FieldByName(StringView name) const { return query_.FieldByName(name); }
  bool FieldExists(StringView name) const { return query_.Active() && query_.HasField(name); }
  // The rows of the open query, for copying them whole.
  const db::ResultSet& Rows() const { return query_.Rows(); }
  // For a reader that takes every row: the next opens read them whole, and
  // TakeRows hands them over (the query stays open with none).
  void SetFetchWhole(bool Value) { query_.SetFetchWhole(Value); }
  db::ResultSet TakeRows() { return query_.TakeRows(); }
  bool HasField(StringView AName) const override { return FieldExists(AName); }
  std::vector<String> FieldNames() const override;
  db::Value FieldValue(StringView AName) const override;
  // A query's rows are read-only: these fail with EGeneralError
  // "Cannot modify a read-only dataset".
  void SetFieldValue(StringView AName, db::Value AValue) override;
  void Insert() override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  void Post() override;
  void Cancel() override;

  // Runs the text as a statement; the rows affected.
  int ExecSQL(bool ExecDirect = false);

  // The scroll notification: after an open, First and Next.
  virtual const TDataSetNotifyEvent& AfterScroll() const { return afterScroll_; }
  virtual void SetAfterScroll(TDataSetNotifyEvent Value) { afterScroll_ = std::move(Value); }

  // The identity the connection's last insert gave; false unless positive.
  bool GetIdentity(int& IdentityValue);
  // The rows the connection's last statement touched; always true.
  bool GetRowCount(int& RowCount);

 protected:
  virtual void PrepareStatement() { query_.Prepare(); }
  // After the write mode (GetMetadata) was set from a state or connection.
  virtual void WriteModeChanged() {}
  // Runs the dataset's own activation, with the scroll notification after an open.
  void ActivateDataset(bool Value);
  void DoAfterScroll();
  db::SqlQuery& Dataset() { return query_; }
  const db::SqlQuery& Dataset() const { return query_; }

 private:
  // One statement on a second query over the same state; its first field.
  int AskState(StringView operation, StringView select);

  db::SqlQuery query_;
  TXState* state_ = nullptr;
  bool activeExt_ = false;
  bool getMetadata_ = true;
  TDataSetNotifyEvent afterScroll_;
};

// A query that reconnects its state after a failed open, unless the failure
// was a lock time-out or the state is the shared read-only one; the error is
// raised again in every case.
class TExtSQLQuery : public TBaseQuery {
 public:
  using TBaseQuery::TBaseQuery;
  String ClassName() const override { return u"TExtSQLQuery"; }
  void SetActive(bool Value) override;
};

// Whether the state is the shared read-only default state.
bool IsReadOnlyState(const TXState* AState);

// The message of an exception as library text.
String ExceptionText(const std::exception& e);

}  // namespace rt::framework
