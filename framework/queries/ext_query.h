#pragma once
// TExtQuery, the framework's main query: a TBaseQuery with an automatic
// component name, an open that recovers from lock time-outs and broken
// connections, a blocking-process trace, and the parts a table-bound query
// builds its statements from (table definition, select text, where lines,
// select mode).

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/data_classes.h"
#include "framework/queries/base_query.h"
#include "framework/queries/db_process.h"
#include "framework/queries/query_types.h"
#include "framework/util/observer.h"

namespace rt::framework {

class TExtQuery;
class TBasicClient;
class TClientDataSet;
class TDataSetProvider;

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

class TExtQuery : public TBaseQuery, public TLookupDataSet {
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
  TDataSet& ActiveDataset();
  const TDataSet& ActiveDataset() const;
  // Whether the client dataset exists.
  bool HasClient() const { return FClient != nullptr; }

  // --- Execution ---
  // The rows affected. Fails before sending anything on the shared
  // read-only state. With ADoReset the query is reset afterwards, also when
  // the statement failed.
  virtual int ExecSQL(bool ExecDirect, bool ADoReset);
  // Back to the state after creation, keeping the state binding: closed,
  // the definition's values cleared, the generated statement cleared (the
  // sort order stays).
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

  // Clears the SQL text, the select text, the where lines and the custom
  // ORDER BY and HAVING texts; with AClearSortOrder also every sort number.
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

  // ======================== Table-bound query ========================
  // Query-by-example values go into the table definition's attributes by
  // column name and the statement is generated from them; on an open active
  // dataset the same accessors read and write its current row. A closed
  // read of a NULL value gives the empty text, 0 or false; without a table
  // definition reads give those defaults and writes do nothing.

  // --- Typed access by column name ---
  String GetAsString(StringView AFieldName) const;
  // On a closed query the column's operator becomes equality first.
  void SetAsString(StringView AFieldName, StringView Value);
  int GetAsInteger(StringView AFieldName) const;
  void SetAsInteger(StringView AFieldName, int Value);
  bool GetAsBoolean(StringView AFieldName) const;
  void SetAsBoolean(StringView AFieldName, bool Value);
  tools::Currency GetAsCurrency(StringView AFieldName) const;
  void SetAsCurrency(StringView AFieldName, tools::Currency Value);
  double GetAsFloat(StringView AFieldName) const;
  void SetAsFloat(StringView AFieldName, double Value);
  // A closed NULL value fails with EVariantTypeCastError.
  db::TDateTime GetAsDateTime(StringView AFieldName) const;
  void SetAsDateTime(StringView AFieldName, db::TDateTime Value);
  TSQLTimeStamp GetAsSQLTimeStamp(StringView AFieldName) const;
  void SetAsSQLTimeStamp(StringView AFieldName, const TSQLTimeStamp& Value);
  // A comma-separated value list; on a closed query the column's operator
  // becomes IN first.
  String GetAsCSV(StringView AFieldName) const;
  void SetAsCSV(StringView AFieldName, StringView Value);
  // The bytes; none for NULL, and always none on a closed query.
  std::optional<std::string> GetAsBlob(StringView AFieldName) const;
  void SetAsBlob(StringView AFieldName, const std::optional<std::string>& Value);
  Variant GetValues(StringView AFieldName) const;
  // Closed: stores the value in the attribute (binding it at once when the
  // query is prepared and has the parameter); a missing attribute fails
  // with EGeneralError "<class>.SetValues: Attribute '<name>' doesn't
  // exist! (Value = <value>)".
  void SetValues(StringView AFieldName, const Variant& Value);
  TNullInWhere GetAsNULL(StringView AFieldName) const;
  // Fails on an open active dataset.
  void SetAsNULL(StringView AFieldName, TNullInWhere Value);
  TOperatorInWhereSet GetOperator(StringView AFieldName) const;
  // Fails on an open active dataset.
  void SetOperator(StringView AFieldName, const TOperatorInWhereSet& Value);
  bool GetIsNull(StringView AFieldName) const;

  // --- Statement parts ---
  TStringListFX& SelectSQL() { return FSelectSQL; }
  const TStringListFX& SelectSQL() const { return FSelectSQL; }
  TStringListFX& WhereSQL() { return FWhereSQL; }
  const TStringListFX& WhereSQL() const { return FWhereSQL; }
  const String& OrderBySQL() const { return FOrderBySQL; }
  const String& HavingSQL() const { return FHavingSQL; }
  bool GroupBy() const { return FGroupBy; }
  void SetGroupBy(bool Value);
  bool CustomWhere() const { return FCustomWhere; }
  void SetCustomWhere(bool Value) { FCustomWhere = Value; }
  bool CustomOrderBy() const { return FCustomOrderBy; }
  bool CustomHaving() const { return FCustomHaving; }
  // The custom ORDER BY (HAVING) text: set, the custom flag on exactly when
  // it is not empty, the statement marked changed.
  void SetCustomOrderBy(StringView AText);
  void SetCustomHaving(StringView AText);
  // A where line per field: "AND <field> = :<param>", "AND -1 <> :<param>"
  // for the field "?"; both lists ";"-separated, plain names only.
  void CreateParams(StringView AFieldNames, StringView AParamNames);

