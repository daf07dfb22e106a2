#include "framework/queries/ext_query.h"

#include "db/error.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "tools/text_helpers.h"

namespace rt::framework {

namespace {

bool Contains(StringView text, StringView part) { return text.find(part) != StringView::npos; }

using tools::Trim;

String Decimal(int value) { return FromAscii(std::to_string(value)); }

}  // namespace

// --- TStringListFX ---

void TStringListFX::CheckIndex(int index, bool allowEnd) const {
  const int limit = allowEnd ? Count() : Count() - 1;
  if (index < 0 || index > limit) throw EListError(index);
}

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

void TExtQuery::Construct(StringView className) {
  GiveName(className);
  OwnAfterScroll();
}

// The table definition goes with its member, the trace query with the owned
// components.
TExtQuery::~TExtQuery() = default;

void TExtQuery::GiveName(StringView className) {
  String base(className);
  if (!base.empty() && base.front() == u'T') base.erase(0, 1);
  if (base.empty()) base = u"Dummy";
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
  FAfterScroll = TBaseQuery::AfterScroll();
  TBaseQuery::SetAfterScroll([this](TBaseQuery& dataSet) {
    // The relations to other queries follow the current row once queries
    // have relations (they come with the client dataset).
    if (FAfterScroll) FAfterScroll(dataSet);
  });
}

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

bool TExtQuery::Open(const TSQLTableHintSet& AHintSet) {
  SetTableHintSet(AHintSet);
  Open();
  return FTableHintSet == AHintSet;
}

void TExtQuery::SetActive(bool Value) {
  if (!HasClient()) SetActiveExt(Value);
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
    if (!Recover(code, Value)) throw;
  }
  // Once open, the fields' update flags follow the table definition; that
  // is the providers' business, and queries get providers with the client
  // dataset.
}

bool TExtQuery::Recover(int code, bool Value) {
  if (State() == nullptr) return false;
  if (code != 1222 && code != 1200 && code != -1) return false;
  try {
    if (code == 1222 && FTableHintSet.Contains(TSQLTableHint::sthRowLock)) {
      TSQLTableHintSet withoutRowLock = FTableHintSet;
      withoutRowLock.Exclude(TSQLTableHint::sthRowLock);
      SetTableHintSet(withoutRowLock);
      CreateSQL();
      ActivateDataset(Value);
      return true;
    }
    if (code == 1200 || code == -1) {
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
    const String values = FTableDef ? FTableDef->GetAssignedFieldValues() : String();
    throw EMorvaneException(ClassName(), u"SetActive",
                            u"(After recovery attempt)\rParams: %s\rOriginal SQL Error (code=%d): %s",
                            {values, code, ExceptionText(e)});
  }
}

void TExtQuery::PrepareStatement() {
  if (FSqlChanged) CreateSQL();
  TBaseQuery::PrepareStatement();
}

void TExtQuery::CreateSQL() {
  if (!FSqlChanged) return;
  // Statements built from the table definition belong to the table-bound
  // query, which is not here yet; until then the text the caller wrote is
  // the statement, exactly as written.
  FSqlChanged = false;
}

int TExtQuery::ExecSQL(bool ExecDirect, bool ADoReset) {
  if (FExecSQLMode != TExecSQLMode::esqlNone) {
    // Only the table-bound query's Insert, Edit and Delete choose a mode,
    // and they build their statement with it; nothing sets one before then.
    FExecSQLMode = TExecSQLMode::esqlNone;
  }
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
  // A client dataset would be closed and emptied here first; queries have
  // none yet. Closing drops the query's fields with its rows.
  Close();
  if (FTableDef) FTableDef->ClearValues(false);
  ClearSQL(false);
}

bool TExtQuery::GetIdentity(int& IdentityValue) {
  // Pending client changes would be applied first; queries have no client yet.
  if (State() != nullptr && !IsReadOnlyState(State())) return TBaseQuery::GetIdentity(IdentityValue);
  db::SqlQuery plain(SQLConnection());
  plain.AddSql(u"/*" + ClassName() + u".GetIdentity*/ SELECT @@Identity");
  plain.Open();
  IdentityValue = static_cast<int>(plain.Fields(0).AsInteger());
  return IdentityValue > 0;
}

void TExtQuery::SetTableHintSet(const TSQLTableHintSet& Value) {
  if (Value == FTableHintSet) return;
  FTableHintSet = Value;
  SetSqlChanged();
}

void TExtQuery::SetSelectMode(const TSelectModeSet& Value) {
  if (Value == FSelectMode) return;
  if (Prepared()) Unprepare();
  FSelectMode = Value;
  SetSqlChanged();
}

void TExtQuery::SetTableDef(const TTableDef* Value) {
  if (Value == nullptr) {
    FTableDef.reset();
    return;
  }
  if (!FTableDef) FTableDef = std::make_unique<TTableDef>();
  FTableDef->AssignFrom(*Value);
}

void TExtQuery::ClearSQL(bool AClearSortOrder) {
  SQL().Clear();
  SetSqlChanged();
  if (AClearSortOrder) ClearSortOrder();
}

void TExtQuery::ClearSortOrder() {
  if (!FTableDef) return;
  for (int i = 0; i < FTableDef->Count(); ++i) FTableDef->Items(i).SortNumber = 0;
}

TDbProcess& TExtQuery::CreateTrace() {
  if (FDbProcess == nullptr) FDbProcess = new TDbProcess(this, State());
  return *FDbProcess;
}

void TExtQuery::CreateCustomFields(bool ClientOnly) {
  // Custom fields are the client dataset's lookup and calculated fields;
  // without a client dataset there are none to create.
  static_cast<void>(ClientOnly);
}

// --- GetLastSQL ---

String GetLastSQL(int SPId) {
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
