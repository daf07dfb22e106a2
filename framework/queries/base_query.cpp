/*
 * Implements a read-only query dataset bound to a session state. SetState moves the wrapped
 * db::SqlQuery onto the state's connection and sets the write-mode flag. Opening, First, Next,
 * Locate and SetRecNo move the cursor and fire the AfterScroll handler, and every edit call
 * throws. AskState runs a one-line statement on a second query over the same state to read
 * @@Identity or @@rowcount. TExtSQLQuery wraps the open so that any failure other than a lock
 * time-out reconnects the state before the error is raised again.
 */
#include "framework/queries/base_query.h"

#include "db/error.h"
#include "framework/data/data_classes.h"
#include "framework/queries/field_values.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "tools/ascii_case.h"

namespace rt::framework {

// A state counts as read-only by its title alone; a null state does not.
bool IsReadOnlyState(const TXState* AState) { return AState != nullptr && AState->Title() == kReadOnlyStateName; }

// The framework's own exception types carry their text in Message; any other exception falls back
// to what(), read as UTF-8.
String ExceptionText(const std::exception& e) {
  if (const auto* morvane = dynamic_cast<const EMorvaneException*>(&e)) return morvane->Message();
  if (const auto* general = dynamic_cast<const EGeneralError*>(&e)) return general->Message();
  if (const auto* list = dynamic_cast<const EListError*>(&e)) return list->Message();
  return FromUtf8(e.what());
}

TBaseQuery::TBaseQuery(TComponent* AOwner, TXState* AState) : TComponent(AOwner) {
  // A given state is bound first, so the default state is never touched then.
  if (AState != nullptr) SetState(AState);
  // state_ can still be null here only when AState was null, since SetState keeps any non-null
  // state or throws.
  if (state_ == nullptr) SetState(&TXState::GetDefaultState());
  activeExt_ = false;
}

TBaseQuery::~TBaseQuery() { activeExt_ = false; }

void TBaseQuery::SetState(TXState* Value) {
  if (Value == nullptr) {
    state_ = nullptr;
    return;
  }
  bool unprepared = false;
  auto attach = [&] {
    db::Connection& connection = Value->SQLConnection();
    // On the same connection there is nothing to detach, and the prepared statement stays as it
    // is.
    if (&connection == query_.GetConnection()) return;
    // A prepared statement belongs to the old connection, so it is unprepared before the switch
    // and prepared again on the new one at the end.
    if (query_.Prepared()) {
      query_.Unprepare();
      unprepared = true;
    }
    query_.SetConnection(&connection);
  };
  try {
    attach();
  } catch (const std::exception&) {
    // A dead state gets one reconnect; on a live one the failure is not
    // reported (the query then fails on its first use).
    if (!Value->IsAlive()) {
      // The reconnect and the second attach run outside the try, so a failure there reaches the
      // caller with state_ unchanged.
      Value->Reconnect();
      attach();
    }
  }
  state_ = Value;
  if (unprepared) PrepareStatement();
  // A writeable state makes the query fetch key metadata, and WriteModeChanged lets derived
  // classes react to the new mode.
  getMetadata_ = Value->Writeable();
  WriteModeChanged();
}

void TBaseQuery::SetSQLConnection(db::Connection* Value) {
  query_.SetConnection(Value);
  if (state_ != nullptr) {
    getMetadata_ = state_->Writeable();
  } else {
    // With no state, metadata is fetched unless the connection is the default state's own; a null
    // connection also turns it on.
    getMetadata_ = Value == nullptr || Value != &TXState::GetDefaultState().SQLConnection();
  }
  WriteModeChanged();
}

void TBaseQuery::SetActive(bool Value) { ActivateDataset(Value); }

void TBaseQuery::ActivateDataset(bool Value) {
  if (!Value) {
    query_.Close();
    return;
  }
  // Opening an open query does nothing, so AfterScroll does not fire a second time.
  if (query_.Active()) return;
  query_.Open();
  DoAfterScroll();
}

void TBaseQuery::DoAfterScroll() {
  const TDataSetNotifyEvent& handler = TBaseQuery::AfterScroll();
  if (handler) handler(*this);
}

void TBaseQuery::First() {
  query_.First();
  DoAfterScroll();
}

void TBaseQuery::Next() {
  query_.Next();
  // Moving past the last row reaches no row to scroll to.
  if (!query_.Eof()) DoAfterScroll();
}

int TBaseQuery::RecNo() const {
  // Record numbers start at 1 (row index 0 is record 1). An inactive query, or one past its last
  // row, gives 0.
  if (!query_.Active() || query_.Eof()) return 0;
  return static_cast<int>(query_.RowIndex()) + 1;
}

void TBaseQuery::SetRecNo(int ARecNo) {
  // A number of 0 or below fails as a record that does not exist; numbers past the end are left to
  // MoveTo.
  if (ARecNo < 1) throw db::DbError("Record not found");
  query_.MoveTo(static_cast<std::size_t>(ARecNo - 1));
  DoAfterScroll();
}

bool TBaseQuery::Locate(StringView AKeyFields, const std::vector<db::Value>& AValues) {
  if (!query_.Active()) return false;
  const std::vector<String> names = SplitFieldNames(AKeyFields);
  const db::ResultSet& rows = query_.Rows();
  std::vector<std::size_t> columns;
  for (const String& name : names) {
    bool found = false;
    for (std::size_t c = 0; c < rows.columns.size() && !found; ++c) {
      if (tools::SameText(rows.columns[c], name)) {
        columns.push_back(c);
        found = true;
      }
    }
    // Every named field must exist, compared ignoring ASCII case, or the whole locate throws even
    // if no row would match.
    if (!found) throw db::DbError("Field '" + ToUtf8(name) + "' not found");
  }
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    // A value count that differs from the field count matches no row. For example, two fields with
    // one value make Locate return false rather than throw.
    bool match = columns.size() == AValues.size();
    for (std::size_t k = 0; match && k < columns.size(); ++k)
      match = SameFieldValue(rows.At(r, columns[k]), AValues[k]);
    if (match) {
      // Only the first matching row is taken; when none matches, the cursor stays where it was.
      query_.MoveTo(r);
      DoAfterScroll();
      return true;
    }
  }
  return false;
}

