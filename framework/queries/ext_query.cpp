/*
 * Implements TExtQuery, a query bound to a table definition, together with its statement-line list
 * and semicolon name list. With no text of its own, CreateSQL generates SELECT, WHERE, ORDER BY
 * and parameters from the attributes, and it runs only after a setting changed. While closed,
 * Insert, Edit and Delete just choose a write mode, and ExecSQL turns the set values into INSERT,
 * UPDATE or DELETE. While open, edits and typed reads go to the client dataset when that is open,
 * else to the query. After a lock time-out a failed open is retried without row locks; after a
 * lost connection it is retried after a reconnect.
 */
#include "framework/queries/ext_query.h"

#include <algorithm>

#include "db/error.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/field_values.h"
#include "framework/queries/table_bound/param_values.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"
#include "tools/text_helpers.h"

namespace rt::framework {

namespace {

bool Contains(StringView text, StringView part) { return text.find(part) != StringView::npos; }

using tools::Trim;

String Decimal(int value) { return FromAscii(std::to_string(value)); }

// An unassigned value counts as no value, like NULL: only attributes holding a value become
// parameters or written columns.
bool HasValue(const Variant& value) { return !value.IsNull() && value.GetKind() != Variant::Kind::kUnassigned; }

// Joins with CR LF, the same separator as TStringListFX::Text, so a search over the joined text
// sees the lines as the list does.
String JoinLines(const std::vector<String>& lines) {
  String text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

// A value as a message shows it: masked for a secret column, never failing.
String MessageText(StringView fieldName, const Variant& value) {
  // The secret check comes first, so a secret column's value is never turned into text.
  if (platform::IsSecretKeyName(fieldName)) return String(platform::kSecretMask);
  if (value.IsArray()) return u"(Array)";
  return value.ToText();
}

}  // namespace

// --- TStringListFX ---

void TStringListFX::CheckIndex(int index, bool allowEnd) const {
  // With allowEnd an index equal to Count is valid, which lets Insert append; e.g. three items
  // accept 0..3 for Insert and 0..2 otherwise.
  const int limit = allowEnd ? Count() : Count() - 1;
  if (index < 0 || index > limit) throw EListError(index);
}

// Every edit of the list notifies the owning query through SetSqlChanged.
void TStringListFX::Changed() { query_.SetSqlChanged(); }

const String& TStringListFX::Strings(int index) const {
  CheckIndex(index, false);
  return items_[static_cast<std::size_t>(index)];
}

void TStringListFX::SetStrings(int index, String value) {
  CheckIndex(index, false);
  items_[static_cast<std::size_t>(index)] = std::move(value);
  Changed();
}

String TStringListFX::Text() const {
  String text;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += items_[i];
  }
  return text;
}

void TStringListFX::Add(String value) {
  items_.push_back(std::move(value));
  Changed();
}

void TStringListFX::Insert(int index, String value) {
  CheckIndex(index, true);
  items_.insert(items_.begin() + index, std::move(value));
  Changed();
}

void TStringListFX::Delete(int index) {
  CheckIndex(index, false);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringListFX::Clear() {
  items_.clear();
  Changed();
}

void TStringListFX::Assign(std::vector<String> lines) {
  items_ = std::move(lines);
  Changed();
}

// --- TFieldNames ---

String TFieldNames::Names() const {
  String text;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += u';';
    text += items_[i];
  }
  return text;
}

// Splits on ";" and trims each part: an empty part between two separators stays as an empty name,
// and a trailing separator adds none, e.g. "a; b;" gives "a" and "b".
void TFieldNames::SetNames(StringView Value) {
  items_.clear();
  std::size_t pos = 0;
  while (pos < Value.size()) {
    std::size_t end = Value.find(u';', pos);
    if (end == StringView::npos) end = Value.size();
    items_.push_back(Trim(Value.substr(pos, end - pos)));
    pos = end < Value.size() ? end + 1 : end;
  }
}

// A case-insensitive linear search; when a name repeats, the first match wins.
int TFieldNames::IndexOf(StringView AName) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameName(items_[i], AName)) return static_cast<int>(i);
  return -1;
}

// --- TExtQuery ---

TExtQuery::TExtQuery(TComponent* AOwner, TXState* AState) : TBaseQuery(AOwner, AState) { Construct(u"TExtQuery"); }

TExtQuery::TExtQuery(TComponent* AOwner, TXState* AState, StringView AClassName) : TBaseQuery(AOwner, AState) {
  Construct(AClassName);
}

// Both constructors share this, so the class name a subclass passes drives the automatic name; the
// query is named before AfterScroll is hooked.
void TExtQuery::Construct(StringView className) {
  GiveName(className);
  OwnAfterScroll();
}

// The table definition goes with its member; the trace query, the provider,
// the client and the detail queries with the owned components.
TExtQuery::~TExtQuery() {
  if (FClient != nullptr) {
    // The client outlives this part of the query: it must not call back into it.
    FClient->SetOnClientActive(nullptr);
    FClient->SetOnNewRecord(nullptr);
  }
}

