#pragma once
// TExtQuery, the framework's main query: a TBaseQuery with an automatic
// component name, an open that recovers from lock time-outs and broken
// connections, a blocking-process trace, and the parts a table-bound query
// builds its statements from (table definition, select text, where lines,
// select mode).

#include <exception>
#include <memory>
#include <vector>

#include "framework/data/data_classes.h"
#include "framework/queries/base_query.h"
#include "framework/queries/db_process.h"
#include "framework/queries/query_types.h"

namespace rt::framework {

class TExtQuery;

// A string list that belongs to a query: every change of its content marks
// the query's statement for rebuilding.
class TStringListFX {
 public:
  explicit TStringListFX(TExtQuery& AQuery) : query_(AQuery) {}

  String ClassName() const { return u"TStringListFX"; }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const String& Strings(int index) const;
  void SetStrings(int index, String value);
  const std::vector<String>& Lines() const { return items_; }
  // The lines joined with CR LF.
  String Text() const;

  void Add(String value);
  void Insert(int index, String value);
  void Delete(int index);
  void Clear();
  void Assign(std::vector<String> lines);

 private:
  void CheckIndex(int index, bool allowEnd) const;
  void Changed();

  TExtQuery& query_;
  std::vector<String> items_;
};

// Field names separated by ";".
class TFieldNames {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const String& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // The names joined by ";".
  String Names() const;
  // Replaces the names with those of the text: split at ";", each trimmed of
  // blanks and control characters; a ";" at the end starts no further name.
  void SetNames(StringView Value);
  // Without regard to case; -1 when absent.
  int IndexOf(StringView AName) const;
  void Add(StringView AName) { items_.emplace_back(AName); }

 private:
  std::vector<String> items_;
};

class TExtQuery : public TBaseQuery {
 public:
  explicit TExtQuery(TComponent* AOwner = nullptr, TXState* AState = nullptr);
  ~TExtQuery() override;

  String ClassName() const override { return u"TExtQuery"; }

  // --- Opening ---
  using TBaseQuery::Open;
  // Opens with AHintSet as the table hints; false when the open had to drop
  // the row lock to get through a lock time-out.
  bool Open(const TSQLTableHintSet& AHintSet);
  // Opening runs the statement set-up first and recovers from lock
  // time-outs (without the row lock) and broken connections (reconnect)
  // by trying once more.
  void SetActive(bool Value) override;
  // The client dataset when there is one and it is open, otherwise the query.
  TBaseQuery& ActiveDataset() { return *this; }
  // No query has a client dataset until the in-memory client layer exists.
  bool HasClient() const { return false; }

  // --- Execution ---
  // The rows affected. Fails before sending anything on the shared
  // read-only state. With ADoReset the query is reset afterwards, also when
  // the statement failed.
  virtual int ExecSQL(bool ExecDirect, bool ADoReset);
  // Back to the state after creation, keeping the state binding.
  void Reset();

  // --- Identity ---
  bool GetIdentity(int& IdentityValue);

  // --- Statement parts ---
  const TSQLTableHintSet& TableHintSet() const { return FTableHintSet; }
  void SetTableHintSet(const TSQLTableHintSet& Value);
  const TSelectModeSet& SelectMode() const { return FSelectMode; }
  void SetSelectMode(const TSelectModeSet& Value);
  int OptionFast() const { return FOptionFast; }
  void SetOptionFast(int Value) { FOptionFast = Value; }
  bool SqlChanged() const { return FSqlChanged; }
  TExecSQLMode ExecSQLMode() const { return FExecSQLMode; }

  // The query's own copy of a table definition, without values; none
  // removes it.
  TTableDef* TableDef() const { return FTableDef.get(); }
  void SetTableDef(const TTableDef* Value);

  // Clears the SQL text; with AClearSortOrder also every sort number.
  void ClearSQL(bool AClearSortOrder);
  void ClearSortOrder();

  // --- Options ---
  bool ReconnectEnabled() const { return FReconnectEnabled; }
  void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }
  bool TraceEnabled() const { return FTraceEnabled; }
  void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
  // The blocking-process trace query; none until CreateTrace.
  TDbProcess* Trace() const { return FDbProcess; }
  // The trace query on this query's state, owned by the query; created once.
  TDbProcess& CreateTrace();

  // --- Events ---
  // The caller's after-scroll handler; the query's own handler runs first.
  const TDataSetNotifyEvent& AfterScroll() const override { return FAfterScroll; }
  void SetAfterScroll(TDataSetNotifyEvent Value) override { FAfterScroll = std::move(Value); }
  const TDataSetNotifyEvent& OnNewRecord() const { return FOnNewRecord; }
  void SetOnNewRecord(TDataSetNotifyEvent Value) { FOnNewRecord = std::move(Value); }

  // --- Overridable steps ---
  // Builds the statement from the statement parts while they have changed.
  virtual void CreateSQL();
  // Marks the statement for rebuilding before the next open or prepare.
  virtual void SetSqlChanged() { FSqlChanged = true; }
  // The primary-key fields separated by ";"; empty: the table definition's
  // key attributes apply.
  virtual String GetPrimaryKeyNames() { return {}; }
  // The one-time field set-up before the first open.
  virtual void AddFields() { FieldsAdded = true; }
  virtual void CreateCustomFields(bool ClientOnly);

  // The recovery's error code for an open's failure message: 1222 lock
  // time-out, 1205 deadlock, 1200 broken network, 1201 login failure;
  // otherwise 0 while AState is alive and -1 when it is not (0 without a state).
  static int ErrorCodeOf(StringView message, TXState* AState);
  // The same for a failure: the driver's native error number when it is one
  // of those codes (drivers word their texts as they like), otherwise the
  // failure's message decides.
  static int ErrorCodeOf(const std::exception& error, TXState* AState);

 protected:
  // For derived queries: the class name their component names start from
  // (the constructor cannot ask the virtual ClassName yet).
  TExtQuery(TComponent* AOwner, TXState* AState, StringView AClassName);

  void PrepareStatement() override;

 private:
  void Construct(StringView className);
  void GiveName(StringView className);
  void OwnAfterScroll();
  // One more activation after a failed one; whether it stands.
  bool Recover(int code, bool Value);

  // Owned through the component model: the trace query is one of this
  // query's components and goes with them.
  TDbProcess* FDbProcess = nullptr;
  TExecSQLMode FExecSQLMode = TExecSQLMode::esqlNone;
  TDataSetNotifyEvent FAfterScroll;
  TDataSetNotifyEvent FOnNewRecord;
  std::unique_ptr<TTableDef> FTableDef;
  bool FTraceEnabled = false;
  TSQLTableHintSet FTableHintSet{TSQLTableHint::sthNoLock};
  TSelectModeSet FSelectMode{TSelectMode::smParam};
  int FOptionFast = 0;
  bool FReconnectEnabled = true;
  bool FieldsAdded = false;
  bool FSqlChanged = true;
};

// The last statement a server process sent; empty when it cannot be read.
String GetLastSQL(int SPId);

}  // namespace rt::framework