  // --- Writing: on an open active dataset these act on its current row;
  // on a closed query Insert, Append, Edit and Delete choose the statement
  // that ExecSQL generates from the values set (Edit and Delete take the
  // WHERE part from the values set before them); Post does nothing. ---
  void Insert() override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  void Post() override;

  // --- Rows ---
  // The rows the query-by-example values select: SELECT COUNT(*) through
  // the select text, which keeps it afterwards.
  int Count();
  // The largest value of the field over the active dataset's rows (at least
  // 0), back on the row it was on; -1 unless it is browsing.
  int GetMaxInt(StringView AFieldName);
  bool FieldExist(StringView AFieldName) const;
  // The AIndex-th primary-key name (GetPrimaryKeyNames, else the key
  // attributes); empty when there are fewer.
  String GetPrimaryKey(int AIndex);
  // Reopens, then goes to the row of the key values (the first row for 0).
  void ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient);
  // Keeps the named attributes (exact names, ";"-separated) and the keys.
  void DeleteAttributes(StringView AFields);
  // A virtual column TABLE_MAPPING in the result: a lookup of ALookUpField
  // through the table's first key (AddMappingField), or 4095 blanks
  // (AddMappingFieldStr).
  void AddMappingField(StringView ALookUpField);
  void AddMappingFieldStr();

 protected:
  // Sets the parameter AFieldName from the value by the data type (nothing
  // for NULL); an unsupported type fails with EMorvaneException.
  void CreateParamSQL(StringView AFieldName, TFieldType ADataType, const Variant& AValue);
  const String& AutoIncFieldName() const { return FAutoIncFieldName; }
  void SetAutoIncFieldName(String Value) { FAutoIncFieldName = std::move(Value); }
  int Id() const { return FId; }
  void SetId(int Value) { FId = Value; }

 public:
  // ===================== end of the table-bound query =====================

  // --- Client dataset and relations ---
  // The in-memory client dataset, created with its provider on first use.
  TBasicClient& Client();
  TDataSetProvider* Provider() const { return FProvider; }
  // Whether the client has pending changes.
  bool Modified();
  // Writing it synchronises the relations.
  bool AutoSync() const { return FAutoSync; }
  void SetAutoSync(bool Value);
  using TClientCreatedEvent = std::function<void(TClientDataSet& ADataSet)>;
  const TClientCreatedEvent& AfterClientCreated() const { return FAfterClientCreated; }
  void SetAfterClientCreated(TClientCreatedEvent Value) { FAfterClientCreated = std::move(Value); }
  virtual void DoAfterClientCreated(TClientDataSet& ADataSet);
  // The handler of the client's notifications; does nothing here.
  virtual void ClientObserverUpdate(TakObserver& Sender, int Msg, void* Data);
  // The detail query of a relation attribute, created (owned by this query,
  // on its state) on first use and synchronised; none without a table
  // definition (the user is told so).
  TExtQuery* Relation(StringView AFieldName);
  TExtQuery* Relation(StringView AFieldName, TExtQuery* ABasicTab);
  // Synchronises every relation while AutoSync is on, otherwise marks them
  // unsynchronised. AValue is kept for callers and not used.
  void SyncronizeAll(bool AValue = true);
  TExtQuery* GetLookupDataset(StringView ATableName);
  // The provider's own open and close of the query, whatever the client does.
  void OpenForProvider();
  void CloseForProvider();
  // The type and size of a field of the client (opened when needed), or of
  // the query's own rows without a client.
  FieldInfo LookupFieldInfo(StringView fieldName) const override;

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
  // The provider's read-only option follows the write mode.
  void WriteModeChanged() override;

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

  // --- Table-bound query ---
  bool ActiveOpen() const;
  bool IsSelf(const TDataSet& ADataSet) const { return &ADataSet == static_cast<const TDataSet*>(this); }
  // The attribute of a closed query; nullptr without a definition; a
  // missing name fails with the definition's lookup error.
  const TAttribute* ClosedAttribute(StringView AFieldName) const;
  // A write: to the open active dataset's row, otherwise SetValues.
  void WriteValue(StringView AFieldName, db::Value AOpenValue, const Variant& AClosedValue);
  void BuildInsert();
  void BuildUpdate();
  void BuildDelete();

  int FId = -1;
  TStringListFX FSelectSQL{*this};
  TStringListFX FWhereSQL{*this};
  String FOrderBySQL;
  String FAutoIncFieldName;
  String FHavingSQL;
  bool FGroupBy = false;
  bool FCustomWhere = false;
  bool FCustomOrderBy = false;
  bool FCustomHaving = false;

  // --- Client dataset and relations ---
  void Syncronize(TAttribute& A);
  void CreateClientField(TBasicClient& AClient, const TAttribute& A);

  // Both owned through the component model.
  TDataSetProvider* FProvider = nullptr;
  TBasicClient* FClient = nullptr;
  bool FAutoSync = false;
  bool FClosedBySync = false;
  TClientCreatedEvent FAfterClientCreated;
  std::unique_ptr<TakObserver> FClientObserver;
};

// The last statement a server process sent; empty when it cannot be read.
String GetLastSQL(int SPId);

}  // namespace rt::framework