void TExtQuery::GiveName(StringView className) {
  String base(className);
  // Strips one leading T and appends the smallest free number: a second TExtQuery under an owner
  // that already holds "ExtQuery" becomes "ExtQuery1".
  if (!base.empty() && base.front() == u'T') base.erase(0, 1);
  // An empty class name, or just "T", still yields a usable base.
  if (base.empty()) base = u"Dummy";
  // A name is taken when this component or any owner up the chain owns a component of that name;
  // the query itself sits in its owner's list still unnamed, and an empty name never matches.
  auto taken = [this](const String& name) {
    for (const TComponent* component = this; component != nullptr; component = component->Owner())
      if (component->FindComponent(name) != nullptr) return true;
    return false;
  };
  String candidate = base;
  for (int i = 1; taken(candidate); ++i) candidate = base + Decimal(i);
  SetName(std::move(candidate));
}

void TExtQuery::OwnAfterScroll() {
  // Keeps any handler set earlier and installs a wrapper that synchronizes first and then calls
  // that handler.
  FAfterScroll = TBaseQuery::AfterScroll();
  TBaseQuery::SetAfterScroll([this](TBaseQuery& dataSet) {
    SyncronizeAll(true);
    if (FAfterScroll) FAfterScroll(dataSet);
  });
}

// Maps server message text to the codes the recovery logic knows: a lock time-out gives 1222, a
// deadlock 1205, a connection loss 1200 and a failed login 1201. An unknown message gives -1 only
// when the bound state is no longer alive, otherwise 0.
int TExtQuery::ErrorCodeOf(StringView message, TXState* AState) {
  if (Contains(message, u"Lock request time out")) return 1222;
  if (Contains(message, u"deadlock was detected")) return 1205;
  if (Contains(message, u"General network error") || Contains(message, u"SQL Server does not exist or access denied") ||
      Contains(message, u"Connection failure"))
    return 1200;
  if (Contains(message, u"Login failed for user")) return 1201;
  if (AState == nullptr) return 0;
  return AState->IsAlive() ? 0 : -1;
}

int TExtQuery::ErrorCodeOf(const std::exception& error, TXState* AState) {
  // A database error that carries one of those native codes is taken as it is; any other error
  // falls back to matching its text.
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
    switch (dbError->NativeCode()) {
      case 1222:
      case 1205:
      case 1200:
      case 1201: return dbError->NativeCode();
      default: break;
    }
  }
  return ErrorCodeOf(ExceptionText(error), AState);
}

// The client dataset stands in for the query once it is open; a closed client leaves reads and
// edits on the query itself.
TDataSet& TExtQuery::ActiveDataset() {
  if (FClient != nullptr && FClient->Active()) return *FClient;
  return *this;
}

const TDataSet& TExtQuery::ActiveDataset() const {
  if (FClient != nullptr && FClient->Active()) return *FClient;
  return *this;
}

// Reports whether the hint set still equals the requested one after opening; recovery from a lock
// time-out drops the row-lock hint, which makes this false.
bool TExtQuery::Open(const TSQLTableHintSet& AHintSet) {
  SetTableHintSet(AHintSet);
  Open();
  return FTableHintSet == AHintSet;
}

void TExtQuery::SetActive(bool Value) {
  if (!HasClient()) SetActiveExt(Value);
  // The statement, fields and custom fields are prepared only on a closed-to-open change, and a
  // trace still open from an earlier blocker search is closed.
  if (Value && !Active()) {
    if (!FieldsAdded) AddFields();
    CreateSQL();
    CreateCustomFields(false);
    if (FDbProcess != nullptr && FDbProcess->Active()) FDbProcess->Close();
  }
  try {
    ActivateDataset(Value);
  } catch (const std::exception& e) {
    const int code = ErrorCodeOf(e, State());
    // Recover either reopens or declines; declining rethrows the original error, while a failure
    // during recovery comes back wrapped in EMorvaneException.
    if (!Recover(code, Value)) throw;
  }
  // Once open, the fields' update flags follow the table definition; that
  // is the providers' business, and queries get providers with the client
  // dataset.
}

bool TExtQuery::Recover(int code, bool Value) {
  // Recovery needs a bound state and covers only the lock time-out, connection-loss and dead-state
  // codes; a deadlock or a failed login always propagates.
  if (State() == nullptr) return false;
  if (code != 1222 && code != 1200 && code != -1) return false;
  try {
    // A lock time-out is retried once without the row-lock hint, and the hint stays removed for
    // later opens.
    if (code == 1222 && FTableHintSet.Contains(TSQLTableHint::sthRowLock)) {
      TSQLTableHintSet withoutRowLock = FTableHintSet;
      withoutRowLock.Exclude(TSQLTableHint::sthRowLock);
      SetTableHintSet(withoutRowLock);
      CreateSQL();
      ActivateDataset(Value);
      return true;
    }
    if (code == 1200 || code == -1) {
      // A reconnect is tried only when FReconnectEnabled is set.
      if (!FReconnectEnabled) return false;
      State()->Reconnect();
      // An adapter may open a new connection object on reconnect.
      SetState(State());
      ActivateDataset(Value);
      return true;
    }
    // A lock time-out while this query's own trace looks for the blocker.
    return FDbProcess != nullptr && FDbProcess->Active();
  } catch (const std::exception& e) {
    // The assigned attribute values go into the message to show what the query ran with.
    const String values = FTableDef ? FTableDef->GetAssignedFieldValues() : String();
    throw EMorvaneException(ClassName(), u"SetActive",
                            u"(After recovery attempt)\rParams: %s\rOriginal SQL Error (code=%d): %s",
                            {values, code, ExceptionText(e)});
  }
}

void TExtQuery::PrepareStatement() {
  // Rebuilds only when a setting changed since the last build.
  if (FSqlChanged) CreateSQL();
  TBaseQuery::PrepareStatement();
}