std::vector<String> TBaseQuery::FieldNames() const {
  if (!query_.Active()) return {};
  return query_.Rows().columns;
}

db::Value TBaseQuery::FieldValue(StringView AName) const {
  const db::Field field = query_.FieldByName(AName);
  return field.IsNull() ? db::Value() : field.AsValue();
}

namespace {
[[noreturn]] void ReadOnlyDataSet() { throw EGeneralError(u"Cannot modify a read-only dataset"); }
}  // namespace

void TBaseQuery::SetFieldValue(StringView, db::Value) { ReadOnlyDataSet(); }
void TBaseQuery::Insert() { ReadOnlyDataSet(); }
void TBaseQuery::Append() { ReadOnlyDataSet(); }
void TBaseQuery::Edit() { ReadOnlyDataSet(); }
void TBaseQuery::Delete() { ReadOnlyDataSet(); }
void TBaseQuery::Post() { ReadOnlyDataSet(); }
// Cancel has nothing to undo on a read-only dataset, so unlike the other edit calls it does not
// throw.
void TBaseQuery::Cancel() {}

int TBaseQuery::ExecSQL(bool ExecDirect) { return static_cast<int>(query_.ExecSQL(ExecDirect)); }

int TBaseQuery::AskState(StringView operation, StringView select) {
  // A separate query on the same state runs on the same connection object, so this query's rows
  // and cursor are left untouched.
  TBaseQuery query(nullptr, state_);
  String text = u"/*";
  text += query.ClassName();
  text += u'.';
  text += operation;
  text += u"*/ ";
  text += select;
  query.SQL().Add(text);
  query.Open();
  return static_cast<int>(query.Fields(0).AsInteger());
}

bool TBaseQuery::GetIdentity(int& IdentityValue) {
  IdentityValue = AskState(u"GetIdentity", u"SELECT @@Identity");
  // Only a positive identity counts as found; 0 or below reports false.
  return IdentityValue > 0;
}

bool TBaseQuery::GetRowCount(int& RowCount) {
  RowCount = AskState(u"GetRowCount", u"SELECT @@rowcount");
  return true;
}

void TExtSQLQuery::SetActive(bool Value) {
  try {
    TBaseQuery::SetActive(Value);
  } catch (const std::exception& e) {
    // A lock time-out says nothing about the connection; anything else may.
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    // 1222 is SQL Server's lock request time-out error; the text test catches the same failure
    // when it arrives without that code.
    const bool lockTimeOut =
        (dbError != nullptr && dbError->NativeCode() == 1222) || ExceptionText(e).find(u"Lock request") != String::npos;
    // A query with no state and one on the shared read-only state are never reconnected here; the
    // original exception is raised again in every case.
    if (!lockTimeOut && State() != nullptr && !IsReadOnlyState(State())) State()->Reconnect();
    throw;
  }
}

}  // namespace rt::framework