int TExtQuery::ExecSQL(bool ExecDirect, bool ADoReset) {
  // The write statement is built from the values at execution time; the builders leave esqlValues,
  // which is reset here so the next call runs the text as it stands.
  if (FExecSQLMode != TExecSQLMode::esqlNone) {
    switch (FExecSQLMode) {
      case TExecSQLMode::esqlInsert: BuildInsert(); break;
      case TExecSQLMode::esqlUpdate: BuildUpdate(); break;
      case TExecSQLMode::esqlDelete: BuildDelete(); break;
      case TExecSQLMode::esqlNone:
      case TExecSQLMode::esqlValues: break;
    }
    FExecSQLMode = TExecSQLMode::esqlNone;
  }
  // The read-only check comes after building, so a rejected call still leaves the built text in
  // SQL.
  if (IsReadOnlyState(State())) throw EGeneralError(ClassName() + u".ExecSQL: Do not use ReadOnly connection!");
  int rows = 0;
  try {
    rows = TBaseQuery::ExecSQL(ExecDirect);
  } catch (...) {
    if (ADoReset) Reset();
    throw;
  }
  if (ADoReset) Reset();
  return rows;
}

void TExtQuery::Reset() {
  if (FClient != nullptr) {
    FClient->Close();
    // The client's fields and field definitions go as well, so its next open takes them from the
    // query's new statement.
    FClient->ClearFields();
    FClient->FieldDefs().clear();
  }
  // Closing drops the query's fields with its rows.
  Close();
  // Attribute values are cleared so that later writes or filters start empty.
  if (FTableDef) FTableDef->ClearValues(false);
  ClearSQL(false);
}

bool TExtQuery::GetIdentity(int& IdentityValue) {
  // The client's rows must be in the database before it is asked.
  if (FClient != nullptr && FClient->UpdatesPending()) FClient->ApplyUpdates(0);
  // A writable state takes the base path; a read-only or missing state reads @@Identity on a plain
  // query over the same connection, which succeeds only for a positive value.
  if (State() != nullptr && !IsReadOnlyState(State())) return TBaseQuery::GetIdentity(IdentityValue);
  db::SqlQuery plain(SQLConnection());
  plain.AddSql(u"/*" + ClassName() + u".GetIdentity*/ SELECT @@Identity");
  plain.Open();
  IdentityValue = static_cast<int>(plain.Fields(0).AsInteger());
  return IdentityValue > 0;
}

void TExtQuery::SetTableHintSet(const TSQLTableHintSet& Value) {
  // An equal set changes nothing, so it does not force a rebuild.
  if (Value == FTableHintSet) return;
  FTableHintSet = Value;
  SetSqlChanged();
}

void TExtQuery::SetSelectMode(const TSelectModeSet& Value) {
  if (Value == FSelectMode) return;
  // A prepared statement is dropped before the mode changes, since its text would no longer match.
  if (Prepared()) Unprepare();
  FSelectMode = Value;
  SetSqlChanged();
}

void TExtQuery::SetTableDef(const TTableDef* Value) {
  // A null definition removes the table binding; otherwise the query keeps its own TTableDef and
  // fills it from Value through AssignFrom.
  if (Value == nullptr) {
    FTableDef.reset();
    return;
  }
  if (!FTableDef) FTableDef = std::make_unique<TTableDef>();
  FTableDef->AssignFrom(*Value);
}

void TExtQuery::ClearSQL(bool AClearSortOrder) {
  SQL().Clear();
  FSelectSQL.Clear();
  FWhereSQL.Clear();
  // Clearing the custom texts also clears their custom flags, so the next build may generate ORDER
  // BY and HAVING again.
  SetCustomOrderBy(u"");
  SetCustomHaving(u"");
  SetSqlChanged();
  if (AClearSortOrder) ClearSortOrder();
}

void TExtQuery::ClearSortOrder() {
  if (!FTableDef) return;
  for (int i = 0; i < FTableDef->Count(); ++i) FTableDef->Items(i).SortNumber = 0;
}

TDbProcess& TExtQuery::CreateTrace() {
  // Created once, owned by this query as its component owner, and bound to the query's state at
  // that time.
  if (FDbProcess == nullptr) FDbProcess = new TDbProcess(this, State());
  return *FDbProcess;
}

// --- Table-bound query: the generated statement ---

void TExtQuery::CreateSQL() {
  if (!FSqlChanged) return;
  // Cleared at the end, also when a step fails.
  struct ClearChanged {
    bool& flag;
    ~ClearChanged() { flag = false; }
  } clearChanged{FSqlChanged};

  std::vector<String> lines;
  // rewrite is false only for the caller's own text, which is then replaced only when lines were
  // appended to it.
  bool rewrite = true;
  if (!FSelectSQL.Empty()) {
    lines = FSelectSQL.Lines();
  } else if (FTableDef && FExecSQLMode == TExecSQLMode::esqlNone) {
    lines.push_back(u"/*" + ClassName() + u".CreateSQL*/ SELECT * FROM dbo." + FTableDef->TableName() +
                    table_bound::HintClause(FTableHintSet));
  } else {
    // The caller's own text, or what the write protocol left: as it is.
    lines = SQLLines();
    rewrite = false;
  }
  // The starting count tells later whether anything was appended.
  const std::size_t given = lines.size();

  // The parameters to set once the text stands.
  std::vector<const TAttribute*> bound;
  std::vector<table_bound::ItemParam> items;

  int conditions = 0;
  // In esqlValues mode the values become parameters of the built write statement instead of WHERE
  // conditions.
  if (FExecSQLMode == TExecSQLMode::esqlValues) {
    if (FTableDef)
      for (int i = 0; i < FTableDef->Count(); ++i)
        if (HasValue(FTableDef->Items(i).FieldValue)) bound.push_back(&FTableDef->Items(i));
  } else if (FSelectMode.Contains(TSelectMode::smNone)) {
    // WHERE 1=2 never holds, so the query opens with its columns but no rows; the where lines are
    // skipped below.
    lines.push_back(u"WHERE 1=2");
    conditions = 1;
  } else if (FSelectMode.Contains(TSelectMode::smParam) && FTableDef) {
    // The joined text lets each ConditionFor see the conditions added so far, and it is kept in
    // step as lines are appended.
    String text = JoinLines(lines);
    for (int i = 0; i < FTableDef->Count(); ++i) {
      const TAttribute& attribute = FTableDef->Items(i);
      if (!table_bound::TakesPart(attribute)) continue;
      table_bound::Condition condition =
          table_bound::ConditionFor(attribute, *FTableDef, conditions == 0, text, ClassName());
      ++conditions;
      if (condition.line) {
        if (!lines.empty()) text += u"\r\n";
        text += *condition.line;
        lines.push_back(std::move(*condition.line));
      }
      if (condition.bindValue) bound.push_back(&attribute);
      for (auto& item : condition.itemParams) items.push_back(std::move(item));
    }
  }

  // Without generated conditions the first extra where line must open the WHERE clause, so
  // FirstWhereLine adjusts it; the list is written only when the text differs.
  if (conditions == 0 && !FWhereSQL.Empty()) {
    String first = table_bound::FirstWhereLine(FWhereSQL.Strings(0));
    if (first != FWhereSQL.Strings(0)) FWhereSQL.SetStrings(0, std::move(first));
  }

  if (!FSelectMode.Contains(TSelectMode::smNone)) {
    // An UPDATE kept as Edit left it has its where lines already.
    if (rewrite || FExecSQLMode != TExecSQLMode::esqlValues)
      for (const String& line : FWhereSQL.Lines()) lines.push_back(line);
    if (FExecSQLMode != TExecSQLMode::esqlUpdate) {
      // An INSERT or DELETE takes no ORDER BY, GROUP BY or HAVING: a sort
      // order kept for the next SELECT must not break them.
      if (FExecSQLMode == TExecSQLMode::esqlNone) {
        // A custom ORDER BY is kept as set; otherwise it is generated from the attributes' sort
        // settings.
        if (!FCustomOrderBy && FTableDef) {
          String orderBy = table_bound::OrderByText(*FTableDef);
          // No sorted attribute leaves the ORDER BY text as it was.
          if (!orderBy.empty()) FOrderBySQL = std::move(orderBy);
        }
        if (!FOrderBySQL.empty()) lines.push_back(FOrderBySQL);
        // The GROUP BY text takes the HAVING text's place once; it is not
        // put in front of itself again on a later rebuild.
        if (FGroupBy && !FCustomHaving && FTableDef) FHavingSQL = table_bound::GroupByText(*FTableDef);
        if (!FHavingSQL.empty()) lines.push_back(FHavingSQL);
      }
      // OPTION (FAST n) goes last, e.g. FOptionFast 50 appends "OPTION (FAST 50)"; 0 or less adds
      // none, and an UPDATE never gets it.
      if (FOptionFast > 0) lines.push_back(u"OPTION (FAST " + Decimal(FOptionFast) + u")");
    }
  }

  if (rewrite || lines.size() != given) SQL().SetLines(std::move(lines));
  // Attributes without a value were never collected here, and CreateParamSQL would skip them as
  // well.
  for (const TAttribute* attribute : bound)
    CreateParamSQL(attribute->FieldName, attribute->DataType, attribute->FieldValue);
  for (table_bound::ItemParam& item : items) {
    db::Param& param = ParamByName(item.name);
    // Item parameters take their type from their own value.
    param.type = item.value.Type();
    param.value = std::move(item.value);
  }
}

void TExtQuery::CreateParamSQL(StringView AFieldName, TFieldType ADataType, const Variant& AValue) {
  // An attribute without a value leaves its parameter as it was.
  if (!HasValue(AValue)) return;
  table_bound::SetParamValue(ParamByName(AFieldName), AFieldName, ADataType, AValue, ClassName());
}

void TExtQuery::SetGroupBy(bool Value) {
  if (Value == FGroupBy) return;
  FGroupBy = Value;
  SetSqlChanged();
}

void TExtQuery::SetCustomOrderBy(StringView AText) {
  FOrderBySQL = String(AText);
  // An empty text means no custom ORDER BY, so CreateSQL may generate one again.
  FCustomOrderBy = !FOrderBySQL.empty();
  SetSqlChanged();
}

void TExtQuery::SetCustomHaving(StringView AText) {
  FHavingSQL = String(AText);
  FCustomHaving = !FHavingSQL.empty();
  SetSqlChanged();
}

void TExtQuery::CreateParams(StringView AFieldNames, StringView AParamNames) {
  TFieldNames fields;
  TFieldNames params;
  fields.SetNames(AFieldNames);
  params.SetNames(AParamNames);
  for (int i = 0; i < fields.Count(); ++i) {
    // Each field needs a parameter name at the same position; a shorter parameter list fails with
    // EListError at the first unmatched index, after the earlier lines have been added.
    if (i >= params.Count()) throw EListError(i);
    FWhereSQL.Add(table_bound::CreateParamsLine(fields.Items(i), params.Items(i), ClassName()));
  }
}

// --- Table-bound query: the statements of the write protocol ---

void TExtQuery::BuildInsert() {
  // Without a table definition, ExecSQL runs the text as it stands.
  if (!FTableDef) return;
  static constexpr StringView kColumns = u"WITH (ROWLOCK) (";
  static constexpr StringView kValues = u"VALUES (";
  for (int i = 0; i < FTableDef->Count(); ++i) {
    const TAttribute& attribute = FTableDef->Items(i);
    if (!HasValue(attribute.FieldValue)) continue;
    const String& field = attribute.FieldName;
    // The first valued column creates the statement, e.g. "INSERT INTO dbo.T WITH (ROWLOCK) (A)
    // VALUES (:A)"; a column B then makes it "(B,A) VALUES (:B,:A)".
    if (FSelectSQL.Empty()) {
      FSelectSQL.Add(u"/*" + ClassName() + u".ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo." + FTableDef->TableName() +
                     u" WITH (ROWLOCK) (" + field + u") VALUES (:" + field + u")");
      continue;
    }
    // Each further column goes in front of those before it.
    String text = FSelectSQL.Text();
    const std::size_t columns = text.find(kColumns);
    const std::size_t values = columns == String::npos ? String::npos : text.find(kValues, columns);
    // A select text that is not such an INSERT, e.g. one the caller set, fails instead of being
    // edited.
    if (values == String::npos)
      throw EMorvaneException(ClassName(), u"ExecSQL", u"The select text is no insert statement for the column '%s'",
                              {field});
    // The VALUES part is edited first: it lies after the column list, so the column offset found
    // earlier stays valid.
    text.insert(values + kValues.size(), u":" + field + u",");
    text.insert(columns + kColumns.size(), field + u",");
    FSelectSQL.Assign({std::move(text)});
  }
  // esqlValues makes CreateSQL bind the attributes' values as parameters of this text.
  FExecSQLMode = TExecSQLMode::esqlValues;
  SetSqlChanged();
  CreateSQL();
}

void TExtQuery::BuildUpdate() {
  if (!FTableDef) return;
  std::vector<String> lines = SQLLines();
  // An existing UPDATE head means that further columns go right after it.
  bool headed = JoinLines(lines).find(u"*/ UPDATE dbo.") != String::npos;
  for (int i = 0; i < FTableDef->Count(); ++i) {
    const TAttribute& attribute = FTableDef->Items(i);
    if (!HasValue(attribute.FieldValue)) continue;
    const String& field = attribute.FieldName;
    if (headed) {
      lines.insert(lines.begin() + 1, u"," + field + u"=:" + field);
    } else {
      lines.insert(lines.begin(), u"/*" + ClassName() + u".ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo." +
                                      FTableDef->TableName() + u" SET " + field + u"=:" + field);
      headed = true;
    }
  }
  SQL().SetLines(std::move(lines));
  // Nothing may follow the WHERE part of an UPDATE.
  SetCustomOrderBy(u"");
  SetCustomHaving(u"");
  // Setting the flags after the clears keeps CreateSQL from generating ORDER BY or HAVING from the
  // attributes; ClearSQL resets them.
  FCustomOrderBy = true;
  FCustomHaving = true;
  FExecSQLMode = TExecSQLMode::esqlValues;
  SetSqlChanged();
  CreateSQL();
}

void TExtQuery::BuildDelete() {
  if (!FTableDef) return;
  std::vector<String> lines = SQLLines();
  // The DELETE head goes in front of the lines the text already holds, which Delete's CreateSQL
  // extended with the conditions.
  lines.insert(lines.begin(),
               u"/*" + ClassName() + u".ExecSQLBuild*/ DELETE FROM dbo." + FTableDef->TableName() + u" WITH (ROWLOCK)");
  SQL().SetLines(std::move(lines));
}

bool TExtQuery::ActiveOpen() const { return ActiveDataset().Active(); }

// While nothing is open, Insert, Append, Edit and Delete only choose the statement ExecSQL will
// build; while open, they edit the active dataset.
void TExtQuery::Insert() {
  TDataSet& dataSet = ActiveDataset();
  if (dataSet.Active()) {
    IsSelf(dataSet) ? TBaseQuery::Insert() : dataSet.Insert();
    return;
  }
  FExecSQLMode = TExecSQLMode::esqlInsert;
}

void TExtQuery::Append() {
  TDataSet& dataSet = ActiveDataset();
  if (dataSet.Active()) {
    IsSelf(dataSet) ? TBaseQuery::Append() : dataSet.Append();
    return;
  }
  FExecSQLMode = TExecSQLMode::esqlInsert;
}

void TExtQuery::Edit() {
  TDataSet& dataSet = ActiveDataset();
  if (dataSet.Active()) {
    IsSelf(dataSet) ? TBaseQuery::Edit() : dataSet.Edit();
    return;
  }
  FExecSQLMode = TExecSQLMode::esqlUpdate;
  // The WHERE conditions are built from the current values first; clearing the values afterwards
  // makes the values set next the SET columns.
  CreateSQL();
  // The values set from here on are the new ones.
  if (FTableDef) FTableDef->ClearValues(false);
}

void TExtQuery::Delete() {
  TDataSet& dataSet = ActiveDataset();
  if (dataSet.Active()) {
    IsSelf(dataSet) ? TBaseQuery::Delete() : dataSet.Delete();
    return;
  }
  FExecSQLMode = TExecSQLMode::esqlDelete;
  CreateSQL();
}

void TExtQuery::Post() {
  TDataSet& dataSet = ActiveDataset();
  // Post does nothing while closed; a write in closed mode happens in ExecSQL.
  if (!dataSet.Active()) return;
  IsSelf(dataSet) ? TBaseQuery::Post() : dataSet.Post();
}

// --- Table-bound query: typed access by column name ---

const TAttribute* TExtQuery::ClosedAttribute(StringView AFieldName) const {
  if (!FTableDef) return nullptr;
  return &FTableDef->GetItem(AFieldName);
}

String TExtQuery::GetAsString(StringView AFieldName) const {
  // Open, the value comes from the active dataset, where an unknown name fails; closed, a missing
  // table definition or an unset value gives an empty result.
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).AsString();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr || !HasValue(attribute->FieldValue) ? String() : attribute->FieldValue.ToText();
}

int TExtQuery::GetAsInteger(StringView AFieldName) const {
  if (ActiveOpen()) return static_cast<int>(ActiveDataset().FieldValue(AFieldName).AsInteger());
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr || !HasValue(attribute->FieldValue)
             ? 0
             : static_cast<int>(VariantAsInteger(attribute->FieldValue));
}

bool TExtQuery::GetAsBoolean(StringView AFieldName) const {
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).AsBoolean();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute != nullptr && HasValue(attribute->FieldValue) && VariantAsBoolean(attribute->FieldValue);
}

tools::Currency TExtQuery::GetAsCurrency(StringView AFieldName) const {
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).AsCurrency();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr || !HasValue(attribute->FieldValue) ? tools::Currency()
                                                                  : VariantAsCurrency(attribute->FieldValue);
}

double TExtQuery::GetAsFloat(StringView AFieldName) const {
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).AsFloat();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr || !HasValue(attribute->FieldValue) ? 0.0 : VariantAsFloat(attribute->FieldValue);
}

db::TDateTime TExtQuery::GetAsDateTime(StringView AFieldName) const {
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).AsDateTime();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  // No NULL check here: a NULL value fails the conversion.
  return attribute == nullptr ? 0.0 : VariantAsDateTime(attribute->FieldValue);
}

TSQLTimeStamp TExtQuery::GetAsSQLTimeStamp(StringView AFieldName) const {
  if (ActiveOpen()) {
    const db::Value value = ActiveDataset().FieldValue(AFieldName);
    return value.IsNull() ? TSQLTimeStamp{} : DateTimeToSQLTimeStamp(value.AsDateTime());
  }
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  // Closed, a missing attribute gives an empty timestamp, while a NULL value still goes through
  // the conversion.
  return attribute == nullptr ? TSQLTimeStamp{} : DateTimeToSQLTimeStamp(VariantAsDateTime(attribute->FieldValue));
}

String TExtQuery::GetAsCSV(StringView AFieldName) const { return GetAsString(AFieldName); }

std::optional<std::string> TExtQuery::GetAsBlob(StringView AFieldName) const {
  // Only an open dataset gives blob data; closed, the result is always empty.
  if (!ActiveOpen()) return std::nullopt;
  const db::Value value = ActiveDataset().FieldValue(AFieldName);
  if (value.IsNull()) return std::nullopt;
  if (value.Type() == db::FieldType::kBlob) return value.AsBlob();
  // A value that is not a blob comes back as its UTF-8 text.
  return ToUtf8(value.AsString());
}

Variant TExtQuery::GetValues(StringView AFieldName) const {
  if (ActiveOpen()) return ValueToVariant(ActiveDataset().FieldValue(AFieldName));
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr ? Variant::Null() : attribute->FieldValue;
}

bool TExtQuery::GetIsNull(StringView AFieldName) const {
  if (ActiveOpen()) return ActiveDataset().FieldValue(AFieldName).IsNull();
  const TAttribute* attribute = ClosedAttribute(AFieldName);
  return attribute == nullptr || !HasValue(attribute->FieldValue);
}

TNullInWhere TExtQuery::GetAsNULL(StringView AFieldName) const {
  // NULL and operator settings exist only while closed, where they shape the WHERE clause; while
  // open, the defaults are reported.
  if (!FTableDef || ActiveOpen()) return TNullInWhere::niwNone;
  return FTableDef->GetNullExt(AFieldName);
}

TOperatorInWhereSet TExtQuery::GetOperator(StringView AFieldName) const {
  if (!FTableDef) return {};
  if (ActiveOpen()) return {TOperatorInWhere::oiwEquals};
  return FTableDef->GetOperatorExt(AFieldName);
}

void TExtQuery::SetAsNULL(StringView AFieldName, TNullInWhere Value) {
  if (!FTableDef) return;
  if (ActiveOpen())
    throw EGeneralError(FormatText(u"%s.SetAsNULL (%s table, %s field does not exist.",
                                   {ClassName(), FTableDef->TableName(), AFieldName}));
  FTableDef->SetNullExt(AFieldName, Value);
  SetSqlChanged();
}

void TExtQuery::SetOperator(StringView AFieldName, const TOperatorInWhereSet& Value) {
  if (!FTableDef) return;
  if (ActiveOpen())
    throw EGeneralError(FormatText(u"%s.SetOperator (%s table, %s field does not exist.",
                                   {ClassName(), FTableDef->TableName(), AFieldName}));
  FTableDef->SetOperatorExt(AFieldName, Value);
  SetSqlChanged();
}

void TExtQuery::SetValues(StringView AFieldName, const Variant& Value) {
  if (ActiveOpen()) {
    ActiveDataset().SetFieldValue(AFieldName, VariantToValue(Value));
    return;
  }
  // Unprepared, any value change asks for a rebuild; prepared, only the matching parameter is
  // updated below and the statement stays.
  if (!Prepared()) SetSqlChanged();
  if (!FTableDef) return;
  const int index = FTableDef->Exist(AFieldName);
  // An unknown attribute fails, with the value masked in the message for a secret column.
  if (index < 0)
    throw EGeneralError(FormatText(u"%s.SetValues: Attribute '%s' doesn't exist! (Value = %s)",
                                   {ClassName(), AFieldName, MessageText(AFieldName, Value)}));
  TAttribute& attribute = FTableDef->Items(index);
  attribute.FieldValue = Value;
  if (Prepared() && Dataset().FindParam(AFieldName) != nullptr)
    CreateParamSQL(AFieldName, attribute.DataType, attribute.FieldValue);
}

void TExtQuery::WriteValue(StringView AFieldName, db::Value AOpenValue, const Variant& AClosedValue) {
  if (ActiveOpen()) {
    ActiveDataset().SetFieldValue(AFieldName, std::move(AOpenValue));
    return;
  }
  SetValues(AFieldName, AClosedValue);
}

void TExtQuery::SetAsString(StringView AFieldName, StringView Value) {
  // SetAsString makes the closed condition an equality and SetAsCSV an IN, so the same text
  // filters differently.
  if (!ActiveOpen() && FTableDef) FTableDef->SetOperatorExt(AFieldName, {TOperatorInWhere::oiwEquals});
  WriteValue(AFieldName, db::Value::Text(String(Value)), Variant(Value));
}

void TExtQuery::SetAsCSV(StringView AFieldName, StringView Value) {
  if (!ActiveOpen() && FTableDef) FTableDef->SetOperatorExt(AFieldName, {TOperatorInWhere::oiwIN});
  WriteValue(AFieldName, db::Value::Text(String(Value)), Variant(Value));
}

void TExtQuery::SetAsInteger(StringView AFieldName, int Value) {
  WriteValue(AFieldName, db::Value::Integer(Value), Variant(Value));
}

void TExtQuery::SetAsBoolean(StringView AFieldName, bool Value) {
  WriteValue(AFieldName, db::Value::Boolean(Value), Variant(Value));
}

void TExtQuery::SetAsCurrency(StringView AFieldName, tools::Currency Value) {
  WriteValue(AFieldName, db::Value::Currency(Value), Variant::Currency(Value));
}

void TExtQuery::SetAsFloat(StringView AFieldName, double Value) {
  WriteValue(AFieldName, db::Value::Float(Value), Variant(Value));
}

void TExtQuery::SetAsDateTime(StringView AFieldName, db::TDateTime Value) {
  WriteValue(AFieldName, db::Value::DateTime(Value), Variant::DateTime(Value));
}

void TExtQuery::SetAsSQLTimeStamp(StringView AFieldName, const TSQLTimeStamp& Value) {
  // Both paths receive the same converted date-time.
  const db::TDateTime days = SQLTimeStampToDateTime(Value);
  WriteValue(AFieldName, db::Value::DateTime(days), Variant::DateTime(days));
}

void TExtQuery::SetAsBlob(StringView AFieldName, const std::optional<std::string>& Value) {
  // An empty optional writes NULL on both paths.
  if (!Value) {
    WriteValue(AFieldName, db::Value(), Variant::Null());
    return;
  }
  WriteValue(AFieldName, db::Value::Blob(*Value), Variant::Blob(*Value));
}

// --- Table-bound query: rows ---

int TExtQuery::Count() {
  // Both datasets are closed so that the COUNT statement is what opens.
  if (FClient != nullptr && FClient->Active()) FClient->Close();
  Close();
  // Without a table name the select text stays, and the count reads the first column of whatever
  // it returns.
  if (FTableDef && !FTableDef->TableName().empty()) {
    FSelectSQL.Assign({u"/*" + ClassName() + u".SelectCount*/ SELECT COUNT(*) FROM " + FTableDef->TableName() +
                       table_bound::HintClause(FTableHintSet)});
  }
  Open();
  const TDataSet& dataSet = ActiveDataset();
  // An empty result counts as 0.
  if (dataSet.IsEmpty()) return 0;
  // A count's column may have no name: the query reads it by position.
  if (IsSelf(dataSet)) return static_cast<int>(Fields(0).AsInteger());
  const std::vector<String> names = dataSet.FieldNames();
  return names.empty() ? 0 : static_cast<int>(dataSet.FieldValue(names.front()).AsInteger());
}

int TExtQuery::GetMaxInt(StringView AFieldName) {
  TDataSet& dataSet = ActiveDataset();
  // Outside browse state, e.g. while a row is edited or inserted, it returns -1 without moving the
  // cursor.
  if (dataSet.DataSetState() != TDataSetState::dsBrowse) return -1;
  const int row = dataSet.RecNo();
  // Starts at 0, so no rows or only negative values give 0; the cursor goes back to the saved row
  // only when there was one.
  std::int64_t largest = 0;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
    largest = std::max(largest, dataSet.FieldValue(AFieldName).AsInteger());
  if (row > 0) dataSet.SetRecNo(row);
  return static_cast<int>(largest);
}

bool TExtQuery::FieldExist(StringView AFieldName) const { return ActiveDataset().HasField(AFieldName); }

String TExtQuery::GetPrimaryKey(int AIndex) {
  // Names declared for the query take precedence over the key flags of the table definition; an
  // index out of range gives an empty name.
  const String names = GetPrimaryKeyNames();
  if (!names.empty()) {
    TFieldNames keys;
    keys.SetNames(names);
    return AIndex >= 0 && AIndex < keys.Count() ? keys.Items(AIndex) : String();
  }
  if (!FTableDef || AIndex < 0) return {};
  int found = 0;
  for (int i = 0; i < FTableDef->Count(); ++i) {
    if (!FTableDef->Items(i).KeyField) continue;
    if (found == AIndex) return FTableDef->Items(i).FieldName;
    ++found;
  }
  return {};
}

void TExtQuery::ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient) {
  if (UseClient && FClient != nullptr) FClient->Close();
  // With a client, the client is reopened; otherwise the query itself is.
  if (FClient != nullptr) {
    FClient->Close();
    FClient->Open();
  } else {
    Close();
    Open();
  }
  // A negative first key skips positioning; 0 with a negative second key goes to the first row;
  // otherwise Locate uses the first one or two primary key names, e.g. (5, -1) finds the row whose
  // first key is 5.
  if (!FTableDef || AKeyValue1 < 0) return;
  TDataSet& dataSet = ActiveDataset();
  if (AKeyValue2 < 0) {
    if (AKeyValue1 == 0) {
      dataSet.First();
    } else {
      dataSet.Locate(GetPrimaryKey(0), {db::Value::Integer(AKeyValue1)});
    }
    return;
  }
  dataSet.Locate(GetPrimaryKey(0) + u";" + GetPrimaryKey(1),
                 {db::Value::Integer(AKeyValue1), db::Value::Integer(AKeyValue2)});
}

void TExtQuery::DeleteAttributes(StringView AFields) {
  if (!FTableDef) return;
  TFieldNames keep;
  keep.SetNames(AFields);
  auto kept = [&keep](const String& name) {
    // Names are compared exactly, with case, unlike the SameName comparisons elsewhere.
    for (int i = 0; i < keep.Count(); ++i)
      if (keep.Items(i) == name) return true;  // exact names
    return false;
  };
  // Walks backwards so that deleting an attribute does not shift the ones still to be visited; key
  // attributes always stay.
  for (int i = FTableDef->Count() - 1; i >= 0; --i) {
    const TAttribute& attribute = FTableDef->Items(i);
    if (attribute.KeyField || kept(attribute.FieldName)) continue;
    FTableDef->DeleteAttribute(String(attribute.FieldName));
  }
  SetSqlChanged();
}

void TExtQuery::AddMappingField(StringView ALookUpField) {
  if (!FTableDef) return;
  const std::vector<String> keys = SplitFieldNames(FTableDef->GetKeyFieldNames());
  const String firstKey = keys.empty() ? String() : keys.front();
  FTableDef->Add(u"VirtMapping", TFieldType::ftInteger, 4, false, false, false, 0, 0, u"", u"", u"", u"");
  FTableDef->Add(u"TABLE_MAPPING", TFieldType::ftString, 4095, false, true, false, 0, 0, u"VirtMapping", firstKey,
                 FTableDef->TableName(), ALookUpField);
  // The SELECT supplies VirtMapping as a NULL column next to the table's own columns.
  FSelectSQL.Assign({FormatText(u"/*%s.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.%s%s",
                                {ClassName(), FTableDef->TableName(), table_bound::HintClause(FTableHintSet)})});
  TSelectModeSet mode = FSelectMode;
  // smAuto is added to the select mode; SetSelectMode unprepares and marks the text changed.
  SetSelectMode(mode.Include(TSelectMode::smAuto));
}

void TExtQuery::AddMappingFieldStr() {
  if (!FTableDef) return;
  FTableDef->Add(u"TABLE_MAPPING", TFieldType::ftString, 4095, false, true, false, 0, 0, u"", u"", u"", u"");
  // TABLE_MAPPING comes back as 4095 spaces, matching the size given to the attribute.
  FSelectSQL.Assign({FormatText(u"/*%s.AddMappingFieldStr*/ SELECT *,SPACE(%d) AS TABLE_MAPPING FROM dbo.%s%s",
                                {ClassName(), 4095, FTableDef->TableName(), table_bound::HintClause(FTableHintSet)})});
  TSelectModeSet mode = FSelectMode;
  SetSelectMode(mode.Include(TSelectMode::smAuto));
}

// --- GetLastSQL ---

String GetLastSQL(int SPId) {
  // A state taken only for this call, and dropped on every path.
  TXState& state = TXState::Get(u"DataComponents.GetLastSQL", nullptr, false, false);
  String statement;
  try {
    TBaseQuery query(nullptr, &state);
    try {
      query.SQL().Add(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + Decimal(SPId) + u")");
      query.Open();
      statement = query.FieldByName(u"EventInfo").AsString();
    } catch (const std::exception&) {
      statement.clear();
    }
  } catch (...) {
    // Binding the query failed (a dead state whose reconnect was refused):
    // the state still goes back, or its name would stay taken for good.
    TXState::Drop(&state, true);
    throw;
  }
  TXState::Drop(&state, true);
  return statement;
}

}  // namespace rt::framework
